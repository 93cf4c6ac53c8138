#include "ui/queue/QtUiQueue.h"

#include "ui/queue/QtUiQueueContext.h"

#include <QThread>
#include <QTimer>
#include <utility>

namespace ui {

namespace detail {

QtUiQueueContext::QtUiQueueContext(std::shared_ptr<QtUiQueueState> state, QObject* parent)
    : QObject(parent), State(std::move(state)) {
    setObjectName(QStringLiteral("UiQueueContext"));
    std::lock_guard lock(State->Mutex);
    State->Context = this;
}

QtUiQueueContext::~QtUiQueueContext() {
    // Before the base destructor discards the pending drain request: a post
    // that comes later finds no context and is dropped.
    std::deque<platform::UiQueue::Task> dropped;
    {
        std::lock_guard lock(State->Mutex);
        State->Context = nullptr;
        dropped.swap(State->Tasks);
    }
    // The dropped tasks are destroyed here, outside the lock: their captures
    // may post again.
}

void QtUiQueueContext::RequestDrain() {
    if (!State->DrainPending) {
        State->DrainPending = true;
        // A queued invocation by name: nothing of ours travels through the
        // toolkit's event queue.
        QMetaObject::invokeMethod(this, "Drain", Qt::QueuedConnection);
    }
}

void QtUiQueueContext::Drain() {
    std::deque<platform::UiQueue::Task> batch;
    {
        std::lock_guard lock(State->Mutex);
        batch.swap(State->Tasks);
        State->DrainPending = false;
    }
    QPointer<QtUiQueueContext> self(this);
    while (!batch.empty()) {
        platform::UiQueue::Task task = std::move(batch.front());
        batch.pop_front();
        task();
        if (!self) {
            // A task destroyed the queue's owner: the rest must not run.
            return;
        }
    }
}

} // namespace detail

QtUiQueue::QtUiQueue(QObject* owner)
    : GuiThread(QThread::currentThread()), State(std::make_shared<detail::QtUiQueueState>()),
      Context(new detail::QtUiQueueContext(State, owner)) {}

QtUiQueue::~QtUiQueue() {
    for (auto& [id, timer] : Timers) {
        delete timer.data();
    }
    delete Context.data();
}

bool QtUiQueue::IsAlive() const {
    std::lock_guard lock(State->Mutex);
    return State->Context != nullptr;
}

void QtUiQueue::Post(Task task) {
    if (!task) {
        return;
    }
    std::lock_guard lock(State->Mutex);
    if (State->Context) {
        State->Tasks.push_back(std::move(task));
        State->Context->RequestDrain();
    }
}

bool QtUiQueue::OnGuiThread() const {
    return QThread::currentThread() == GuiThread;
}

platform::UiQueue::TimerId QtUiQueue::StartTimer(std::chrono::milliseconds interval, Task onTick) {
    const TimerId id = ++LastTimerId;
    if (OnGuiThread()) {
        MakeTimer(id, interval, std::move(onTick));
    } else {
        Post([this, id, interval, onTick = std::move(onTick)]() mutable {
            MakeTimer(id, interval, std::move(onTick));
        });
    }
    return id;
}

void QtUiQueue::StopTimer(TimerId id) {
    if (OnGuiThread()) {
        RemoveTimer(id);
    } else {
        Post([this, id] { RemoveTimer(id); });
    }
}

void QtUiQueue::MakeTimer(TimerId id, std::chrono::milliseconds interval, Task onTick) {
    if (!Context) {
        return;
    }
    auto* timer = new QTimer(Context.data());
    timer->setObjectName(QStringLiteral("UiQueueTimer%1").arg(id));
    timer->setInterval(std::max(interval, std::chrono::milliseconds(1)));
    QObject::connect(timer, &QTimer::timeout, timer, [onTick = std::move(onTick)] { onTick(); });
    Timers.emplace(id, timer);
    timer->start();
}

void QtUiQueue::RemoveTimer(TimerId id) {
    const auto found = Timers.find(id);
    if (found == Timers.end()) {
        return;
    }
    if (QTimer* timer = found->second.data()) {
        // The callback may be the one running now: its timer goes later,
        // once the callback has returned.
        timer->stop();
        timer->deleteLater();
    }
    Timers.erase(found);
}

} // namespace ui
