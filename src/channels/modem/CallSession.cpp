/*
 * Runs one modem call on a thread of its own. Run opens the line, first waiting for a previous
 * session to end when no opened line was handed in. It then waits for Call, wakes and sets up the
 * modem with AT commands, dials, and holds the connection until a hang-up. The user-interface side
 * reaches the thread through tokens and a locked event queue: Call fires CallAsked, HangUp fires
 * Wake, and Hurry also fires Rush to cut the hang-up short. Each queued event is announced by a
 * WmUser message and taken with NextEvent. While connected, a duplicate descriptor is lent through
 * TakeData; at the end Ended fires and the finished address is posted.
 */
#include "channels/modem/CallSession.h"

#include "channels/modem/DialOutcome.h"
#include "channels/modem/TtapiTexts.h"
#include "platform/OsError.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace channels {

namespace {

using namespace at_timing;
using Clock = AtTerminal::Clock;
using Io = AtTerminal::Io;

// Echo off, results in words, DCD follows the carrier, DTR low hangs up.
constexpr const char* BaseSetup = "ATE0V1Q0&C1&D2";
// No answer within 120 s and no dial tone within 2 s end the attempt. A
// modem that does not know the registers still dials: the dialer keeps
// its own limit.
constexpr const char* CallTimers = "ATS6=2S7=120";
constexpr const char* Escape = "+++";

// The AT prefix is added unless the string already starts with it in either case: "&F" becomes
// "AT&F", while "atz" stays as it is.
std::string AsCommand(const std::string& init) {
    if (init.size() >= 2 && (init[0] == 'A' || init[0] == 'a') &&
        (init[1] == 'T' || init[1] == 't')) {
        return init;
    }
    return "AT" + init;
}

enum class Awaited { Fired, Cancelled, Timeout };

// Waits until `awaited` fires, `cancel` fires or the time runs out (-1
// waits without a limit).
Awaited WaitToken(const platform::CancelToken& awaited, const platform::CancelToken& cancel,
                  int limitMs) {
    // When both tokens have fired, the awaited one wins. After an EINTR the limit is recomputed:
    // with 250 ms asked and an interruption at 100 ms, poll waits about 150 ms more.
    pollfd items[2] = {{awaited.Fd(), POLLIN, 0}, {cancel.Fd(), POLLIN, 0}};
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const int ready =
            ::poll(items, 2, limitMs < 0 ? -1 : static_cast<int>(std::max<long long>(left, 0)));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (items[0].revents & POLLIN) {
            return Awaited::Fired;
        }
        return ready > 0 ? Awaited::Cancelled : Awaited::Timeout;
    }
}

} // namespace

// `opened` is a line the caller may already have opened. When it is not open, OpenLine opens
// Config.Device itself, waiting for `previous` to end first.
CallSession::CallSession(ModemLineConfig line, LockedLine opened,
                         std::shared_ptr<CallSession> previous)
    : Config(std::move(line)), Opened(std::move(opened)), Previous(std::move(previous)) {}

// Hurry before Join fires Wake and Rush, which the thread's waits watch, so the join does not wait
// for the call to end on its own.
CallSession::~CallSession() {
    Hurry();
    Join();
}

// The addresses are set before the thread starts, since Run posts to them. A thread that cannot
// start is raised as os_error carrying the system's code.
void CallSession::Start(platform::MailAddress events, platform::MailAddress finished) {
    EventsAddress = std::move(events);
    FinishedAddress = std::move(finished);
    try {
        Thread = std::thread([this] { Run(); });
    } catch (const std::system_error& failure) {
        throw os_error(failure.code().value());
    }
}

// Only the first Call counts, and none after a hang-up has been asked; a later call returns
// without firing CallAsked.
void CallSession::Call(std::string dialable) {
    {
        std::lock_guard lock(Lock);
        if (Dialable || HangUpAsked) {
            return;
        }
        Dialable = std::move(dialable);
    }
    CallAsked.Cancel();
}

// The flag is set under the lock because, when both CallAsked and Wake have fired, WaitToken
// reports the call and only this flag stops it in WaitForCall.
void CallSession::HangUp() {
    {
        std::lock_guard lock(Lock);
        HangUpAsked = true;
    }
    Wake.Cancel();
}

void CallSession::Hurry() {
    Rush.Cancel();
    HangUp();
}

std::optional<CallEvent> CallSession::NextEvent() {
    std::lock_guard lock(Lock);
    if (Events.empty()) {
        return std::nullopt;
    }
    CallEvent event = std::move(Events.front());
    Events.pop_front();
    return event;
}

DataLease CallSession::TakeData() {
    std::lock_guard lock(Lock);
    return std::move(Data);
}

bool CallSession::Finished() const {
    std::lock_guard lock(Lock);
    return Done;
}

void CallSession::Join() {
    if (Thread.joinable()) {
        Thread.join();
    }
}

// The event is queued before the post, so the message handler always finds it; there is one
// message per event.
void CallSession::Emit(CallEvent event) {
    {
        std::lock_guard lock(Lock);
        Events.push_back(std::move(event));
    }
    EventsAddress.Post(platform::WmUser);
}

// A non-empty note is emitted before Disconnected, so the owner learns the reason first.
void CallSession::Fail(std::string note) {
    if (!note.empty()) {
        Emit(CallEvent::Noted(std::move(note)));
    }
    Emit(CallEvent::Of(CallState::Disconnected));
}

// A failed request gets the general TapiCallFailed note ahead of its own note.
void CallSession::FailRequest(std::string note) {
    Emit(CallEvent::Noted(text::TapiCallFailed));
    Fail(std::move(note));
}

// Every path ends below. The terminal is destroyed first, so the line is closed before Done and
// Ended tell a following session that it may open it.
void CallSession::Run() {
    if (OpenLine()) {
        std::string dialable;
        if (WaitForCall(dialable)) {
            bool dialled = false;
            switch (SetUpCall(dialable, dialled)) {
            case Outcome::Connected:
                HoldCall();
                break;
            case Outcome::Aborted:
                // `dialled` is set only once every setup step has passed, just before ATD is
                // written. A cancel during setup has no dial to end.
                if (dialled) {
                    AbortDialling();
                }
                break;
            case Outcome::Failed:
                break;
            }
        }
    }
    Terminal.reset(); // closing drops DTR (HUPCL)
    {
        std::lock_guard lock(Lock);
        Data.Release();
        Done = true;
    }
    Ended.Cancel();
    FinishedAddress.Post(platform::WmUser);
}

// Previous is waited for only when no opened line was handed in; Wake, fired by a hang-up, ends
// that wait and the session. On every path that goes on, Previous is let go.
bool CallSession::OpenLine() {
    LockedLine line = std::move(Opened);
    if (!line.IsOpen()) {
        if (Previous) {
            Emit(CallEvent::Noted(text::LineBusyWaiting));
            if (WaitToken(Previous->Ended, Wake, -1) != Awaited::Fired) {
                return false;
            }
            Previous.reset();
        }
        try {
            line = AtTerminal::OpenDevice(Config.Device);
        } catch (const std::exception& failure) {
            Emit(CallEvent::Noted(failure.what()));
            Fail(text::LineOpenFailed);
            return false;
        }
    }
    Previous.reset();
    Terminal = std::make_unique<AtTerminal>(std::move(line));
    return true;
}

bool CallSession::WaitForCall(std::string& dialable) {
    if (WaitToken(CallAsked, Wake, -1) != Awaited::Fired) {
        return false;
    }
    std::lock_guard lock(Lock);
    dialable = Dialable.value_or("");
    return !HangUpAsked;
}

// Each try writes the command with CR and reads lines until OK, ERROR or the end of `wait`. A
// write time-out or a silent wait moves on to the next try; only when every try ends that way is
// the reply Silent.
CallSession::Reply CallSession::Command(const std::string& command, int tries,
                                        std::chrono::milliseconds wait,
                                        const platform::CancelToken& cancel) {
    for (int attempt = 0; attempt < tries; ++attempt) {
        switch (Terminal->Write(command + "\r", cancel)) {
        case Io::Done:
            break;
        case Io::Cancelled:
            return Reply::Cancelled;
        case Io::Timeout:
            continue;
        case Io::Lost:
            return Reply::Lost;
        }
        const Clock::time_point deadline = Clock::now() + wait;
        for (;;) {
            std::string line;
            const Io read = Terminal->ReadLine(line, deadline, cancel);
            if (read == Io::Cancelled) {
                return Reply::Cancelled;
            }
            if (read == Io::Lost) {
                return Reply::Lost;
            }
            if (read == Io::Timeout) {
                break;
            }
            const AtResult result = ParseResultCode(line);
            if (result == AtResult::Ok) {
                return Reply::Ok;
            }
            if (result == AtResult::Error) {
                return Reply::Refused;
            }
            // Echo, information texts and stray results are not the answer.
        }
    }
    return Reply::Silent;
}

// The steps run in order: a wake-up AT with several tries, the configured init, the base setup,
// and then the timers. The timers step is the only one whose ERROR is accepted. Input is flushed
// first, so a stale result is not taken as the answer to AT.
CallSession::Outcome CallSession::SetUpCall(const std::string& dialable, bool& dialled) {
    struct Step {
        std::string Command;
        int Tries;
        std::chrono::milliseconds Wait;
        bool MayRefuse;
    };
    std::vector<Step> steps = {{"AT", WakeTries, WakeReply, false}};
    if (!Config.Init.empty()) {
        steps.push_back({AsCommand(Config.Init), 1, CommandReply, false});
    }
    steps.push_back({BaseSetup, 1, CommandReply, false});
    steps.push_back({CallTimers, 1, CommandReply, true});

    Terminal->FlushInput();
    for (const Step& step : steps) {
        switch (Command(step.Command, step.Tries, step.Wait, Wake)) {
        case Reply::Ok:
            break;
        case Reply::Refused:
            if (step.MayRefuse) {
                break;
            }
            FailRequest(fmt::format("Модем не принял команду «{}»", step.Command));
            return Outcome::Failed;
        case Reply::Silent:
            FailRequest(text::ModemSilent);
            return Outcome::Failed;
        case Reply::Cancelled:
            return Outcome::Aborted;
        case Reply::Lost:
            Fail(text::ModemLineLost);
            return Outcome::Failed;
        }
    }
    dialled = true;
    return Dial(dialable);
}

CallSession::Outcome CallSession::Dial(const std::string& dialable) {
    switch (Terminal->Write("ATD" + dialable + "\r", Wake)) {
    case Io::Done:
        break;
    case Io::Cancelled:
        return Outcome::Aborted;
    case Io::Timeout:
        FailRequest(text::ModemSilent);
        return Outcome::Failed;
    case Io::Lost:
        Fail(text::ModemLineLost);
        return Outcome::Failed;
    }
    // Dialing and Proceeding are both reported once ATD has been written.
    Emit(CallEvent::Of(CallState::Dialing));
    Emit(CallEvent::Of(CallState::Proceeding));
    // Results that are not final are reported and reading goes on. When DialResult runs out, the
    // dial is ended with a character before NoAnswer is reported.
    const Clock::time_point deadline = Clock::now() + DialResult;
    for (;;) {
        std::string line;
        switch (Terminal->ReadLine(line, deadline, Wake)) {
        case Io::Done:
            break;
        case Io::Cancelled:
            return Outcome::Aborted;
        case Io::Timeout:
            AbortDialling();
            Fail(text::NoAnswer);
            return Outcome::Failed;
        case Io::Lost:
            Fail(text::ModemLineLost);
            return Outcome::Failed;
        }
        const DialOutcome outcome = OutcomeOfDialling(ParseResultCode(line));
        if (outcome.Report != CallState::Unknown) {
            Emit(CallEvent::Of(outcome.Report));
        }
        if (!outcome.Final) {
            continue;
        }
        if (outcome.Connected) {
            return Outcome::Connected;
        }
        // A final failure without a note reports only Disconnected, since Fail skips empty notes.
        Fail(outcome.Note ? outcome.Note : "");
        return Outcome::Failed;
    }
}

void CallSession::HoldCall() {
    // From now on a lost carrier hangs the line up, so that whoever waits
    // on it learns at once.
    if (Terminal->Carrier().value_or(false)) {
        Terminal->SetLocal(false);
    }
    // The lease lends a duplicate, so the terminal keeps its own descriptor. When duplicating
    // fails, CLOCAL goes back on before the hang-up, so the modem dropping the carrier does not
    // hang up the line the commands still go through.
    const int data = ::fcntl(Terminal->Fd(), F_DUPFD_CLOEXEC, 0);
    if (data < 0) {
        FailRequest(platform::ErrnoText(errno));
        Terminal->SetLocal(true);
        HangUpModem();
        return;
    }
    {
        std::lock_guard lock(Lock);
        Data = DataLease(data, LeaseBack);
    }
    Emit(CallEvent::Of(CallState::Connected));
    // WatchCall returns Lost on a hang-up or a dropped carrier and Cancelled when Wake fires; only
    // a cancel leads on to the hang-up below.
    if (Terminal->WatchCall(Wake) == Io::Lost) {
        Emit(CallEvent::Of(CallState::Disconnected));
        return; // nothing to hang up: the line has gone
    }
    // When Rush fires while the lease is out, no hang-up is tried here; closing the terminal in
    // Run drops DTR through HUPCL.
    if (!WaitForLease()) {
        return;
    }
    Terminal->SetLocal(true);
    HangUpModem();
}

// A lease never taken is released first. The wait for LeaseBack is limited to LeaseReturn, and a
// time-out counts as returned; only Rush makes it false.
bool CallSession::WaitForLease() {
    {
        std::lock_guard lock(Lock);
        Data.Release(); // not taken: nobody uses the line
    }
    // A lease kept too long does not keep the call up for ever.
    return WaitToken(*LeaseBack, Rush, static_cast<int>(LeaseReturn.count())) != Awaited::Cancelled;
}

// Once Rush has fired, ending the call is left to closing the terminal.
void CallSession::AbortDialling() {
    if (Rush.IsCancelled()) {
        return;
    }
    // Any character ends a call being set up; the modem answers NO CARRIER.
    if (Terminal->Write("\r", Rush) != Io::Done) {
        return;
    }
    const Clock::time_point deadline = Clock::now() + AbortReply;
    std::string line;
    // Reading stops at the first result code of any kind or when AbortReply runs out; the answer
    // is waited for, not checked.
    while (Terminal->ReadLine(line, deadline, Rush) == Io::Done) {
        if (ParseResultCode(line) != AtResult::None) {
            break;
        }
    }
}

// DTR is tried first: held low for DtrDrop, then raised again. The hang-up is done when Rush cut
// that wait short or the carrier is then seen as off. A carrier still up or unknown, or a line
// without modem control, falls back to the escape sequence.
void CallSession::HangUpModem() {
    if (Rush.IsCancelled()) {
        return;
    }
    if (Terminal->HasModemControl()) {
        Terminal->SetDtr(false);
        const bool waited = Rush.SleepFor(DtrDrop);
        const std::optional<bool> carrier = Terminal->Carrier();
        Terminal->SetDtr(true);
        if (!waited || carrier == false) {
            return;
        }
    }
    // In-band: silence, "+++", silence, and the modem is back in command
    // mode with the call still up; ATH ends it.
    Terminal->FlushInput();
    // Example: a GuardTime of 1000 ms gives 1100 ms of silence before "+++" and a deadline for its
    // reply 3100 ms after it is written.
    const auto guard = Config.GuardTime + std::chrono::milliseconds(100);
    if (!Rush.SleepFor(guard) || Terminal->Write(Escape, Rush) != Io::Done) {
        return;
    }
    const Clock::time_point deadline = Clock::now() + guard + std::chrono::milliseconds(2000);
    std::string line;
    for (;;) {
        if (Terminal->ReadLine(line, deadline, Rush) != Io::Done) {
            return;
        }
        const AtResult result = ParseResultCode(line);
        if (result == AtResult::Ok) {
            break;
        }
        if (result == AtResult::NoCarrier) {
            return; // the call had ended already
        }
    }
    // ATH's reply is not checked, since Run closes the line right after, which drops DTR.
    Command("ATH", 1, CommandReply, Rush);
}

} // namespace channels
