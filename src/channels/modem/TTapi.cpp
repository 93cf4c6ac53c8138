/*
 * Keeps the modem lines with their index-to-name table, opens call sessions on them, and tracks
 * the TTapiConnection objects made on it. A connection asks its owner for a session on a line
 * index and passes its own mailbox address. The session posts events there, and the connection
 * turns them into OnConsole texts and OnState numbers. Sessions also post to the Finished mailbox,
 * whose handler runs Reap; OpenSession reaps first as well. Owner and connections point at each
 * other: each connection registers in Connections, and the TTapi destructor hangs up and detaches
 * them before it waits on the sessions.
 */
#include "channels/modem/TTapi.h"

#include "channels/modem/AtTerminal.h"
#include "channels/modem/DialString.h"
#include "channels/modem/TtapiTexts.h"
#include "channels/serial/comprt/PortNames.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

TTapi::TTapi(platform::UiQueue& ui, std::vector<channels::ModemLineConfig> lines)
    : Queue(ui), Lines(std::move(lines)),
      Finished(ui, [this](const platform::Message&) { Reap(); }) {
    // The cap runs before Devices is filled, so each index 0..254 fits the uint8_t DeviceId.
    if (Lines.size() > channels::MaxModemLines) {
        Lines.resize(channels::MaxModemLines);
    }
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        Devices.push_back({Lines[i].Name, static_cast<std::uint8_t>(i)});
    }
}

TTapi::~TTapi() {
    Finished.Close();
    for (TTapiConnection* connection : std::set<TTapiConnection*>(Connections)) {
        connection->HangUp();
        // With Owner cleared, the connection's later destructor no longer touches this object's
        // Connections.
        connection->Owner = nullptr;
    }
    Connections.clear();
    // Every session is told to hurry before any is joined, so no session waits on an earlier join
    // before it is told.
    for (const auto& session : Sessions) {
        session->Hurry();
    }
    for (const auto& session : Sessions) {
        session->Join();
    }
}

std::string TTapi::GetDeviceName(int index) const {
    return index >= 0 && index < GetDeviceCount() ? Devices[index].Name : std::string();
}

int TTapi::FindDevice(const std::string& name) const {
    for (int i = 0; i < GetDeviceCount(); ++i) {
        if (Devices[i].Name == name) {
            return i;
        }
    }
    return -1;
}

int TTapi::FindOrAddDevice(const std::string& nameOrDevice) {
    if (const int index = FindDevice(nameOrDevice); index >= 0 || nameOrDevice.empty())
        return index;
    // A name that is not a line's name is taken as a port name or a path: DevicePath maps "COM3"
    // or "ttyACM0" to the device it means.
    const std::string device = comprt::DevicePath(nameOrDevice);
    std::error_code ec;
    // The error_code overload makes a failing check return -1 instead of throwing.
    if (!std::filesystem::exists(device, ec))
        return -1;
    for (int i = 0; i < GetDeviceCount(); ++i) {
        // Each line's Device is passed through DevicePath too, so a line configured with either
        // form of the same device still matches.
        if (comprt::DevicePath(Lines[i].Device) == device) {
            return i;
        }
    }
    // This cap keeps a new line's DeviceId within the uint8_t range.
    if (Lines.size() >= channels::MaxModemLines)
        return -1;
    channels::ModemLineConfig line;
    line.Name = nameOrDevice;
    line.Device = device;
    Lines.push_back(line);
    // Lines and Devices grow together, so an index means the same line in both.
    Devices.push_back({line.Name, static_cast<std::uint8_t>(Lines.size() - 1)});
    return static_cast<int>(Lines.size()) - 1;
}

int TTapi::GetDeviceId(int index) const {
    return index >= 0 && index < GetDeviceCount() ? Devices[index].DeviceId : -1;
}

const channels::ModemLineConfig* TTapi::GetLine(int index) const {
    return index >= 0 && index < GetDeviceCount() ? &Lines[index] : nullptr;
}

std::shared_ptr<channels::CallSession> TTapi::OpenSession(int index, platform::MailAddress events,
                                                          std::string& failure) {
    Reap();
    const channels::ModemLineConfig* line = GetLine(index);
    if (!line) {
        return nullptr;
    }
    std::shared_ptr<channels::CallSession> previous;
    // This keeps the latest unfinished session on the same device, not just any one, so the new
    // session queues behind the most recent call.
    for (const auto& session : Sessions) {
        if (session->Line().Device == line->Device && !session->Finished()) {
            previous = session; // the latest one wins: calls take the line in turn
        }
    }
    channels::LockedLine opened;
    // When an earlier session holds the device, `opened` stays empty and the new session opens the
    // device itself once the earlier one has ended.
    if (!previous) {
        try {
            opened = channels::AtTerminal::OpenDevice(line->Device);
        } catch (const std::exception& reason) {
            failure = reason.what();
            return nullptr;
        }
    }
    auto session = std::make_shared<channels::CallSession>(*line, std::move(opened), previous);
    try {
        // The session reports its end to Finished, which makes this object reap it.
        session->Start(std::move(events), Finished.Address());
    } catch (const std::exception& reason) {
        failure = reason.what();
        return nullptr;
    }
    // A session is kept only after Start succeeds, so a failed start leaves nothing to join.
    Sessions.push_back(session);
    return session;
}

void TTapi::Reap() {
    for (auto it = Sessions.begin(); it != Sessions.end();) {
        if ((*it)->Finished()) {
            (*it)->Join();
            it = Sessions.erase(it);
        } else {
            ++it;
        }
    }
}

TTapiConnection::TTapiConnection(TTapi* owner) : Owner(owner) {
    if (Owner) {
        Owner->Connections.insert(this);
    }
}

TTapiConnection::~TTapiConnection() {
    // Resetting Life first makes the weak_ptr held by OnCallState expire, so a handler that
    // deleted this connection stops the rest of that callback.
    Life.reset();
    HangUp();
    if (Owner) {
        Owner->Connections.erase(this);
    }
}

bool TTapiConnection::OpenLine(int index) {
    if (Line) {
        HangUp();
    }
    LastFailure.clear();
    if (!Owner || !Owner->GetLine(index)) {
        LastFailure = channels::text::LineOpenFailed;
        return false;
    }
    // A copy of the line settings is kept, and HangUp clears it.
    DevCaps = *Owner->GetLine(index);
    // The mailbox runs on the owner's UI queue, and each message it receives makes OnLineMessage
    // fetch one event.
    Events = std::make_unique<platform::Mailbox>(
        Owner->Queue, [this](const platform::Message&) { OnLineMessage(); });
    std::string failure;
    Line = Owner->OpenSession(index, Events->Address(), failure);
    if (!Line) {
        // Events is dropped on failure, so nothing is left to receive messages for a line that
        // never opened.
        Events.reset();
        LastFailure = channels::text::LineOpenFailed;
        if (!failure.empty()) {
            OnConsole(failure);
        }
        return false;
    }
    DeviceId = Owner->GetDeviceId(index);
    return true;
}

bool TTapiConnection::MakeCall(const std::string& number) {
    LastFailure.clear();
    if (!Line) {
        LastFailure = channels::text::LineOpenFailed;
        return false;
    }
    const channels::DialString dial = channels::TranslateAddress(number);
    if (!dial.Ok) {
        LastFailure = dial.Error;
        return false;
    }
    Line->Call(dial.Dialable);
    // Call is never 0, which HasCall reads as no call: LastCall 0xFFFFFFFF wraps to 0 and is
    // bumped again, giving 1.
    Call = ++LastCall == 0 ? ++LastCall : LastCall;
    return true;
}

void TTapiConnection::HangUp() {
    Events.reset(); // nothing of this call reaches anyone any more
    DataHandle.Release();
    if (Line) {
        Line->HangUp();
        Line.reset();
    }
    Call = 0;
    DevCaps = {};
}

void TTapiConnection::OnLineMessage() {
    if (!Line) {
        return;
    }
    // Each message yields at most one event, and an empty optional is ignored.
    std::optional<channels::CallEvent> event = Line->NextEvent();
    if (!event) {
        return;
    }
    if (!event->IsState) {
        OnConsole(event->Note);
        return;
    }
    OnCallState(event->State);
}

void TTapiConnection::OnCallState(channels::CallState state) {
    const std::weak_ptr<char> alive = Life;
    switch (state) {
    case channels::CallState::Dialing:
        OnState(1);
        break;
    case channels::CallState::Connected:
        // The data descriptor is held here until TakeDataHandle hands it out.
        DataHandle = Line->TakeData();
        OnState(2);
        break;
    case channels::CallState::Disconnected:
        DataHandle.Release();
        // The connection hangs itself up before it reports state 0, so the owner's handler finds
        // no line open.
        HangUp();
        OnState(0);
        break;
    default:
        break;
    }
    // OnState may have deleted this connection, and the console text is skipped in that case.
    if (!alive.expired()) {
        OnConsole(channels::CallStateText(state));
    }
}

bool TTapiVault::Make(const std::function<std::unique_ptr<TTapi>()>& make) {
    if (Tapi) {
        return true;
    }
    try {
        // A null `make` leaves the vault empty.
        Tapi = make ? make() : nullptr;
    } catch (const std::exception&) {
        Tapi.reset();
    }
    return static_cast<bool>(Tapi);
}

TTapiVault& TapiVault() {
    // The function-local static is made on first use and lasts to program end.
    static TTapiVault vault;
    return vault;
}
