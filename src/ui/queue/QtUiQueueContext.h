#pragma once

#include "ui/queue/QtUiQueue.h"

#include <deque>
#include <functional>
#include <mutex>

namespace ui::detail {

// What the posting threads and the GUI thread share. Every hand-over of a
// task goes through this mutex, so the tasks' data is published by it and
// not by the toolkit's own (uninstrumented) event queue.
struct QtUiQueueState {
    std::mutex Mutex;
    std::deque<platform::UiQueue::Task> Tasks;
    QtUiQueueContext* Context = nullptr; // null once the context is gone
    bool DrainPending = false;
};

// The object queued invocations are addressed to. One drain request is
// pending at a time however many tasks wait; the drain runs them all in
// order.
class QtUiQueueContext final : public QObject {
    Q_OBJECT
public:
    QtUiQueueContext(std::shared_ptr<QtUiQueueState> state, QObject* parent);
    ~QtUiQueueContext() override;

    // Asks the GUI thread for a drain. With the state's mutex held, so the
    // context cannot be destroyed meanwhile.
    void RequestDrain();

public slots:
    void Drain();

private:
    std::shared_ptr<QtUiQueueState> State;
};

} // namespace ui::detail
