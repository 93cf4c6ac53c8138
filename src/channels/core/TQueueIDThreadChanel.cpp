/*
 * Runs a channel's requests on a worker thread of its own and turns the messages arriving at its
 * mailbox back into channel events on the user-interface thread. Open, send and close calls fill
 * the worker's next queue slot and Put it. The mailbox brings WmUser for a completed request,
 * WmUser + 1 to light a lamp and WmUser + 2 for a line event. OnCompletion reads the finished
 * slot, asks the worker what that kind's completion means, raises state changes or packet events,
 * and then frees the slot with CompleteDone. The Life token lets a handler destroy the channel in
 * the middle of a completion without the rest of the handler touching it.
 */
#include "channels/core/TQueueIDThreadChanel.h"

#include "channels/core/ChanelTexts.h"

#include <cstring>
#include <exception>
#include <optional>

namespace {

using channels::Completion;

// Transfers offered while more requests than this are pending are dropped.
constexpr int BusyThreshold = 4;

} // namespace

// The worker is started in the body, after the mailbox has been built, because Start needs the
// mailbox's address; every message the mailbox receives goes to OnMessage.
TQueueIDThreadChanel::TQueueIDThreadChanel(platform::UiQueue& ui)
    : TQueueIDChanel(ui), Window(ui, [this](const platform::Message& m) { OnMessage(m); }) {
    Thread.Start(Window.Address());
}

TQueueIDThreadChanel::~TQueueIDThreadChanel() {
    Shutdown();
}

// The handlers are emptied before Disconnect, so the closing request raises no events into an
// owner that is being destroyed. The mailbox is closed before Thread.Stop waits for the requests
// still queued.
void TQueueIDThreadChanel::Shutdown() {
    if (ShutDown) {
        return;
    }
    ShutDown = true;
    RxControl = nullptr;
    TxControl = nullptr;
    OnChanelStateEvent = nullptr;
    ConsoleFunction = nullptr;
    if (GetState() != csDisconnected) {
        try {
            Disconnect();
        } catch (...) {
            // A full queue cannot take the close; the port objects close
            // their ports when they are destroyed.
        }
    }
    Window.Close();
    StopLampTimer();
    Thread.Stop();
}

void TQueueIDThreadChanel::Disconnect() {}

// The last failure is cleared first, so LastOpenError is empty after a start. The state moves to
// csConnecting only once `queue` has put the request, so a refused queue leaves the channel
// csDisconnected.
channels::OpenResult TQueueIDThreadChanel::StartOpening(const std::function<void()>& queue) {
    OpenFailure.clear();
    if (GetState() != csDisconnected) {
        OpenFailure = channels::text::ChanelNotDisconnected;
        return channels::OpenResult::NotDisconnected;
    }
    try {
        queue();
    } catch (const std::exception& failure) {
        OpenFailure = failure.what();
        Console(OpenFailure);
        return channels::OpenResult::QueueRefused;
    }
    SetChanelState(csConnecting);
    return channels::OpenResult::Started;
}

bool TQueueIDThreadChanel::SendPacket(const std::uint8_t* data, int length, std::int32_t id,
                                      bool quiet, std::uint16_t replyRecordSize) {
    if (GetState() != csConnected || length < 0 || length > ChanelDataSize ||
        (length > 0 && !data)) {
        return false;
    }
    // The request is filled in place in the slot Put will offer; the length check above keeps
    // TxLength within ChanelDataSize.
    Item& item = NextItem();
    if (length > 0) {
        std::memcpy(item.Request.TxData, data, static_cast<std::size_t>(length));
    }
    item.Request.TxLength = static_cast<std::uint16_t>(length);
    item.Request.Id = id;
    item.Request.ReplyRecordSize = replyRecordSize;
    // Example: with 5 requests pending (more than BusyThreshold, 4), the transfer is offered with
    // qoDropIfBusy and may be dropped, yet SendPacket still returns true. With 4 or fewer pending
    // it goes with qoAlways.
    Put(TransferKind(quiet), GetQueueCount() > BusyThreshold ? qoDropIfBusy : qoAlways);
    return true;
}

int TQueueIDThreadChanel::GetQueueCount() const {
    return Thread.Pending();
}

void TQueueIDThreadChanel::SetExchangeSink(std::shared_ptr<channels::ExchangeSink> sink) {
    Thread.SetExchangeSink(std::move(sink));
}

void TQueueIDThreadChanel::OnLineEvent() {}

std::int32_t TQueueIDThreadChanel::TransferKind(bool quiet) const {
    return quiet ? rkTransferQuiet : rkTransfer;
}

void TQueueIDThreadChanel::JoinActions(std::unique_ptr<channels::RequestActions> actions) {
    Thread.Join(std::move(actions));
}

void TQueueIDThreadChanel::OnMessage(const platform::Message& message) {
    switch (message.Code) {
    case platform::WmUser:
        // WParam 1 marks success; any other value is handled as a failure.
        OnCompletion(message.WParam == 1);
        break;
    case platform::WmUser + 1:
        // Lamp values other than the two known ones are ignored.
        if (message.WParam == channels::LampReceive || message.WParam == channels::LampTransmit) {
            FlashLamps(message.WParam == channels::LampReceive,
                       message.WParam == channels::LampTransmit);
        }
        break;
    case platform::WmUser + 2:
        OnLineEvent();
        break;
    default:
        break;
    }
}

void TQueueIDThreadChanel::OnCompletion(bool success) {
    // Taken before any handler runs. If a handler deletes the channel, Life is destroyed and
    // `alive` expires, so each step after an event checks it before touching a member.
    const std::weak_ptr<char> alive = Life;
    Item& item = Thread.DoneItem();
    const std::optional<Completion> completion = Thread.CompletionOf(item.Command);
    if (!completion) {
        // No joined set performs the kind: the worker failed it with a text
        // saying so. Whoever waits on the channel learns that it will not
        // come: an open in progress ends, a reply awaited is lost.
        Console(item.ErrorText);
        if (alive.expired()) {
            return;
        }
        if (GetState() == csConnecting) {
            SetChanelState(csDisconnected);
        } else if (GetState() == csConnected) {
            OnLostPacketEvent(item.Request.Id);
        }
    } else {
        switch (*completion) {
        case Completion::Open:
            if (!success) {
                Console(item.ErrorText);
            }
            if (alive.expired()) {
                return;
            }
            // A failed open goes back to csDisconnected, the only state in which StartOpening lets
            // another Open start.
            SetChanelState(success ? csConnected : csDisconnected);
            break;
        case Completion::Close:
            if (!success) {
                Console(item.ErrorText);
            }
            if (alive.expired()) {
                return;
            }
            SetChanelState(csDisconnected);
            break;
        case Completion::Transfer:
        case Completion::QuietTransfer:
            if (success) {
                OnRecvPacketEvent(item.Request.RxData, item.Request.RxLength, item.Request.Id);
                break;
            }
            // A quiet transfer skips the console, but its loss is still reported.
            if (*completion == Completion::Transfer) {
                Console(item.ErrorText);
            }
            if (alive.expired()) {
                return;
            }
            OnLostPacketEvent(item.Request.Id);
            break;
        case Completion::Nothing:
            break;
        }
    }
    // CompleteDone frees the finished slot for the next completion. It is skipped when the channel
    // has been destroyed, since Thread went with it.
    if (!alive.expired()) {
        Thread.CompleteDone();
    }
}
