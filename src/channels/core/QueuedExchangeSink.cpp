/*
 * Passes exchange events from any thread to a handler run on the user-interface queue, and drops
 * them once the sink is closed or destroyed.
 */
#include "channels/core/QueuedExchangeSink.h"

namespace channels {

std::shared_ptr<QueuedExchangeSink> QueuedExchangeSink::Make(platform::UiQueue& queue,
                                                             Handler handler) {
    // Owned by a shared_ptr from the start, which weak_from_this in Record needs.
    return std::shared_ptr<QueuedExchangeSink>(new QueuedExchangeSink(queue, std::move(handler)));
}

QueuedExchangeSink::QueuedExchangeSink(platform::UiQueue& queue, Handler handler)
    : Queue(queue), Target(std::move(handler)) {}

void QueuedExchangeSink::Record(ExchangeEvent event) {
    if (!Listening())
        return;
    // The posted task holds only a weak reference, so an event still queued when the sink is
    // destroyed is discarded.
    Queue.Post([self = weak_from_this(), event = std::move(event)] {
        if (const std::shared_ptr<QueuedExchangeSink> sink = self.lock())
            sink->Deliver(event);
    });
}

void QueuedExchangeSink::Close() {
    SetListening(false);
    Target = nullptr;
}

void QueuedExchangeSink::Deliver(const ExchangeEvent& event) const {
    // A copy: the handler may close the sink it runs from.
    if (const Handler target = Target)
        target(event);
}

} // namespace channels
