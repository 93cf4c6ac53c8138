/*
 * Parameterised tests run each RX58 service task against a scripted reply function, once for each
 * edition: setup write, clock write, archive clear, calibration read and calibration write. The
 * fixture fixes the clock and installs an answer lambda. That lambda replies to identification
 * (function 0x11) with the edition's protocol version and counts every other request. It answers
 * function 0x03 with patterned calibration bytes and echoes anything else as a write reply. Two
 * flags change the script: one refuses the second request, the other shortens the calibration
 * reply. Each test drives a task with RunToEnd, then checks its state, its status text and the
 * frames it sent apart from identification.
 */
#include "TaskFixture.h"
#include "editions/Edition.h"
#include "support/ScriptedCalculator.h"
#include "tasks/RX58ServiceTask.h"
#include "tasks/TaskTexts.h"

#include <memory>

namespace tasks::testing {
namespace {

class ServiceTaskTest : public TaskFixture, public ::testing::WithParamInterface<const Edition*> {
protected:
    ServiceTaskTest() {
        context.DeviceEdition = GetParam();
        // ClockWriteSendsTheLocalTime expects exactly these fields in the written frame.
        context.Clock = [] { return LocalTime{2024, 3, 3, 14, 5, 9}; };
        answer = [this](const Bytes& request) -> Bytes {
            // Identification replies return before the counter, so ownRequests counts only the
            // task's own requests.
            if (request[1] == 0x11)
                return IdentReply(Ed().ProtocolVersion);
            ++ownRequests;
            // Exception code 2 goes to the second own request only;
            // RefusedSecondWriteEndsWithTheExceptionText expects that code's text.
            if (refuseSecond && ownRequests == 2)
                return ExceptionReply(request[1], 2);
            if (request[1] == 0x03) {
                // Even positions stay zero and odd positions hold their index (0, 1, 0, 3, …). The
                // decoded record therefore differs from a zeroed one.
                std::vector<std::uint8_t> data(static_cast<std::size_t>(calibrationBytes));
                for (std::size_t i = 0; i < data.size(); ++i)
                    data[i] = static_cast<std::uint8_t>(i % 2 ? i : 0);
                return RegisterReply(0x03, data.data(), calibrationBytes);
            }
            return WriteReply(request);
        };
    }
    const Edition& Ed() const { return *GetParam(); }
    const editions::TaskPlan& Plan() const { return *Ed().Plan; }

    // The frames after the identification.
    std::vector<Bytes> OwnFrames() const {
        std::vector<Bytes> frames;
        // Filtering on the function byte drops every identification frame, not only the first.
        for (const auto& sent : chanel->SentFrames)
            if (sent.Frame[1] != 0x11)
                frames.push_back(sent.Frame);
        return frames;
    }

    int ownRequests = 0;
    bool refuseSecond = false;
    // 24 bytes answer the 12 registers a calibration read asks for; a smaller value makes the
    // reply short.
    int calibrationBytes = 24;
};

TEST_P(ServiceTaskTest, EveryTaskRunsItsStepsAndEndsWithItsText) {
    std::vector<std::uint8_t> image(284, 0x5A);
    RX58Calibration calibration{};
    struct Case {
        std::function<std::unique_ptr<RX58Task>()> make;
        int kind;
        int steps;
        const char* text;
    };
    const Case cases[] = {
        {[&] { return std::make_unique<RX58WriteAllParamsTask>(context, image.data(), true); },
         tkWriteAllParams, 5, texts::WriteSetupDone},
        {[&] { return std::make_unique<RX58WriteCurrentTimeTask>(context, true); },
         tkWriteCurrentTime, 4, texts::SetTimeDone},
        {[&] { return std::make_unique<RX58ClearArchiveTask>(context, true); }, tkClearArchive, 4,
         texts::ClearArchiveDone},
        {[&] {
             return std::make_unique<RX58ReadCalibrationParamsTask>(context, &calibration, true);
         },
         tkReadCalibration, 4, texts::ReadCalibrationDone},
        {[&] {
             return std::make_unique<RX58WriteCalibrationParamsTask>(context, calibration, true);
         },
         tkWriteCalibration, 4, texts::WriteCalibrationDone},
    };
    // Each case's own requests equal its step count minus three: two for the setup write (5
    // steps), one for each 4-step task.
    for (const auto& c : cases) {
        // Resetting chanel and the counter keeps one case's frames and counts out of the next.
        chanel = nullptr;
        ownRequests = 0;
        auto task = c.make();
        EXPECT_EQ(task->GetKind(), c.kind);
        ASSERT_TRUE(RunToEnd(*task));
        EXPECT_EQ(task->GetState(), tsDone) << c.kind << " " << task->GetStatusText();
        EXPECT_EQ(task->GetStatusText(), c.text);
        EXPECT_EQ(ownRequests, c.steps - 3) << c.kind;
    }
}

TEST_P(ServiceTaskTest, ClockWriteSendsTheLocalTime) {
    RX58WriteCurrentTimeTask task(context, true);
    ASSERT_TRUE(RunToEnd(task));
    const auto frames = OwnFrames();
    ASSERT_EQ(frames.size(), 1u);
    // Register 0, 6 registers, 12 bytes, then year 24, month 3, day 3, hour 14, minute 5, second
    // 9, each as a two-byte value with the high byte first.
    const Bytes expected = WithCrc({0, 0x10, 0, 0, 0, 6, 12, 0, 24, 0, 3, 0, 3, 0, 14, 0, 5, 0, 9});
    EXPECT_EQ(frames[0], expected);
}

TEST_P(ServiceTaskTest, ClockIsTakenAfreshOnARepeat) {
    int calls = 0;
    // Each call adds a second, so every attempt that reads the clock gets a new seconds value.
    context.Clock = [&] { return LocalTime{2024, 3, 3, 14, 5, 9 + calls++}; };
    bool first = true;
    answer = [&](const Bytes& request) -> Bytes {
        if (request[1] == 0x11)
            return IdentReply(Ed().ProtocolVersion);
        if (first) {
            first = false;
            return {}; // lost: the step repeats
        }
        return WriteReply(request);
    };
    RX58WriteCurrentTimeTask task(context, true);
    ASSERT_TRUE(RunToEnd(task));
    const auto frames = OwnFrames();
    ASSERT_EQ(frames.size(), 2u);
    // Byte 18 is the seconds low byte. It is 9 in the lost attempt and 10 in the repeat, so the
    // clock was read again.
    EXPECT_EQ(frames[0][18], 9);
    EXPECT_EQ(frames[1][18], 10);
}

TEST_P(ServiceTaskTest, ClearArchiveFrame) {
    RX58ClearArchiveTask task(context, true);
    ASSERT_TRUE(RunToEnd(task));
    const auto frames = OwnFrames();
    ASSERT_EQ(frames.size(), 1u);
    // Register 6, one register, two bytes, value 1.
    EXPECT_EQ(frames[0], WithCrc({0, 0x10, 0x00, 0x06, 0x00, 0x01, 0x02, 0x00, 0x01}));
}

TEST_P(ServiceTaskTest, SetupWriteSendsTheTwoBlocksOfTheImage) {
    std::vector<std::uint8_t> image(284);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i);
    RX58WriteAllParamsTask task(context, image.data(), true);
    ASSERT_TRUE(RunToEnd(task));
    const auto frames = OwnFrames();
    ASSERT_EQ(frames.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const editions::RegisterBlock& block = Plan().SetupWrites[i];
        const Bytes& f = frames[static_cast<std::size_t>(i)];
        // Nine bytes frame the payload: address, function, two register bytes, two count bytes and
        // a byte count, then a two-byte CRC. The payload therefore spans bytes 7 to size − 2.
        ASSERT_EQ(f.size(), static_cast<std::size_t>(block.Bytes() + 9));
        EXPECT_EQ(RequestRegister(f), block.Register);
        EXPECT_EQ(RequestCount(f), block.Count);
        EXPECT_EQ(Bytes(f.begin() + 7, f.end() - 2),
                  Bytes(image.begin() + block.ImageOffset,
                        image.begin() + block.ImageOffset + block.Bytes()));
    }
    if (Ed().ProtocolVersion == 3) {
        // For protocol version 3 the blocks carry 140 and 96 data bytes (70 and 48 registers) plus
        // the 9 framing bytes.
        EXPECT_EQ(frames[0].size(), 149u);
        EXPECT_EQ(frames[1].size(), 105u);
    }
}

TEST_P(ServiceTaskTest, RefusedSecondWriteEndsWithTheExceptionText) {
    refuseSecond = true;
    std::vector<std::uint8_t> image(284);
    RX58WriteAllParamsTask task(context, image.data(), true);
    ASSERT_TRUE(RunToEnd(task));
    EXPECT_EQ(task.GetState(), tsFailed);
    EXPECT_EQ(task.GetStatusText(), "Недопустимый(неверный) номер регистра");
    // The task stops at the refused write and makes no further request.
    EXPECT_EQ(ownRequests, 2);
}

TEST_P(ServiceTaskTest, CalibrationReadFillsTheRecordOrRejectsAShortReply) {
    {
        RX58Calibration calibration{};
        RX58ReadCalibrationParamsTask task(context, &calibration, true);
        ASSERT_TRUE(RunToEnd(task));
        ASSERT_EQ(task.GetState(), tsDone);
        const auto frames = OwnFrames();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(RequestRegister(frames[0]), Plan().Calibration.Register);
        EXPECT_EQ(RequestCount(frames[0]), 12);
        EXPECT_NE(calibration, RX58Calibration{}) << "filled from the reply";
    }
    {
        // A 22-byte reply for the 12-register read must fail with BadDataCount and leave the
        // record untouched.
        calibrationBytes = 22;
        chanel = nullptr;
        RX58Calibration calibration{};
        RX58ReadCalibrationParamsTask task(context, &calibration, true);
        ASSERT_TRUE(RunToEnd(task));
        EXPECT_EQ(task.GetState(), tsFailed);
        EXPECT_EQ(task.GetStatusText(), texts::BadDataCount);
        EXPECT_EQ(calibration, RX58Calibration{}) << "left unchanged";
    }
}

TEST_P(ServiceTaskTest, CalibrationWriteSendsTheEncodedValues) {
    const RX58Calibration calibration{4000, 4001, 4002, 4003, -5, -6, 7, 8, 100, 160, 500, 700};
    std::vector<std::uint8_t> expected(284, 0);
    // The expected bytes are built the way the task builds them: encoded into a 284-byte image and
    // then byte-swapped. The 24 bytes at the calibration offset are compared with the frame
    // payload.
    EncodeCalibration(Ed(), calibration, expected.data());
    SwapSetupImage(Ed(), expected.data());
    RX58WriteCalibrationParamsTask task(context, calibration, true);
    ASSERT_TRUE(RunToEnd(task));
    const auto frames = OwnFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(RequestRegister(frames[0]), Plan().Calibration.Register);
    EXPECT_EQ(Bytes(frames[0].begin() + 7, frames[0].end() - 2),
              Bytes(expected.begin() + Plan().Calibration.ImageOffset,
                    expected.begin() + Plan().Calibration.ImageOffset + 24));
}

TEST_P(ServiceTaskTest, IdentificationIsChecked) {
    struct Case {
        Bytes reply;
        const char* text;
    };
    const Case cases[] = {
        {WithCrc({0, 0x11, 8, 'R', 'X', '5', '9', 1, 2, Ed().ProtocolVersion, 4}),
         texts::UnknownDevice},
        {IdentReply(Ed().ProtocolVersion == 3 ? 2 : 3), texts::UnknownVersion},
        {WithCrc({0, 0x11, 4, 'R', 'X', '5', '8'}), texts::BadDataCount},
    };
    for (const auto& c : cases) {
        // Every request gets the same bad identification reply.
        answer = [&](const Bytes&) { return c.reply; };
        chanel = nullptr;
        RX58ClearArchiveTask task(context, true);
        ASSERT_TRUE(RunToEnd(task));
        EXPECT_EQ(task.GetStatusText(), c.text);
        // A failed identification ends the task before any write frame is sent.
        EXPECT_EQ(chanel->SentFrames.size(), 1u) << "nothing is written to a stranger";
    }
}

// Each test runs for both editions, named by a V prefix plus the edition's name.
INSTANTIATE_TEST_SUITE_P(Editions, ServiceTaskTest, ::testing::Values(&EditionV3, &EditionV2),
                         [](const auto& info) { return std::string("V") + info.param->Name; });

} // namespace
} // namespace tasks::testing
