/*
 * Drives a ModemFront through a fixture that feeds typed bytes and advances a simulated clock, so
 * every delay is exact and needs no real waiting. Each call returns the text sent back to the
 * line, while bytes passed on to the device pile up in `toDevice`. The tests check command echo
 * and result codes, dial outcomes chosen by number or by a forced option, aborting a dial, passing
 * data through when online, the guarded escape sequence, carrier loss, and a line that is busy for
 * a set number of calls.
 */
#include "rx58sim/ModemFront.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using sim::ModemFront;
using sim::ModemOutput;
using sim::SteadyClock;

namespace {

// `now` moves only when Type or Wait add to it, so the modem sees exactly the gaps a test asks
// for. A changed `config` takes effect only after Make is called again.
struct ModemFixture : ::testing::Test {
    sim::ModemConfig config;
    std::unique_ptr<ModemFront> modem;
    SteadyClock::time_point now = SteadyClock::now();

    // Make replaces the modem with a new one, so a test that edits `config` calls it to start over
    // from the command state. The constructor builds one with the default config.
    void Make() { modem = std::make_unique<ModemFront>(config); }
    ModemFixture() { Make(); }

    // `after` is the silence before the bytes, added to `now` before feeding. Line output is
    // returned for this call only, while device bytes accumulate and `hungUp` latches once any
    // Type sees a hang-up. Wait does not update `hungUp`.
    std::string Type(const std::string& text, SteadyClock::duration after = 0ms) {
        now += after;
        ModemOutput out;
        modem->Feed(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), now, out);
        toDevice.append(out.ToDevice.begin(), out.ToDevice.end());
        hungUp = hungUp || out.HangUpLine;
        return std::string(out.ToLine.begin(), out.ToLine.end());
    }
    // Feeds nothing and only runs Tick at the later time, which is how answer delays and escape
    // guard times run out.
    std::string Wait(SteadyClock::duration d) {
        now += d;
        ModemOutput out;
        modem->Tick(now, out);
        toDevice.append(out.ToDevice.begin(), out.ToDevice.end());
        return std::string(out.ToLine.begin(), out.ToLine.end());
    }
    // Echo is turned off first so the returned text holds only the dial result. It then waits
    // exactly AnswerDelayMs, the delay the dial-result test shows the result needs.
    std::string Dial(const std::string& number) {
        Type("ATE0\r");
        Type("ATD" + number + "\r");
        return Wait(std::chrono::milliseconds(config.AnswerDelayMs));
    }

    std::string toDevice;
    bool hungUp = false;
};

} // namespace

// With echo on, even ATE0 is echoed, followed by "\r\nOK\r\n". Lowercase and spaced commands are
// accepted. After ATE0V0, results are numeric and unechoed ("0\r", "4\r"), and a line without AT
// gets no reply at all.
TEST_F(ModemFixture, CommandsEchoAndAnswerOk) {
    EXPECT_EQ(Type("ATZ\r"), "ATZ\r\r\nOK\r\n");
    EXPECT_EQ(Type("ATE0\r"), "ATE0\r\r\nOK\r\n")
        << "the command that turns echo off is still echoed";
    EXPECT_EQ(Type("AT&F\r"), "\r\nOK\r\n") << "AT&F turns echo back on from the next line";
    EXPECT_EQ(Type("at&c1&d2 x4 s0=0\r"), "at&c1&d2 x4 s0=0\r\r\nOK\r\n");
    EXPECT_EQ(Type("ATE0V0\r"), "ATE0V0\r0\r");
    EXPECT_EQ(Type("ATJ\r"), "4\r") << "numeric ERROR";
    EXPECT_EQ(Type("hello\r"), "") << "a line without AT is ignored";
    EXPECT_EQ(Type("AT+CBST=7,0,1\r"), "0\r");
}

// Without a forced result, the number picks the outcome ("7" busy, "8" no answer, "3" no carrier,
// "6" no dial tone, a longer number connects). A forced result overrides it, so "7" with Connect
// connects.
TEST_F(ModemFixture, TheDialledNumberOrTheOptionChoosesTheResult) {
    struct Case {
        const char* Number;
        std::optional<sim::DialResult> Forced;
        const char* Result;
        bool Online;
    };
    const Case cases[] = {
        {"T8-495-123-45-67", std::nullopt, "\r\nCONNECT 19200\r\n", true},
        {"7", std::nullopt, "\r\nBUSY\r\n", false},
        {"8", std::nullopt, "\r\nNO ANSWER\r\n", false},
        {"3", std::nullopt, "\r\nNO CARRIER\r\n", false},
        {"6", std::nullopt, "\r\nNO DIALTONE\r\n", false},
        {"P123", sim::DialResult::Busy, "\r\nBUSY\r\n", false},
        {"7", sim::DialResult::Connect, "\r\nCONNECT 19200\r\n", true},
    };
    // With 1500 ms, a wait of 1499 ms gives nothing and the next 1 ms gives the result, which
    // checks the boundary exactly.
    config.AnswerDelayMs = 1500;
    for (const Case& c : cases) {
        config.ForcedResult = c.Forced;
        // Each case gets a fresh modem in the command state, built with that case's ForcedResult.
        Make();
        Type("ATE0\r");
        Type(std::string("ATD") + c.Number + "\r");
        EXPECT_EQ(Wait(1499ms), "") << c.Number << ": the answer delay is kept";
        EXPECT_EQ(Wait(1ms), c.Result) << c.Number;
        EXPECT_EQ(modem->Online(), c.Online) << c.Number;
    }
}

TEST_F(ModemFixture, AKeyPressedWhileDiallingAbortsTheCall) {
    Type("ATE0\r");
    Type("ATD12345\r");
    // A byte typed 100 ms into the dial ends it at once with NO CARRIER. The 5 s wait then checks
    // that no late dial result follows.
    EXPECT_EQ(Type("\r", 100ms), "\r\nNO CARRIER\r\n");
    EXPECT_EQ(Wait(5s), "");
    EXPECT_FALSE(modem->Online());
}

// Once connected, "AT\r" and pluses are data for the device, not commands. They come only 10 ms
// and 5 ms after other bytes, far short of the one-second pauses the escape test uses.
TEST_F(ModemFixture, OnLineEveryByteGoesToTheDeviceIncludingPlusSigns) {
    ASSERT_EQ(Dial("12345"), "\r\nCONNECT 19200\r\n");
    EXPECT_EQ(Type("AT\r\x2B\x2B", 10ms), "");
    EXPECT_EQ(Type("+++", 5ms), "") << "pluses without the guard time before them are data";
    EXPECT_EQ(toDevice, "AT\r+++++");
    EXPECT_TRUE(modem->Online());
}

// The escape needs a full second of silence before "+++" and another after it. A byte at 999 ms
// cancels it and all four bytes reach the device. A full second gives OK, the CommandInCall state
// and nothing passed on. ATO resumes the call; ATH from there drops to Command, after which ATO
// answers NO CARRIER.
TEST_F(ModemFixture, EscapeNeedsTheGuardTimeOnBothSides) {
    ASSERT_EQ(Dial("12345"), "\r\nCONNECT 19200\r\n");
    Type("+++", 1s);
    EXPECT_EQ(Wait(999ms), "");
    Type("X");
    EXPECT_EQ(toDevice, "+++X") << "a byte inside the trailing guard time cancels the escape";
    EXPECT_TRUE(modem->Online());

    toDevice.clear();
    Type("+++", 1s);
    EXPECT_EQ(Wait(1s), "\r\nOK\r\n");
    EXPECT_EQ(modem->GetState(), ModemFront::State::CommandInCall);
    EXPECT_EQ(toDevice, "");
    EXPECT_EQ(Type("ATO\r"), "\r\nCONNECT 19200\r\n");
    EXPECT_TRUE(modem->Online());
    Type("+++", 1s);
    Wait(1s);
    EXPECT_EQ(Type("ATH\r"), "\r\nOK\r\n");
    EXPECT_EQ(modem->GetState(), ModemFront::State::Command);
    EXPECT_EQ(Type("ATO\r"), "\r\nNO CARRIER\r\n") << "no call to return to";
}

TEST_F(ModemFixture, CarrierLossSaysNoCarrierAndHangsUpTheLine) {
    ASSERT_EQ(Dial("12345"), "\r\nCONNECT 19200\r\n");
    // LoseCarrier takes its own ModemOutput because the fixture helpers wrap only Feed and Tick.
    // After TerminalGone, echo is back on.
    ModemOutput out;
    modem->LoseCarrier(out);
    EXPECT_EQ(std::string(out.ToLine.begin(), out.ToLine.end()), "\r\nNO CARRIER\r\n");
    EXPECT_TRUE(out.HangUpLine);
    EXPECT_FALSE(modem->Online());
    modem->TerminalGone();
    EXPECT_EQ(Type("AT\r"), "AT\r\r\nOK\r\n") << "the next terminal finds the defaults, echo on";
}

TEST_F(ModemFixture, ALineBusyForTheFirstCallsAnswersTheNextOne) {
    // With BusyCalls = 2, the first two dials get BUSY and the third connects. Each Dial sends
    // ATE0 again before dialling.
    config.BusyCalls = 2;
    Make();
    EXPECT_EQ(Dial("8 (495) 123-45-67"), "\r\nBUSY\r\n");
    EXPECT_EQ(Dial("8 (495) 123-45-67"), "\r\nBUSY\r\n");
    EXPECT_EQ(Dial("8 (495) 123-45-67"), "\r\nCONNECT 19200\r\n");
    EXPECT_TRUE(modem->Online());
}
