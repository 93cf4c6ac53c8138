/*
 * Dial-up channel built on the serial port channel. Dial checks its inputs, creates a
 * TTapiConnection on the vault's service, opens the line and places the call. The connection's
 * OnState feeds OnTapiState. On connect, OnTapiState offers the call's descriptor to the modem
 * actions and queues rkAttach, so the worker adopts the line. CloseLine cuts the modem actions and
 * queues the base class's close. DropConnection detaches the callbacks before it destroys the
 * connection, which hangs up.
 */
#include "channels/modem/TTapiQueueIDChanel.h"

#include "channels/core/ChanelTexts.h"
#include "channels/modem/DialString.h"
#include "channels/modem/ModemActions.h"
#include "channels/modem/TtapiTexts.h"

#include <exception>

TTapiQueueIDChanel::TTapiQueueIDChanel(platform::UiQueue& ui, TTapiVault& vault)
    : TTapiQueueIDChanel(ui, vault, std::make_unique<channels::ModemActions>()) {}

TTapiQueueIDChanel::TTapiQueueIDChanel(platform::UiQueue& ui, TTapiVault& vault,
                                       std::unique_ptr<channels::ModemActions> actions)
    : TTapiQueueIDChanel(ui, vault, actions.get(), std::move(actions)) {}

// The actions arrive by rvalue reference, so actions.get() in the delegating call is read before
// anything moves; ownership passes only when the base constructor takes it.
TTapiQueueIDChanel::TTapiQueueIDChanel(platform::UiQueue& ui, TTapiVault& vault,
                                       channels::ModemActions* modem,
                                       std::unique_ptr<channels::ModemActions>&& actions)
    : TComPortQueueIDChanel(ui, std::move(actions)), Vault(vault), Modem(modem) {}

TTapiQueueIDChanel::~TTapiQueueIDChanel() {
    // The worker's waits on the line end at once, so the close that the
    // destruction queues is performed without delay.
    Modem->Cut();
    // The worker is shut down before the connection is dropped, after Cut has ended the waits on
    // the line.
    Shutdown();
    DropConnection();
}

channels::DialResult TTapiQueueIDChanel::Dial(const std::string& modemName,
                                              const std::string& phoneNumber,
                                              std::uint32_t attachReadTotal,
                                              std::uint32_t attachReadInterval) {
    DialFailure.clear();
    // A Dial while a line is open only cancels that call and returns CallCancelled; it does not
    // dial.
    if (Connection) {
        if (Connection->IsLineOpen()) {
            CloseLine();
            DropConnection();
            SetChanelState(csDisconnected);
            DialFailure = channels::text::CallCancelled;
            Console(DialFailure);
            return channels::DialResult::CallCancelled;
        }
        DropConnection(); // a call that has ended: nothing to cancel
    }
    // The time-outs are stored for the rkAttach that OnTapiState queues later.
    AttachReadTotal = attachReadTotal;
    AttachReadInterval = attachReadInterval;

    std::string failure;
    if (Vault.IsEmpty()) {
        failure = channels::text::TapiNotReady;
    } else if (modemName.empty()) {
        failure = channels::text::NoModem;
    } else if (phoneNumber.empty()) {
        failure = channels::text::NoPhoneNumber;
    } else if (const auto dial = channels::TranslateAddress(phoneNumber); !dial.Ok) {
        failure = dial.Error; // refused before any line is opened for it
    } else {
        Connection = std::make_unique<TTapiConnection>(Vault.Get());
        // These handlers capture `this`; DropConnection clears them before the connection is
        // destroyed.
        Connection->OnConsole = [this](const std::string& text) { Console(text); };
        Connection->OnState = [this](int state) { OnTapiState(state); };
        // A name that matches no line may still name a device, which is then added as a line.
        const int line = Vault.Get()->FindOrAddDevice(modemName);
        if (line < 0) {
            // Said the way a device that cannot be opened is, so the task
            // tells it after its own text.
            Console(channels::text::ModemNotOpen(
                modemName, "нет ни линии модема с таким именем, ни такого устройства"));
            failure = channels::text::LineOpenFailed;
        } else if (!Connection->OpenLine(line)) {
            // OpenLine has already sent its reason to the console.
            failure = channels::text::LineOpenFailed;
        } else if (!Connection->MakeCall(phoneNumber)) {
            failure = Connection->LastError();
        } else {
            SetChanelState(csConnecting);
            return channels::DialResult::Started;
        }
    }
    DialFailure = failure;
    Console(failure);
    // For failures before the connection is made, Connection is null, so Disconnect only closes
    // the line; otherwise it also drops the connection, sets csDisconnected and reports CallEnded.
    Disconnect();
    return channels::DialResult::Failed;
}

void TTapiQueueIDChanel::Disconnect() {
    CloseLine();
    if (Connection) {
        DropConnection();
        SetChanelState(csDisconnected);
        Console(channels::text::CallEnded);
    }
}

void TTapiQueueIDChanel::OnLineEvent() {
    Disconnect();
}

void TTapiQueueIDChanel::OnTapiState(int state) {
    switch (state) {
    // By now the connection has hung itself up, so only the channel's side of the line is closed.
    case 0:
        CloseLine();
        break;
    case 1:
        SetChanelState(csConnecting);
        break;
    case 2: {
        channels::DataLease lease =
            Connection ? Connection->TakeDataHandle() : channels::DataLease();
        channels::PortRequest fields;
        // The descriptor is read before the lease moves into Modem.
        fields.CommHandle = lease.Fd();
        fields.ReadTotalTimeout = AttachReadTotal;
        fields.ReadIntervalTimeout = AttachReadInterval;
        // The lease is offered before rkAttach is queued; if queueing throws, Withdraw takes it
        // back.
        Modem->Offer(std::move(lease));
        try {
            QueuePortRequest(rkAttach, fields);
        } catch (const std::exception& failure) {
            Modem->Withdraw();
            Console(failure.what());
        }
        break;
    }
    default:
        break;
    }
}

void TTapiQueueIDChanel::CloseLine() {
    Modem->Cut();
    try {
        // The base Disconnect can throw when its queue is full, and the text goes to the console
        // instead.
        TComPortQueueIDChanel::Disconnect();
    } catch (const std::exception& failure) {
        Console(failure.what());
    }
}

void TTapiQueueIDChanel::DropConnection() {
    if (Connection) {
        // Clearing the callbacks first keeps the hang-up in the reset from calling back into this
        // channel.
        Connection->OnConsole = nullptr;
        Connection->OnState = nullptr;
        Connection.reset(); // hangs up
    }
}
