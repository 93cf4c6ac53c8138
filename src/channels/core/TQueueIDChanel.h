#pragma once

#include "channels/core/ExchangeSink.h"
#include "channels/core/TChanelObject.h"

#include <memory>

// A channel that carries frames with an id: adds the packet events.
class TQueueIDChanel : public TChanelObject {
public:
    using TChanelObject::TChanelObject;

    channels::RecvPacketEvent OnRecvPacketEvent;
    channels::LostPacketEvent OnLostPacketEvent;
    channels::ErrorPacketEvent OnErrorPacketEvent; // kept for handlers; never raised

    // Requests queued whose completion has not been handled; -1 without a queue.
    virtual int GetQueueCount() const { return -1; }
    // Where the frames this channel carries are reported; a channel without
    // a worker has none to report.
    virtual void SetExchangeSink(std::shared_ptr<channels::ExchangeSink>) {}
};
