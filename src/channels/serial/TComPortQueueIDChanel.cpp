/*
 * Builds the serial channel on the queued worker channel. Each constructor joins one set of
 * request actions to the worker. The public calls only fill the next queue slot with port fields
 * and queue a request kind, which the worker performs later. QueuePortRequest stamps every request
 * with the current FastExchange flag, so SetFastExchange reaches the port with the next queued
 * request.
 */
#include "channels/serial/TComPortQueueIDChanel.h"

#include "channels/serial/SerialActions.h"

#include <memory>

TComPortQueueIDChanel::TComPortQueueIDChanel(platform::UiQueue& ui)
    : TComPortQueueIDChanel(ui, ComPortList()) {}

TComPortQueueIDChanel::TComPortQueueIDChanel(platform::UiQueue& ui, const comprt::ComList& ports)
    : TQueueIDThreadChanel(ui) {
    // The actions get the worker's cancellation token and the list that rkOpenByIndex entries are
    // taken from.
    JoinActions(std::make_unique<channels::SerialActions>(Worker().Cancellation(), ports));
}

TComPortQueueIDChanel::TComPortQueueIDChanel(platform::UiQueue& ui,
                                             std::unique_ptr<channels::RequestActions> actions)
    : TQueueIDThreadChanel(ui) {
    JoinActions(std::move(actions));
}

TComPortQueueIDChanel::~TComPortQueueIDChanel() {
    Shutdown();
}

channels::OpenResult TComPortQueueIDChanel::Open(const std::string& portName,
                                                 const channels::SerialOpenOptions& options) {
    // Per the header, the opening is queued only from csDisconnected; the lambda fills and queues
    // the request through QueuePortRequest.
    return StartOpening([&] {
        channels::PortRequest fields;
        fields.SetPortName(portName);
        fields.BaudRate = options.BaudRate;
        fields.ReadTotalTimeout = options.ReadTotalTimeout;
        fields.ReadIntervalTimeout = options.ReadIntervalTimeout;
        fields.Dtr = options.Dtr;
        fields.Rts = options.Rts;
        fields.FixedTimeouts = options.FixedTimeouts;
        QueuePortRequest(rkOpen, fields);
    });
}

void TComPortQueueIDChanel::Disconnect() {
    // A close already on its way brings the state down; more of them would
    // only fill the queue of a caller that asks on every tick.
    if (!IsQueued(rkClose)) {
        Put(rkClose, qoAlways);
    }
}

void TComPortQueueIDChanel::PulseLine(bool sendFF) {
    channels::PortRequest fields;
    fields.SendFF = sendFF;
    QueuePortRequest(rkPulseLine, fields);
}

bool TComPortQueueIDChanel::QueuePortRequest(std::int32_t kind, const channels::PortRequest& fields,
                                             std::uint32_t options) {
    // Works on a copy, so the caller's fields stay as they are while the channel's FastExchange
    // flag is added.
    channels::PortRequest sent = fields;
    sent.FastExchange = FastExchange;
    // The fields go into the slot NextItem returns before Put queues it; in the other order the
    // queued entry would not carry them.
    channels::StorePortRequest(NextItem().Request, sent);
    return Put(kind, options);
}
