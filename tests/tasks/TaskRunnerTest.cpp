#include "tasks/TaskRunner.h"

#include "TaskFixture.h"
#include "support/ScriptedCalculator.h"
#include "tasks/RX58MonitoringTask.h"
#include "tasks/RX58ServiceTask.h"
#include "tasks/TaskTexts.h"

#include <chrono>
#include <optional>
#include <vector>

namespace tasks::testing {
namespace {

using namespace std::chrono_literals;

// The runner on the fixture's loop, with the fake channel's completions
// delivered between ticks as a real channel's would arrive.
class TaskRunnerTest : public TaskFixture {
protected:
    TaskRunnerTest() {
        // The calculator answers reads; writes are acknowledged.
        answer = [this](const Bytes& request) {
            return request[1] == 0x10 ? WriteReply(request) : calculator.Answer(request);
        };
        delivery = loop.StartTimer(10ms, [this] {
            if (chanel && runner.Task() && runner.Task()->GetChanel() == chanel)
                chanel->Deliver();
        });
        runner.SetEvents({
            .Changed = [this](RX58Task& task) { shown.push_back(task.GetStatusText()); },
            .Ended =
                [this](RX58Task& task, TaskOutcome outcome) {
                    ends.push_back({outcome, task.GetStatusText()});
                },
        });
    }
    ~TaskRunnerTest() override {
        loop.StopTimer(delivery);
        runner.Clear();
    }

    struct End {
        TaskOutcome outcome;
        std::string text;
    };

    ScriptedCalculator calculator{*context.DeviceEdition};
    platform::UiQueue::TimerId delivery = 0;
    TaskRunner runner{loop};
    std::vector<std::string> shown;
    std::vector<End> ends;
};

TEST_F(TaskRunnerTest, TicksTheTaskAndTellsItsChangesAndItsEndOnce) {
    RX58Task& task = runner.Emplace<RX58WriteCurrentTimeTask>(context, true);
    ASSERT_TRUE(loop.RunUntil([&] { return !ends.empty(); }, 10s));
    loop.RunFor(300ms); // more ticks tell nothing more
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].outcome, TaskOutcome::Done);
    EXPECT_EQ(ends[0].text, texts::SetTimeDone);
    EXPECT_EQ(task.GetState(), tsDone);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), texts::SetTimeDone);
    EXPECT_FALSE(runner.IsRunning());
}

TEST_F(TaskRunnerTest, AFailureEndsWithItsText) {
    refuseChanel = true;
    runner.Emplace<RX58WriteCurrentTimeTask>(context, true);
    ASSERT_TRUE(loop.RunUntil([&] { return !ends.empty(); }, 10s));
    EXPECT_EQ(ends[0].outcome, TaskOutcome::Failed);
    EXPECT_EQ(ends[0].text, texts::ChanelCreateError);
}

// Installing deletes the previous task; the new one starts from its first
// step and is the only one ticked.
TEST_F(TaskRunnerTest, InstallReplacesThePreviousTask) {
    RX58Valve data;
    runner.Emplace<RX58MonitoringTask>(context, &data, true);
    ASSERT_TRUE(
        loop.RunUntil([&] { return chanelsMade == 1 && !chanel->SentFrames.empty(); }, 10s));
    RX58Task& second = runner.Emplace<RX58WriteCurrentTimeTask>(context, true);
    EXPECT_EQ(runner.Task(), &second);
    ASSERT_TRUE(loop.RunUntil([&] { return !ends.empty(); }, 10s));
    EXPECT_EQ(chanelsMade, 2);
    EXPECT_EQ(ends[0].text, texts::SetTimeDone);
}

// A stop waits for the channel to close, then says so once; a runner with
// nothing running says so at once.
TEST_F(TaskRunnerTest, StopCompletesWhenTheChanelHasClosed) {
    RX58Valve data;
    RX58Task& task = runner.Emplace<RX58MonitoringTask>(context, &data, true);
    ASSERT_TRUE(loop.RunUntil([&] { return chanel && !chanel->SentFrames.empty(); }, 10s));
    std::vector<StopOutcome> stops;
    runner.Stop([&](StopOutcome outcome) { stops.push_back(outcome); });
    EXPECT_TRUE(runner.IsStopping());
    EXPECT_TRUE(stops.empty()) << "a stop never completes inside the call";
    ASSERT_TRUE(loop.RunUntil([&] { return !stops.empty(); }, 10s));
    loop.RunFor(300ms);
    EXPECT_EQ(stops, std::vector<StopOutcome>{StopOutcome::Closed});
    EXPECT_EQ(task.GetState(), tsStopped);
    EXPECT_EQ(task.GetChanel()->GetState(), csDisconnected);
    EXPECT_TRUE(ends.empty()) << "a stopped task has not ended";
    EXPECT_EQ(runner.StopAndWait(loop), StopOutcome::Closed);

    runner.Clear();
    std::optional<StopOutcome> idle;
    runner.Stop([&](StopOutcome outcome) { idle = outcome; });
    EXPECT_EQ(idle, StopOutcome::NotRunning);
}

TEST_F(TaskRunnerTest, StopGivesUpOnAChanelThatDoesNotClose) {
    RX58Valve data;
    runner.Emplace<RX58MonitoringTask>(context, &data, true);
    ASSERT_TRUE(loop.RunUntil([&] { return chanel && !chanel->SentFrames.empty(); }, 10s));
    chanel->CloseAtOnce = false;
    EXPECT_EQ(runner.StopAndWait(loop, 500ms), StopOutcome::TimedOut);
    EXPECT_FALSE(runner.IsStopping());
}

// The owner may start the next task from the end of the previous one, as
// the window does when one task follows another.
TEST_F(TaskRunnerTest, TheEndMayInstallTheNextTask) {
    int installs = 0;
    runner.SetEvents({.Changed = {}, .Ended = [&](RX58Task&, TaskOutcome) {
                          if (++installs < 3)
                              runner.Emplace<RX58WriteCurrentTimeTask>(context, true);
                      }});
    runner.Emplace<RX58WriteCurrentTimeTask>(context, true);
    ASSERT_TRUE(loop.RunUntil([&] { return installs == 3; }, 20s));
    EXPECT_EQ(chanelsMade, 3);
    EXPECT_EQ(runner.Task()->GetState(), tsDone);
}

} // namespace
} // namespace tasks::testing
