/*
 * Runs RX58MonitoringTask once for each edition, EditionV3 and EditionV2, against a
 * ScriptedCalculator that answers as a device of that edition. MonitoringInterval is saved as 2
 * before every task. The task identifies once, reads in a cycle and rests at PauseStep between
 * cycles. The tests check the pause length, that a stop or disconnect during the pause ends
 * cleanly, and that a silent setup read fails the task without losing what was read.
 */
#include "TaskFixture.h"
#include "support/ScriptedCalculator.h"
#include "tasks/RX58MonitoringTask.h"
#include "tasks/TaskTexts.h"

namespace tasks::testing {
namespace {

class MonitoringTest : public TaskFixture, public ::testing::WithParamInterface<const Edition*> {
protected:
    MonitoringTest() : device(*GetParam()) {
        context.DeviceEdition = GetParam();
        // silent lets a test drop any request matching a predicate; every other request goes to
        // the scripted device.
        answer = [this](const Bytes& request) -> Bytes {
            if (silent && silent(request))
                return {};
            return device.Answer(request);
        };
        RX58ChanelSetup setup;
        setup.Load(context.Store);
        setup.MonitoringInterval = 2;
        setup.Save(context.Store);
    }
    // Counts sent frames by their second byte.
    int Count(std::uint8_t function) const {
        int n = 0;
        for (const auto& s : chanel->SentFrames)
            n += s.Frame[1] == function;
        return n;
    }

    ScriptedCalculator device;
    RX58Valve data;
    std::function<bool(const Bytes&)> silent;
};

TEST_P(MonitoringTest, CyclesWithThePauseAndIdentifiesOnce) {
    RX58MonitoringTask task(context, &data, true);
    const int pause = task.PauseStep();
    // The pause comes one step later for protocol 3: step 7 against 6.
    EXPECT_EQ(pause, GetParam()->ProtocolVersion == 3 ? 7 : 6);
    // Up to the first pause.
    for (int i = 0; i < 100 && task.GetStep() != pause; ++i)
        Ticks(task, 1);
    ASSERT_EQ(task.GetStep(), pause);
    Ticks(task, 1); // performs the pause step
    EXPECT_EQ(task.GetStatusText(), texts::Waiting);
    EXPECT_EQ(task.GetProgress(), 100);
    const std::size_t sentBefore = chanel->SentFrames.size();
    Ticks(task, 19);
    EXPECT_EQ(chanel->SentFrames.size(), sentBefore) << "still pausing after 19 ticks";
    Ticks(task, 1);
    // After the pause the cycle restarts at step 3. It skips connecting and identifying, which is
    // why identification is counted only once below.
    ASSERT_EQ(chanel->SentFrames.size(), sentBefore + 1) << "the 20th tick asks again";
    EXPECT_EQ(chanel->SentFrames.back().Id, 3);

    // A few more cycles: the identification is never asked again.
    for (int i = 0; i < 200; ++i)
        Ticks(task, 1);
    EXPECT_EQ(Count(0x11), 1);
    EXPECT_GE(Count(0x04), 2 * 3);
    EXPECT_EQ(task.GetState(), tsRunning);
}

TEST_P(MonitoringTest, CancelDuringThePauseSendsNothingMoreAndCloses) {
    RX58MonitoringTask task(context, &data, true);
    // Waits until the pause has really begun: in the pause step, no close yet, and the waiting
    // text shown.
    for (int i = 0; i < 100 && !(task.GetStep() == task.PauseStep() && chanel->Closes == 0 &&
                                 task.GetStatusText() == texts::Waiting);
         ++i)
        Ticks(task, 1);
    ASSERT_EQ(task.GetStatusText(), texts::Waiting);
    const std::size_t sent = chanel->SentFrames.size();
    task.Stop();
    Ticks(task, 50);
    EXPECT_EQ(chanel->SentFrames.size(), sent);
    EXPECT_EQ(chanel->Closes, 1);
    EXPECT_EQ(chanel->GetState(), csDisconnected);
}

TEST_P(MonitoringTest, SilenceInASetupReadFailsAndKeepsTheCurrentRecord) {
    silent = [](const Bytes& request) { return request[1] == 0x03; };
    // Only the 0x03 requests go unanswered, so the current reads and identification done before
    // them still succeed.
    device.SetArchive(0, {99, 7, 3}, {});
    RX58MonitoringTask task(context, &data, true);
    ASSERT_TRUE(RunToEnd(task));
    EXPECT_EQ(task.GetState(), tsFailed);
    EXPECT_EQ(task.GetStatusText(), texts::NoReply);
    EXPECT_EQ(Count(0x03), 4) << "four attempts";
    // The identification already stored in data survives the failure.
    EXPECT_EQ(data.Ident[2], GetParam()->ProtocolVersion);
}

TEST_P(MonitoringTest, DisconnectDuringThePauseEndsDone) {
    RX58MonitoringTask task(context, &data, true);
    for (int i = 0; i < 100 && task.GetStatusText() != texts::Waiting; ++i)
        Ticks(task, 1);
    // A disconnect during the pause ends the task as done and keeps the waiting text, because no
    // request is outstanding.
    chanel->SetChanelState(csDisconnected);
    EXPECT_EQ(task.GetState(), tsDone);
    EXPECT_EQ(task.GetStatusText(), texts::Waiting);
}

INSTANTIATE_TEST_SUITE_P(Editions, MonitoringTest, ::testing::Values(&EditionV3, &EditionV2),
                         [](const auto& info) { return std::string("V") + info.param->Name; });

} // namespace
} // namespace tasks::testing
