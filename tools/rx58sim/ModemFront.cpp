/*
 * Emulates a Hayes-style modem in front of the device, where bytes from the line are AT command
 * text or, once a call is up, data for the framer. Feed routes each byte according to CallState. A
 * command line runs on carriage return, a dial is resolved later by Tick, and on line a guarded
 * +++ escapes to command mode. Output goes to ModemOutput: text for the line in ToLine, data in
 * ToDevice and log text in Event. Deadline tells the link loop when Tick must run next, and
 * LoseCarrier and TerminalGone let the loop end a call or reset the modem.
 */
#include "rx58sim/ModemFront.h"

#include <algorithm>
#include <cctype>

namespace sim {

namespace {

constexpr std::size_t MaxCommandLine = 256;

struct ResultText {
    DialResult Result;
    const char* Option;
};
// Gives the option text for each dial result; ParseDialResult returns no result for any text not
// listed here.
constexpr ResultText DialResults[] = {
    {DialResult::Connect, "connect"},        {DialResult::Busy, "busy"},
    {DialResult::NoAnswer, "no-answer"},     {DialResult::NoCarrier, "no-carrier"},
    {DialResult::NoDialtone, "no-dialtone"},
};

} // namespace

std::optional<DialResult> ParseDialResult(const std::string& text) {
    for (const ResultText& r : DialResults)
        if (text == r.Option)
            return r.Result;
    return std::nullopt;
}

// Only whole-number matches count: dialling 7 gives BUSY, while 17 or 77 connects.
DialResult DialResultForNumber(const std::string& number) {
    if (number == "3")
        return DialResult::NoCarrier;
    if (number == "6")
        return DialResult::NoDialtone;
    if (number == "7")
        return DialResult::Busy;
    if (number == "8")
        return DialResult::NoAnswer;
    return DialResult::Connect;
}

// A negative BusyCalls counts as zero.
ModemFront::ModemFront(const ModemConfig& config)
    : Config(config), BusyCallsLeft(std::max(0, config.BusyCalls)) {}

void ModemFront::Defaults() {
    Echo = true;
    Verbose = true;
    Quiet = false;
}

void ModemFront::Text(const std::string& text, ModemOutput& out) {
    out.ToLine.insert(out.ToLine.end(), text.begin(), text.end());
}

void ModemFront::Respond(Result result, ModemOutput& out) {
    // Quiet suppresses every result, CONNECT included.
    if (Quiet)
        return;
    if (!Verbose) {
        // Terse mode sends the result's enum value as a number, followed by a lone carriage
        // return.
        Text(std::to_string(static_cast<int>(result)) + "\r", out);
        return;
    }
    const char* text = "OK";
    switch (result) {
    case rcOk:
        text = "OK";
        break;
    case rcConnect:
        text = nullptr;
        break;
    case rcNoCarrier:
        text = "NO CARRIER";
        break;
    case rcError:
        text = "ERROR";
        break;
    case rcNoDialtone:
        text = "NO DIALTONE";
        break;
    case rcBusy:
        text = "BUSY";
        break;
    case rcNoAnswer:
        text = "NO ANSWER";
        break;
    }
    // CONNECT carries the configured rate; for example, a rate of 9600 gives CR LF CONNECT 9600 CR
    // LF.
    Text("\r\n" + (text ? std::string(text) : "CONNECT " + std::to_string(Config.ConnectRate)) +
             "\r\n",
         out);
}

void ModemFront::Feed(const std::uint8_t* data, std::size_t size, SteadyClock::time_point now,
                      ModemOutput& out) {
    // Each byte is routed by the state at that moment, so when a byte ends dialling, the bytes
    // after it go to the command parser.
    for (std::size_t i = 0; i < size; ++i) {
        switch (CallState) {
        case State::Command:
        case State::CommandInCall:
            CommandByte(data[i], now, out);
            break;
        case State::Dialing:
            // Any key aborts a call being set up.
            CallState = State::Command;
            Respond(rcNoCarrier, out);
            out.Event = "dialling aborted";
            break;
        case State::Online:
            OnlineByte(data[i], now, out);
            break;
        }
    }
}

void ModemFront::CommandByte(std::uint8_t byte, SteadyClock::time_point now, ModemOutput& out) {
    // Echo covers every byte, including the carriage return and backspaces.
    if (Echo)
        out.ToLine.push_back(byte);
    if (byte == '\r') {
        std::string line;
        // Swapping empties Line before Execute runs, so the next command starts fresh.
        line.swap(Line);
        Execute(line, now, out);
    } else if (byte == '\b' || byte == 0x7F) {
        if (!Line.empty())
            Line.pop_back();
    } else if (byte != '\n') {
        Line.push_back(static_cast<char>(byte));
        // A line longer than 256 characters is dropped whole rather than cut short.
        if (Line.size() > MaxCommandLine)
            Line.clear();
    }
}

void ModemFront::Execute(const std::string& raw, SteadyClock::time_point now, ModemOutput& out) {
    // Noise before "AT" (a half-received frame, stray line feeds) is skipped.
    std::string line;
    // Spaces are removed and letters uppercased, so "xx at e0 v1" becomes XXATE0V1, and the body
    // after the first AT is E0V1.
    for (char c : raw)
        if (c != ' ')
            line.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    const std::size_t at = line.find("AT");
    if (at == std::string::npos)
        return;
    const std::string body = line.substr(at + 2);
    std::size_t i = 0;
    // Reads a decimal argument at i, or returns fallback when there is none; once the value
    // reaches 100000, further digits are left unread, then parsed as commands, which gives ERROR.
    auto number = [&](int fallback) {
        if (i >= body.size() || !std::isdigit(static_cast<unsigned char>(body[i])))
            return fallback;
        int value = 0;
        while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i])) &&
               value < 100000)
            value = value * 10 + (body[i++] - '0');
        return value;
    };
    // Commands chain on one line: the first error, or a D or O command, ends the line without OK,
    // and otherwise OK follows them all.
    while (i < body.size()) {
        const char c = body[i++];
        switch (c) {
        case 'Z':
            number(0);
            Defaults();
            if (CallState == State::CommandInCall) {
                CallState = State::Command;
                out.Event = "call ended by ATZ";
            }
            break;
        case 'E':
            // A bare E with no digit means E0 and turns echo off.
            Echo = number(0) != 0;
            break;
        case 'V':
            Verbose = number(0) != 0;
            break;
        case 'Q':
            Quiet = number(0) != 0;
            break;
        case 'H':
            number(0);
            if (CallState == State::CommandInCall) {
                CallState = State::Command;
                out.Event = "call ended by ATH";
            }
            break;
        case 'O':
            number(0);
            // ATO resumes only a call left by +++; in any other state it answers NO CARRIER.
            if (CallState != State::CommandInCall) {
                Respond(rcNoCarrier, out);
                return;
            }
            CallState = State::Online;
            LastData = now;
            Pluses = 0;
            Respond(rcConnect, out);
            return;
        case 'D': {
            // Dialling from within a call is refused with ERROR.
            if (CallState == State::CommandInCall) {
                Respond(rcError, out);
                return;
            }
            std::string digits;
            // The rest of the line is the number, keeping only digits, * and #, so ATDT 7 dials 7.
            for (; i < body.size(); ++i)
                if (std::isdigit(static_cast<unsigned char>(body[i])) || body[i] == '*' ||
                    body[i] == '#')
                    digits.push_back(body[i]);
            if (digits.empty()) {
                Respond(rcError, out);
                return;
            }
            Dialled = digits;
            // The order of precedence is: the first BusyCalls dials are BUSY whatever else
            // applies, then a forced result, then the number's own result.
            Pending = Config.ForcedResult.value_or(DialResultForNumber(digits));
            if (BusyCallsLeft > 0) {
                --BusyCallsLeft;
                Pending = DialResult::Busy;
            }
            CallState = State::Dialing;
            // No result is sent yet; Tick reports it once AnswerDelayMs has passed.
            AnswerAt = now + std::chrono::milliseconds(std::max(0, Config.AnswerDelayMs));
            out.Event = "dialling " + digits;
            return;
        }
        case '&':
            // &F restores the defaults, any other letter with its argument is accepted and
            // ignored, and & with no letter after it is an error.
            if (i < body.size() && body[i] == 'F') {
                ++i;
                number(0);
                Defaults();
            } else if (i < body.size() && std::isalpha(static_cast<unsigned char>(body[i]))) {
                ++i;
                number(0);
            } else {
                Respond(rcError, out);
                return;
            }
            break;
        case 'S':
            number(0);
            // S registers are not stored: Sn=v is accepted, and Sn? always reads 000.
            if (i < body.size() && body[i] == '=') {
                ++i;
                number(0);
            } else if (i < body.size() && body[i] == '?') {
                ++i;
                Text("\r\n000\r\n", out);
            }
            break;
        case 'I':
            number(0);
            Text("\r\nRX58SIM\r\n", out);
            break;
        case '+':
        case '\\':
        case '%':
            // Extended commands are accepted as a whole.
            i = body.size();
            break;
        case 'A':
        case 'B':
        case 'L':
        case 'M':
        case 'N':
        case 'P':
        case 'T':
        case 'W':
        case 'X':
        case 'Y':
            // These are accepted with their argument and have no effect.
            number(0);
            break;
        default:
            Respond(rcError, out);
            return;
        }
    }
    Respond(rcOk, out);
}

void ModemFront::FlushPluses(ModemOutput& out) {
    out.ToDevice.insert(out.ToDevice.end(), static_cast<std::size_t>(Pluses), '+');
    Pluses = 0;
}

void ModemFront::OnlineByte(std::uint8_t byte, SteadyClock::time_point now, ModemOutput& out) {
    const auto guard = std::chrono::milliseconds(Config.GuardTimeMs);
    // The first + counts only after GuardTimeMs of silence since the last byte, and later pluses
    // count at once; a fourth +, or any other byte, first releases the held pluses to the device.
    if (byte == '+' && Pluses < 3 && (Pluses > 0 || now - LastData >= guard)) {
        ++Pluses;
    } else {
        FlushPluses(out);
        out.ToDevice.push_back(byte);
    }
    // Every byte, counted or not, restarts the guard timer.
    LastData = now;
}

void ModemFront::Tick(SteadyClock::time_point now, ModemOutput& out) {
    if (CallState == State::Dialing && now >= AnswerAt) {
        static constexpr Result results[] = {rcConnect, rcBusy, rcNoAnswer, rcNoCarrier,
                                             rcNoDialtone};
        // The pending outcome's enum value selects its result code from the table.
        const Result result = results[static_cast<int>(Pending)];
        CallState = Pending == DialResult::Connect ? State::Online : State::Command;
        LastData = now;
        Pluses = 0;
        Respond(result, out);
        out.Event = CallState == State::Online ? "call connected" : "call failed";
    }
    // After a guard-time silence, exactly three held pluses switch to command mode within the call
    // and answer OK, while one or two are released to the device as data. For example, with a 1000
    // ms guard, a pause, then +++, then a one-second pause gives OK.
    if (CallState == State::Online && Pluses > 0 &&
        now - LastData >= std::chrono::milliseconds(Config.GuardTimeMs)) {
        if (Pluses == 3) {
            Pluses = 0;
            CallState = State::CommandInCall;
            Respond(rcOk, out);
            out.Event = "escape to command mode";
        } else {
            FlushPluses(out);
        }
    }
}

// Gives the loop's wake time: the answer time while dialling, the end of the guard silence while
// pluses are held, and never otherwise.
SteadyClock::time_point ModemFront::Deadline() const {
    if (CallState == State::Dialing)
        return AnswerAt;
    if (CallState == State::Online && Pluses > 0)
        return LastData + std::chrono::milliseconds(Config.GuardTimeMs);
    return SteadyClock::time_point::max();
}

void ModemFront::LoseCarrier(ModemOutput& out) {
    // NO CARRIER is sent only while dialling or in a call, but the line is hung up in every state.
    if (CallState == State::Online || CallState == State::CommandInCall ||
        CallState == State::Dialing) {
        Pluses = 0;
        CallState = State::Command;
        Respond(rcNoCarrier, out);
    }
    out.HangUpLine = true;
    out.Event = "carrier lost";
}

// Returns to command mode with the default settings; BusyCallsLeft is kept, so busy answers are
// not renewed for a new peer.
void ModemFront::TerminalGone() {
    CallState = State::Command;
    Line.clear();
    Pluses = 0;
    Defaults();
}

} // namespace sim
