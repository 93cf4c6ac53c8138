/*
 * Runs short service jobs on the device. Each job is a fixed prefix of start, connect and
 * identification, then a list of ServiceStep entries supplied by the concrete task. From step 3
 * on, DoStep sends a register read, or a register write built from SetupImage, and OnRecvPacket
 * checks each reply and advances. A Close entry closes the channel and ends the list. The concrete
 * tasks differ only in their list and in how they fill SetupImage (whole setup, clock, archive
 * reset, calibration) or decode the calibration reply into it.
 */
#include "tasks/RX58ServiceTask.h"

#include "device/Rx58datatypes.h"
#include "protocol/Modbus.h"
#include "tasks/ReplyChecks.h"
#include "tasks/TaskTexts.h"

#include <algorithm>
#include <cstring>

namespace tasks {

namespace {
// Steps 0 to 2 are start, connect and identification, so OwnSteps[0] is step 3.
constexpr int FirstOwnStep = 3;

// The offset is in bytes, so register i of a block sits at byte 2 * i.
void PutRegister(std::uint8_t* image, int offset, std::uint16_t value) {
    // Host order: the swap before sending puts it into device order.
    std::memcpy(image + offset, &value, sizeof value);
}

const editions::TaskPlan& PlanOf(const TaskContext& context) {
    return *context.DeviceEdition->Plan;
}
} // namespace

RX58ServiceTask::RX58ServiceTask(const TaskContext& context, bool start,
                                 std::vector<ServiceStep> steps)
    : RX58Task(context, start),
      SetupImage(static_cast<std::size_t>(context.DeviceEdition->Setup.BufferBytes)),
      OwnSteps(std::move(steps)) {}

const ServiceStep* RX58ServiceTask::OwnStep(int step) const {
    // Step 4 maps to OwnSteps[1]. A step past the list gives null, which DoStep turns into a wait.
    const int index = step - FirstOwnStep;
    if (index < 0 || index >= static_cast<int>(OwnSteps.size()))
        return nullptr;
    return &OwnSteps[static_cast<std::size_t>(index)];
}

StepResult RX58ServiceTask::DoStep(int step) {
    int length = FrameCapacity;
    switch (step) {
    case 0:
        return srNext;
    case 1:
        return DoConnectStep();
    case 2:
        StatusText = texts::ReadingVersion;
        ModbusReportSlaveId(Frame, length, Address());
        SendFrame(length);
        return srWaitReply;
    default:
        break;
    }
    const ServiceStep* own = OwnStep(step);
    if (!own)
        return srWaitEvent;
    // Close sets its status after closing the channel and returns a wait, since no reply is
    // expected.
    if (own->Action == ServiceStep::Close) {
        CloseChanel();
        StatusText = own->Text;
        return srWaitEvent;
    }
    // An entry with null text keeps the previous status, as the second setup write does.
    if (own->Text)
        StatusText = own->Text;
    const editions::RegisterBlock& block = own->Block;
    if (own->Action == ServiceStep::ReadCalibration) {
        ModbusReadRegisters(Frame, length, Address(), block.Register, block.Count);
    } else {
        // PrepareWrite runs just before each write is built, so a task can fill SetupImage at send
        // time, as the clock task does.
        PrepareWrite(*own);
        // The write sends the block's registers straight from SetupImage at the block's offset, so
        // they must already be in device order.
        ModbusWriteRegisters(Frame, length, Address(), SetupImage.data() + block.ImageOffset,
                             block.Register, block.Count);
    }
    SendFrame(length);
    return srWaitReply;
}

void RX58ServiceTask::OnRecvPacket(const std::uint8_t* data, std::uint16_t length,
                                   std::int32_t id) {
    if (State != tsRunning || !CheckReply(data, length, id))
        return;
    // The identification is stored in DeviceIdent only; there is no data set here.
    if (Step == 2) {
        if (const char* error = CheckIdentification(GetEdition(), data, length, DeviceIdent.data()))
            Fail(error);
        else
            NextStep();
        return;
    }
    const ServiceStep* own = OwnStep(Step);
    // No reply is expected for Close or past the list, so such packets are ignored.
    if (!own || own->Action == ServiceStep::Close)
        return;
    if (own->Action == ServiceStep::ReadCalibration) {
        const std::uint8_t* payload = RegisterReplyData(data, length, own->Block.Bytes());
        if (!payload) {
            Fail(texts::BadDataCount);
            return;
        }
        OnCalibrationData(payload);
    }
    // A write reply passes on as soon as it is a valid frame.
    NextStep();
}

} // namespace tasks

using namespace tasks;

// The caller's image is sent as given: nothing here swaps it. The two writes send SetupWrites[0]
// and SetupWrites[1] from it.
RX58WriteAllParamsTask::RX58WriteAllParamsTask(const TaskContext& context,
                                               const std::uint8_t* image, bool start)
    : RX58ServiceTask(context, start,
                      {{ServiceStep::Write, texts::WritingSetup, PlanOf(context).SetupWrites[0]},
                       {ServiceStep::Write, nullptr, PlanOf(context).SetupWrites[1]},
                       {ServiceStep::Close, texts::WriteSetupDone, {}}}) {
    // SetupWriteBytes must not exceed the setup buffer size.
    std::memcpy(SetupImage.data(), image,
                static_cast<std::size_t>(context.DeviceEdition->SetupWriteBytes));
}

RX58WriteCurrentTimeTask::RX58WriteCurrentTimeTask(const TaskContext& context, bool start)
    : RX58ServiceTask(context, start,
                      {{ServiceStep::Write, texts::SettingTime, PlanOf(context).Clock},
                       {ServiceStep::Close, texts::SetTimeDone, {}}}) {}

void RX58WriteCurrentTimeTask::PrepareWrite(const ServiceStep&) {
    // A Clock in the context takes the place of the computer's local time.
    const LocalTime now = Context.Clock ? Context.Clock() : ComputerLocalTime();
    // Six registers are sent: year (two digits), month, day, hour, minute and second, at byte
    // offsets 0 to 10.
    const int values[] = {now.Year % 100, now.Month, now.Day, now.Hour, now.Minute, now.Second};
    // The image is cleared on every write, so nothing from an earlier attempt stays in it.
    std::fill(SetupImage.begin(), SetupImage.end(), 0);
    for (int i = 0; i < 6; ++i)
        PutRegister(SetupImage.data(), 2 * i, static_cast<std::uint16_t>(values[i]));
    // The swap turns the host-order values into device order for the write.
    SwapSetupImage(GetEdition(), SetupImage.data());
}

RX58ClearArchiveTask::RX58ClearArchiveTask(const TaskContext& context, bool start)
    : RX58ServiceTask(context, start,
                      {{ServiceStep::Write, texts::ClearingArchive, PlanOf(context).ArchiveReset},
                       {ServiceStep::Close, texts::ClearArchiveDone, {}}}) {
    // Writes 1 into the reset block's first register in host order; the swap below puts it into
    // device order.
    PutRegister(SetupImage.data(), PlanOf(context).ArchiveReset.ImageOffset, 1);
    SwapSetupImage(*context.DeviceEdition, SetupImage.data());
}

RX58ReadCalibrationParamsTask::RX58ReadCalibrationParamsTask(const TaskContext& context,
                                                             RX58Calibration* calibration,
                                                             bool start)
    : RX58ServiceTask(
          context, start,
          {{ServiceStep::ReadCalibration, texts::ReadingCalibration, PlanOf(context).Calibration},
           {ServiceStep::Close, texts::ReadCalibrationDone, {}}}),
      Calibration(calibration) {}

void RX58ReadCalibrationParamsTask::OnCalibrationData(const std::uint8_t* data) {
    const editions::RegisterBlock& block = PlanOf(Context).Calibration;
    // The reply bytes go into the image and the whole image is swapped before decoding, as the
    // parameter reading does with its setup image.
    std::memcpy(SetupImage.data() + block.ImageOffset, data,
                static_cast<std::size_t>(block.Bytes()));
    SwapSetupImage(GetEdition(), SetupImage.data());
    // With a null target, the values only stay in SetupImage.
    if (Calibration)
        DecodeCalibration(GetEdition(), SetupImage.data(), *Calibration);
}

RX58WriteCalibrationParamsTask::RX58WriteCalibrationParamsTask(const TaskContext& context,
                                                               const RX58Calibration& calibration,
                                                               bool start)
    : RX58ServiceTask(context, start,
                      {{ServiceStep::Write, texts::WritingCalibration, PlanOf(context).Calibration},
                       {ServiceStep::Close, texts::WriteCalibrationDone, {}}}) {
    // Encoding fills the calibration block in host order; the swap that follows puts the image
    // into device order for the write.
    EncodeCalibration(*context.DeviceEdition, calibration, SetupImage.data());
    SwapSetupImage(*context.DeviceEdition, SetupImage.data());
}
