#pragma once

#include "platform/EventLoop.h"
#include "platform/UiQueue.h"
#include "tasks/RX58Task.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tasks {

// How a task that ran to its end ended; its status text says what happened.
enum class TaskOutcome { Done, Failed };

// How a stop ended.
enum class StopOutcome {
    Closed,     // the task stopped and its channel has closed (or it had none)
    TimedOut,   // the channel did not close within the limit
    NotRunning, // there was nothing to stop: no task, or it had already ended
};

// What the runner tells its owner. Both run on the queue's thread, from the
// tick; neither may destroy the runner, both may install or stop a task.
struct TaskRunnerEvents {
    // After a tick in which what the task shows (status text, progress,
    // step) changed.
    std::function<void(RX58Task&)> Changed;
    // Once per task, after the `Changed` of the tick in which it ended done
    // or failed.
    std::function<void(RX58Task&, TaskOutcome)> Ended;
};

// Drives one task at a time on a user-interface queue, the way every user
// of a task needs it: ticks it every 100 ms, reports its changes and its
// end, and stops it so that its channel closes before anything else uses
// the line. The window, the command-line tool, the tests and the benchmarks
// share it. Made and used on the queue's thread.
//
// A task in fast exchange is also ticked right after each reply that left
// it ready for its next step, so its next request does not wait for the
// interval; such a tick never counts a time-out down (the task is not
// waiting then), so time-outs and retries still run on the 100 ms ticks.
class TaskRunner {
public:
    using StopHandler = std::function<void(StopOutcome)>;

    static constexpr std::chrono::milliseconds TickInterval{100};
    // How long a stopped task may take to close its channel.
    static constexpr std::chrono::seconds CloseLimit{15};

    explicit TaskRunner(platform::UiQueue& queue, TaskRunnerEvents events = {});
    // Deletes the task (which closes its channel).
    ~TaskRunner();
    TaskRunner(const TaskRunner&) = delete;
    TaskRunner& operator=(const TaskRunner&) = delete;

    void SetEvents(TaskRunnerEvents events) { Events = std::move(events); }

    // Deletes the previous task (a stop still waiting for it completes as
    // Closed) and ticks this one from the next interval on.
    RX58Task& Install(std::unique_ptr<RX58Task> task);
    template <class T, class... Args>
    T& Emplace(Args&&... args) {
        auto task = std::make_unique<T>(std::forward<Args>(args)...);
        T& installed = *task;
        Install(std::move(task));
        return installed;
    }
    // Deletes the task and stops ticking.
    void Clear();

    RX58Task* Task() const { return Current.get(); }
    bool IsRunning() const { return Current && Current->GetState() == tsRunning; }
    bool IsStopping() const { return !StopHandlers.empty(); }

    // Stops the task and calls `onStopped` on the queue's thread once its
    // channel has closed or `limit` has passed; at once with NotRunning when
    // no task runs. Never waits itself: the ticks go on meanwhile.
    void Stop(StopHandler onStopped = {}, std::chrono::milliseconds limit = CloseLimit);
    // Stop, pumping a standalone loop until it has completed (command line,
    // tests). Not for a GUI thread.
    StopOutcome StopAndWait(platform::EventLoop& loop,
                            std::chrono::milliseconds limit = CloseLimit);

private:
    using Clock = std::chrono::steady_clock;

    void OnTick();
    // Queues the extra tick of a fast-exchange task.
    void TickSoon();
    void CompleteStop(StopOutcome outcome);
    void StopTicking();

    platform::UiQueue& Queue;
    TaskRunnerEvents Events;
    std::unique_ptr<RX58Task> Current;
    // Counts installs, so that a tick notices when a callback replaced the
    // task it is working on.
    std::uint64_t Generation = 0;
    bool EndTold = false;
    platform::UiQueue::TimerId Ticker = 0;
    // Lets a queued extra tick find out that the runner is gone.
    std::shared_ptr<TaskRunner*> Self = std::make_shared<TaskRunner*>(this);
    std::vector<StopHandler> StopHandlers;
    Clock::time_point StopDeadline{};
};

} // namespace tasks
