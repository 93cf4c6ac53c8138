#pragma once

#include "platform/UiQueue.h"

#include <QObject>
#include <QPointer>
#include <atomic>
#include <map>
#include <memory>

class QThread;
class QTimer;

namespace ui {

namespace detail {
struct QtUiQueueState;
class QtUiQueueContext;
} // namespace detail

// The UiQueue of the desktop program: work posted from any thread runs on the
// thread that made the queue (the GUI thread), in the order it was posted;
// timers are QTimers on that thread.
//
// The queue lives as long as its context object. With an owner, the context
// is the owner's child, so when the owner (the main window) is destroyed,
// nothing posted or scheduled afterwards runs, even if this object itself
// outlives it. Without an owner the context dies with this object.
class QtUiQueue final : public platform::UiQueue {
public:
    // Made on the GUI thread.
    explicit QtUiQueue(QObject* owner = nullptr);
    ~QtUiQueue() override;
    QtUiQueue(const QtUiQueue&) = delete;
    QtUiQueue& operator=(const QtUiQueue&) = delete;

    // Thread-safe.
    void Post(Task task) override;
    // Thread-safe: called off the GUI thread, the timer is made (or stopped)
    // there through the queue, after everything posted before.
    TimerId StartTimer(std::chrono::milliseconds interval, Task onTick) override;
    void StopTimer(TimerId id) override;

    // Whether the owner (or this queue) still accepts work.
    bool IsAlive() const;

private:
    void MakeTimer(TimerId id, std::chrono::milliseconds interval, Task onTick);
    void RemoveTimer(TimerId id);
    bool OnGuiThread() const;

    QThread* const GuiThread;
    std::shared_ptr<detail::QtUiQueueState> State;
    // GUI thread only.
    QPointer<detail::QtUiQueueContext> Context;
    std::map<TimerId, QPointer<QTimer>> Timers;
    std::atomic<TimerId> LastTimerId{0};
};

} // namespace ui
