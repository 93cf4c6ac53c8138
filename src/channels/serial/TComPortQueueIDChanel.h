#pragma once

#include "channels/core/TQueueIDThreadChanel.h"
#include "channels/serial/PortRequest.h"
#include "channels/serial/comprt/ComList.h"

#include <cstdint>
#include <memory>
#include <string>

namespace channels {

// How the serial channel opens its port. The defaults are the device's line:
// 19200 bit/s, a reply ends after 20 ms of silence or 1 s in all, DTR low,
// RTS high.
struct SerialOpenOptions {
    std::uint32_t BaudRate = 19200;
    std::uint32_t ReadTotalTimeout = 1000;  // ms
    std::uint32_t ReadIntervalTimeout = 20; // ms
    bool Dtr = false;
    bool Rts = true;
    // The fixed time-outs 6000/100 ms in place of the two above, and DTR and
    // RTS left as they are.
    bool FixedTimeouts = false;
};

} // namespace channels

// The channel over a serial port. Open queues the opening and moves the
// channel to csConnecting; its completion brings csConnected or, with the
// reason on the console, csDisconnected. Frames then go with SendPacket and
// come back as OnRecvPacketEvent / OnLostPacketEvent; Disconnect queues the
// close, whose completion brings csDisconnected.
class TComPortQueueIDChanel : public TQueueIDThreadChanel {
public:
    explicit TComPortQueueIDChanel(platform::UiQueue& ui = platform::MainQueue());
    // Opens rkOpenByIndex entries from `ports`, which must outlive the channel.
    TComPortQueueIDChanel(platform::UiQueue& ui, const comprt::ComList& ports);
    ~TComPortQueueIDChanel() override;

    // Only in csDisconnected (else NotDisconnected, nothing queued): queues
    // the opening of `portName` and returns Started. QueueRefused, with the
    // reason on the console, when the queue cannot take it.
    channels::OpenResult Open(const std::string& portName,
                              const channels::SerialOpenOptions& options = {});
    // Queues the close, unless one is already queued.
    void Disconnect() override;
    // Queues a DTR/RTS pulse, with one 0xFF sent after it when sendFF is set.
    void PulseLine(bool sendFF) override;
    // Fast exchange from the next open or attach on: a reply ends as soon as
    // its frame is whole (and the line is quiet for the gap between frames),
    // not after the read's silence and the pause after it. Off by default.
    void SetFastExchange(bool on) { FastExchange = on; }

protected:
    // For a channel that performs the serial kinds through actions of its
    // own (the modem channel wraps the serial ones).
    TComPortQueueIDChanel(platform::UiQueue& ui, std::unique_ptr<channels::RequestActions> actions);

    // Fills the slot at PutIndex with the fields and queues it as `kind`.
    bool QueuePortRequest(std::int32_t kind, const channels::PortRequest& fields,
                          std::uint32_t options = qoAlways);

private:
    bool FastExchange = false;
};
