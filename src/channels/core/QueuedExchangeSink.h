#pragma once

#include "channels/core/ExchangeSink.h"
#include "platform/UiQueue.h"

#include <atomic>
#include <functional>
#include <memory>

namespace channels {

// An exchange sink that hands every event over to a handler on the
// user-interface thread through its queue, never by calling into the
// handler's owner from another thread. Listening can be switched off and on
// from any thread: while it is off, reporters build nothing. Once closed
// (on the user-interface thread), events still on their way are dropped.
class QueuedExchangeSink final : public ExchangeSink,
                                 public std::enable_shared_from_this<QueuedExchangeSink> {
public:
    using Handler = std::function<void(const ExchangeEvent&)>;

    // Listening from the start.
    static std::shared_ptr<QueuedExchangeSink> Make(platform::UiQueue& queue, Handler handler);

    bool Listening() const override { return On.load(std::memory_order_relaxed); }
    void Record(ExchangeEvent event) override;

    void SetListening(bool on) { On.store(on, std::memory_order_relaxed); }
    // User-interface thread: the handler is never called again.
    void Close();

private:
    QueuedExchangeSink(platform::UiQueue& queue, Handler handler);
    void Deliver(const ExchangeEvent& event) const;

    platform::UiQueue& Queue;
    Handler Target; // user-interface thread only
    std::atomic<bool> On{true};
};

} // namespace channels
