/*
 * Owns one task at a time and drives it from a repeating timer on the queue. Install, Clear and
 * the destructor bump Generation or null Self, so that a tick or a queued extra tick begun for an
 * old task returns early. Stop asks the task to stop and parks its handlers, which OnTick
 * completes once the channel is disconnected or the deadline passes; replacing or clearing the
 * task completes them as Closed.
 */
#include "tasks/TaskRunner.h"

#include <memory>
#include <optional>

namespace tasks {

TaskRunner::TaskRunner(platform::UiQueue& queue, TaskRunnerEvents events)
    : Queue(queue), Events(std::move(events)) {}

TaskRunner::~TaskRunner() {
    *Self = nullptr;
    StopTicking();
    StopHandlers.clear();
    Current.reset();
}

RX58Task& TaskRunner::Install(std::unique_ptr<RX58Task> task) {
    ++Generation;
    Current = std::move(task);
    EndTold = false;
    Current->SetReadyHandler([this] { TickSoon(); });
    // Deleting the old task closed its channel.
    CompleteStop(StopOutcome::Closed);
    if (Ticker == 0)
        Ticker = Queue.StartTimer(TickInterval, [this] { OnTick(); });
    return *Current;
}

void TaskRunner::Clear() {
    ++Generation;
    StopTicking();
    Current.reset();
    CompleteStop(StopOutcome::Closed);
}

void TaskRunner::Stop(StopHandler onStopped, std::chrono::milliseconds limit) {
    // A stopped task still counts while a stop is pending or it holds a channel, so a second Stop
    // joins the first and keeps the earlier of the two deadlines.
    const bool waiting =
        Current && (Current->GetState() == tsRunning ||
                    (Current->GetState() == tsStopped && (IsStopping() || Current->GetChanel())));
    if (!waiting) {
        if (onStopped)
            onStopped(StopOutcome::NotRunning);
        return;
    }
    Current->Stop();
    const Clock::time_point deadline = Clock::now() + limit;
    if (!IsStopping() || deadline < StopDeadline)
        StopDeadline = deadline;
    StopHandlers.push_back(onStopped ? std::move(onStopped) : [](StopOutcome) {});
}

StopOutcome TaskRunner::StopAndWait(platform::EventLoop& loop, std::chrono::milliseconds limit) {
    // The handler may outlive this call only if the loop stalls past the
    // margin; the flag it sets is shared for that case.
    auto outcome = std::make_shared<std::optional<StopOutcome>>();
    Stop([outcome](StopOutcome o) { *outcome = o; }, limit);
    loop.RunUntil([&] { return outcome->has_value(); }, limit + 2 * TickInterval);
    return outcome->value_or(StopOutcome::TimedOut);
}

void TaskRunner::OnTick() {
    if (!Current)
        return;
    const std::uint64_t generation = Generation;
    RX58Task& task = *Current;
    task.Tick();
    if (task.IsChanged() && Events.Changed) {
        Events.Changed(task);
        // A callback that installed or cleared has changed Generation, and the task reference may
        // then be gone, so the tick ends here.
        if (generation != Generation)
            return;
    }
    const TaskState state = task.GetState();
    if (!EndTold && (state == tsDone || state == tsFailed)) {
        EndTold = true;
        if (Events.Ended) {
            Events.Ended(task, state == tsDone ? TaskOutcome::Done : TaskOutcome::Failed);
            if (generation != Generation)
                return;
        }
    }
    if (IsStopping()) {
        const TQueueIDChanel* chanel = task.GetChanel();
        if (!chanel || chanel->GetState() == csDisconnected)
            CompleteStop(StopOutcome::Closed);
        else if (Clock::now() >= StopDeadline)
            CompleteStop(StopOutcome::TimedOut);
    }
}

void TaskRunner::TickSoon() {
    // Not from within the channel's event: the tick may send, end the task
    // or, through the events, replace it.
    Queue.Post([self = std::weak_ptr<TaskRunner*>(Self), generation = Generation] {
        const std::shared_ptr<TaskRunner*> alive = self.lock();
        if (!alive || !*alive)
            return;
        TaskRunner& runner = **alive;
        if (runner.Generation == generation)
            runner.OnTick();
    });
}

void TaskRunner::CompleteStop(StopOutcome outcome) {
    // A handler may stop again or install: it sees an idle runner.
    std::vector<StopHandler> handlers = std::move(StopHandlers);
    // Clearing the moved-from vector leaves it certainly empty, since a moved-from vector is only
    // valid, not specified.
    StopHandlers.clear();
    for (StopHandler& handler : handlers)
        handler(outcome);
}

void TaskRunner::StopTicking() {
    if (Ticker != 0) {
        Queue.StopTimer(Ticker);
        Ticker = 0;
    }
}

} // namespace tasks
