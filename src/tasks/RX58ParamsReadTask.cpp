/*
 * Runs the shared first part of a device reading as a plan of numbered steps. PlanParameterSteps
 * lists start, connect, identification and one step per register block of the edition. DoStep
 * sends the request of a step, and OnRecvPacket checks the reply and advances. Register replies
 * are copied into the current or the setup image at each block's offset; after the image's last
 * block it is swapped and decoded into the data set. Other step kinds go to the subclass's
 * DoOwnStep and OnOwnReply, so subclasses append their steps after calling PlanParameterSteps.
 */
#include "tasks/RX58ParamsReadTask.h"

#include "device/Rx58datatypes.h"
#include "protocol/Modbus.h"
#include "tasks/ReplyChecks.h"
#include "tasks/TaskTexts.h"

#include <cstring>

namespace tasks {

// Both images are sized from the edition's buffers, so the context must carry an edition. Each
// block's ImageOffset plus its bytes must fit inside its image.
RX58ParamsReadTask::RX58ParamsReadTask(const TaskContext& context, RX58Valve* data, bool start)
    : RX58Task(context, start),
      CurrentImage(static_cast<std::size_t>(context.DeviceEdition->Current.BufferBytes)),
      SetupImage(static_cast<std::size_t>(context.DeviceEdition->Setup.BufferBytes)), Data(data) {}

void RX58ParamsReadTask::PlanParameterSteps() {
    const editions::TaskPlan& plan = *GetEdition().Plan;
    // Start and Connect are steps 0 and 1, which is why GetRetryCount gives step 1 a single retry.
    PlanStep(StepKind::Start, 0, nullptr);
    PlanStep(StepKind::Connect, 0, nullptr);
    PlanStep(StepKind::Identify, 0, texts::ReadingVersion);
    for (int i = 0; i < plan.CurrentReadCount; ++i)
        PlanStep(StepKind::ReadCurrent, i, texts::ReadingCurrent);
    for (int i = 0; i < plan.SetupReadCount; ++i)
        PlanStep(StepKind::ReadSetup, i, texts::ReadingSetup);
}

StepResult RX58ParamsReadTask::DoStep(int step) {
    // GetStepCount returns the last index, so a step equal to it is valid. Any step outside that
    // range waits for an event instead of indexing Steps.
    if (step < 0 || step > GetStepCount())
        return srWaitEvent;
    const StepSpec& spec = Spec(step);
    const editions::TaskPlan& plan = *GetEdition().Plan;
    int length = FrameCapacity;
    switch (spec.Kind) {
    case StepKind::Start:
        return srNext;
    case StepKind::Connect:
        return DoConnectStep();
    case StepKind::Identify:
        StatusText = spec.Text;
        ModbusReportSlaveId(Frame, length, Address());
        SendFrame(length);
        return srWaitReply;
    case StepKind::ReadCurrent:
    case StepKind::ReadSetup: {
        const editions::RegisterBlock& block = spec.Kind == StepKind::ReadCurrent
                                                   ? plan.CurrentReads[spec.Index]
                                                   : plan.SetupReads[spec.Index];
        StatusText = spec.Text;
        ModbusReadRegisters(Frame, length, Address(), block.Register, block.Count);
        SendFrame(length);
        return srWaitReply;
    }
    default:
        return DoOwnStep(spec);
    }
}

void RX58ParamsReadTask::OnRecvPacket(const std::uint8_t* data, std::uint16_t length,
                                      std::int32_t id) {
    // Replies that arrive when the task is not running, or that fail CheckReply, are dropped
    // without touching the step.
    if (State != tsRunning || !CheckReply(data, length, id))
        return;
    const StepSpec& spec = Spec(Step);
    switch (spec.Kind) {
    case StepKind::Identify:
        // DeviceIdent is copied from Data->Ident on both paths, so the identification of a
        // mismatching device is still kept.
        if (const char* error =
                CheckIdentification(GetEdition(), data, length, Data->Ident.data())) {
            DeviceIdent = Data->Ident;
            Fail(error);
            return;
        }
        DeviceIdent = Data->Ident;
        NextStep();
        return;
    case StepKind::ReadCurrent:
    case StepKind::ReadSetup:
        OnRegisterReply(spec, data, length);
        return;
    case StepKind::Start:
    case StepKind::Connect:
        return; // no request is out in these steps
    default:
        OnOwnReply(spec, data, length);
        return;
    }
}

void RX58ParamsReadTask::OnRegisterReply(const StepSpec& spec, const std::uint8_t* data,
                                         std::uint16_t length) {
    const Edition& edition = GetEdition();
    const editions::TaskPlan& plan = *edition.Plan;
    const bool current = spec.Kind == StepKind::ReadCurrent;
    const editions::RegisterBlock& block =
        current ? plan.CurrentReads[spec.Index] : plan.SetupReads[spec.Index];
    const std::uint8_t* payload = RegisterReplyData(data, length, block.Bytes());
    // A null payload means the reply does not fit the block, and the task fails.
    if (!payload) {
        Fail(texts::BadDataCount);
        return;
    }
    std::uint8_t* image = current ? CurrentImage.data() : SetupImage.data();
    // The raw bytes stay in device order until the whole image is in; the swap happens only once,
    // on the last block.
    std::memcpy(image + block.ImageOffset, payload, static_cast<std::size_t>(block.Bytes()));

    const int lastBlock = (current ? plan.CurrentReadCount : plan.SetupReadCount) - 1;
    // Only the last block of an image triggers the swap and decode, so a partial image is never
    // decoded. For example, with CurrentReadCount 3 that is the block with Index 2.
    if (spec.Index == lastBlock) {
        if (current) {
            SwapCurrentImage(edition, CurrentImage.data());
            DecodeCurrentParams(edition, CurrentImage.data(), Data->CurrentParams);
            // OnCurrentImage runs before NextStep, so a subclass sees the decoded image first and
            // may even end the task.
            OnCurrentImage();
        } else {
            SwapSetupImage(edition, SetupImage.data());
            DecodeSetupParams(edition, SetupImage.data(), Data->SetupParams);
            SetupImageDecoded = true;
        }
    }
    // This is checked again because the decode or the hook may have ended the task; NextStep is
    // then skipped.
    if (State == tsRunning)
        NextStep();
}

bool RX58ParamsReadTask::GetCalibration(RX58Calibration& calibration) const {
    // Before the first complete setup read the image still holds zeros, so nothing is decoded from
    // it.
    if (!SetupImageDecoded)
        return false;
    return DecodeCalibration(GetEdition(), SetupImage.data(), calibration);
}

} // namespace tasks
