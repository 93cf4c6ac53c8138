/*
 * Drives TTapiQueueIDChanel against a simulated modem through a TTapi held in a TTapiVault,
 * checking dialling, frame exchange, each way a call ends and dials that fail before they start.
 * Each test builds the service and the channel with Make, then runs the shared event loop with
 * Wait until a condition holds. Channel events reach the fixture's EventLog, whose States,
 * Console, Received and Lost lists the checks read. ExpectAllEnded tears everything down in a
 * fixed order and checks that the thread count is back to the figure taken before the fixture
 * started any thread. FadingModem serves a pseudo-terminal for a line whose call ends with a NO
 * CARRIER reply.
 */
#include "channels/modem/TTapiQueueIDChanel.h"
#include "channels/modem/TtapiTexts.h"
#include "platform/CancelToken.h"
#include "platform/EventLoop.h"
#include "support/ChanelEventLog.h"
#include "support/SimulatedModem.h"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <thread>
#include <unistd.h>

namespace modemtest {
namespace {

using channels::testing::EventLog;
using channels::testing::RecordingLamp;
using channels::testing::SettledThreadCount;
using channels::testing::ThreadBaseline;
using channels::testing::ThreadCount;

constexpr const char* ModemName = "Модем стенда";
// A read on the adopted line that would wait far longer than any bound of
// these tests: a transfer that ends in time has been ended, not timed out.
constexpr std::uint32_t LongRead = 60000;

class ModemChanel : public ::testing::Test {
protected:
    // Puts a TTapi for the given lines into the vault, then builds the channel on the same loop
    // and vault and lets the log listen to it. A dial made while the vault is empty fails with
    // TapiNotReady, as the table test shows.
    void Make(std::vector<channels::ModemLineConfig> lines) {
        vault.Make([&] { return std::make_unique<TTapi>(loop, std::move(lines)); });
        chanel = std::make_unique<TTapiQueueIDChanel>(loop, vault);
        log.Listen(*chanel);
    }
    // Uses the single line that the simulated modem offers under ModemName.
    void Make() { Make({modem->Line(ModemName)}); }
    // Runs the loop until done holds or Patience passes; false means the condition never held in
    // time.
    bool Wait(const std::function<bool()>& done) { return loop.RunUntil(done, Patience); }
    bool Said(const std::string& text) const {
        return std::find(log.Console.begin(), log.Console.end(), text) != log.Console.end();
    }
    // Dials the answered number and waits for csConnected. readTotal goes to Dial as its third
    // argument, so a test can pass LongRead for a transfer it ends itself.
    void Connect(std::uint32_t readTotal = 3000) {
        ASSERT_EQ(chanel->Dial(ModemName, AnsweredNumber, readTotal, 50),
                  channels::DialResult::Started);
        ASSERT_TRUE(Wait([&] { return chanel->GetState() == csConnected; }));
    }
    // Sends the simulated modem's read request tagged with id; the reply or the loss is reported
    // under the same id in log.Received or log.Lost.
    void Send(std::int32_t id) {
        const auto request = SimulatedModem::ReadRequest();
        ASSERT_TRUE(
            chanel->SendPacket(request.data(), static_cast<int>(request.size()), id, false));
    }
    // The channel, its calls and their threads are gone.
    void ExpectAllEnded() {
        // The channel goes first so that its call is hung up while the service still exists to
        // release it. Then the service and the modem go, and only after that is the thread count
        // checked, so that any threads of theirs have ended.
        chanel.reset();
        // Get may return null, as it does in the table test's case without a service.
        if (TTapi* tapi = vault.Get()) {
            EXPECT_TRUE(Wait([&] { return tapi->ActiveCalls() == 0; }));
        }
        vault.Clear();
        modem.reset();
        EXPECT_EQ(SettledThreadCount(baseline), baseline);
    }

    // Declared first, so the baseline is counted before the loop and the simulated modem are
    // built.
    int baseline = ThreadBaseline();
    platform::EventLoop loop;
    std::unique_ptr<SimulatedModem> modem = std::make_unique<SimulatedModem>();
    TTapiVault vault;
    std::unique_ptr<TTapiQueueIDChanel> chanel;
    EventLog log;
};

TEST_F(ModemChanel, ADialledCallCarriesFramesAndDisconnectHangsItUp) {
    Make();
    ASSERT_EQ(chanel->Dial(ModemName, AnsweredNumber, 3000, 50), channels::DialResult::Started);
    EXPECT_EQ(chanel->GetState(), csConnecting);
    EXPECT_TRUE(chanel->LastDialError().empty());
    ASSERT_TRUE(Wait([&] { return chanel->GetState() == csConnected; }));
    EXPECT_EQ(log.States, (std::vector<ChanelState>{csConnecting, csConnected}));
    EXPECT_TRUE(Said("Соединение установлено"));

    for (std::int32_t id : {3, 4}) {
        Send(id);
        // Ids 3 and 4 wait for 1 and then 2 received replies, so each wait ends on the reply to
        // the frame just sent.
        ASSERT_TRUE(Wait([&] { return log.Received.size() == static_cast<std::size_t>(id - 2); }));
        EXPECT_EQ(log.Received.back().first, id);
        EXPECT_EQ(log.Received.back().second, modem->ExpectedReply());
    }

    // Disconnect acts at once: the state, the console text and the connection change before the
    // loop runs again. The modem's hang-up and the release of the call come later, through the
    // loop.
    chanel->Disconnect();
    EXPECT_EQ(chanel->GetState(), csDisconnected);
    EXPECT_EQ(log.Console.back(), channels::text::CallEnded);
    EXPECT_EQ(chanel->GetConnection(), nullptr);
    EXPECT_TRUE(Wait([&] { return modem->Logged("call ended by ATH"); }));
    EXPECT_TRUE(Wait([&] { return vault.Get()->ActiveCalls() == 0; }));
    EXPECT_EQ(log.States.back(), csDisconnected);
    ExpectAllEnded();
}

TEST_F(ModemChanel, ABusyLineKeepsTheChanelConnectingUntilTheCallIsDropped) {
    Make();
    ChanelState whenBusy = csDisconnected;
    // Replaces the console handler to catch the channel's state at the moment the busy text
    // arrives, and still keeps the text in the log.
    chanel->ConsoleFunction = [&](const std::string& text) {
        if (text == "Линия занята") {
            whenBusy = chanel->GetState();
        }
        log.Console.push_back(text);
    };
    ASSERT_EQ(chanel->Dial(ModemName, BusyNumber, 3000, 50), channels::DialResult::Started);
    ASSERT_TRUE(Wait([&] { return chanel->GetState() == csDisconnected; }));
    EXPECT_EQ(whenBusy, csConnecting);
    EXPECT_EQ(log.States, (std::vector<ChanelState>{csConnecting, csDisconnected}));
    const auto busy = std::find(log.Console.begin(), log.Console.end(), "Линия занята");
    ASSERT_NE(busy, log.Console.end());
    // The search starts at the busy text, so the text for a dropped connection must come after it.
    EXPECT_NE(std::find(busy, log.Console.end(), "Соединение разорвано"), log.Console.end());
    ExpectAllEnded();
}

TEST_F(ModemChanel, AnUnansweredCallEndsDisconnectedWithTheReason) {
    Make();
    ASSERT_EQ(chanel->Dial(ModemName, NoAnswerNumber, 3000, 50), channels::DialResult::Started);
    ASSERT_TRUE(Wait([&] { return chanel->GetState() == csDisconnected; }));
    EXPECT_TRUE(Said(channels::text::NoAnswer));
    EXPECT_TRUE(Said("Соединение разорвано"));
    EXPECT_EQ(log.States, (std::vector<ChanelState>{csConnecting, csDisconnected}));
    // The channel dials again after a call that has ended.
    ASSERT_EQ(chanel->Dial(ModemName, AnsweredNumber, 3000, 50), channels::DialResult::Started);
    ASSERT_TRUE(Wait([&] { return chanel->GetState() == csConnected; }));
    ExpectAllEnded();
}

TEST_F(ModemChanel, TheFarEndHangingUpMidReadEndsTheTransferAndTheCall) {
    Make();
    RecordingLamp transmit;
    chanel->TxControl = &transmit;
    Connect(LongRead);
    // A silent modem never answers the frame, and with LongRead the read would not time out first,
    // so only the lost carrier can end this transfer.
    modem->SetSilent(true);
    Send(5);
    // The transmit lamp's first colour shows that the frame is on its way before the carrier is
    // dropped.
    ASSERT_TRUE(Wait([&] { return !transmit.Colors.empty(); })) << "the transfer is under way";
    modem->LoseCarrier();
    ASSERT_TRUE(Wait([&] { return chanel->GetState() == csDisconnected && !log.Lost.empty(); }));
    EXPECT_EQ(log.Lost, (std::vector<std::int32_t>{5}));
    EXPECT_TRUE(log.Received.empty());
    EXPECT_TRUE(Said("Соединение разорвано"));
    ExpectAllEnded();
}

TEST_F(ModemChanel, DisconnectDuringATransferEndsItAtOnceBeforeTheLineIsReleased) {
    Make();
    RecordingLamp transmit;
    chanel->TxControl = &transmit;
    Connect(LongRead);
    modem->SetSilent(true);
    Send(6);
    ASSERT_TRUE(Wait([&] { return !transmit.Colors.empty(); }));
    // Here Disconnect comes while the frame is in flight. The state changes at once, and the loss
    // of id 6 is reported through the loop afterwards.
    chanel->Disconnect();
    EXPECT_EQ(chanel->GetState(), csDisconnected);
    ASSERT_TRUE(Wait([&] { return !log.Lost.empty(); }));
    EXPECT_EQ(log.Lost, (std::vector<std::int32_t>{6}));
    EXPECT_TRUE(Wait([&] { return modem->Logged("call ended by ATH"); }));
    ExpectAllEnded();
}

TEST_F(ModemChanel, DestroyingAConnectedChanelHangsUp) {
    Make();
    Connect();
    // Destroying the channel without calling Disconnect must still make the modem hang up.
    chanel.reset();
    EXPECT_TRUE(Wait([&] { return modem->Logged("call ended by ATH"); }));
    ExpectAllEnded();
}

TEST_F(ModemChanel, DiallingWhileACallIsBeingSetUpCancelsIt) {
    // Replaces the fixture's modem before Make, so the line that Make offers belongs to this
    // modem.
    modem = std::make_unique<SimulatedModem>(60000);
    Make();
    ASSERT_EQ(chanel->Dial(ModemName, AnsweredNumber, 3000, 50), channels::DialResult::Started);
    ASSERT_TRUE(Wait([&] { return Said("Набор номера"); }));
    // The call state may be reported before the dial command reaches the modem.
    ASSERT_TRUE(Wait([&] { return modem->Logged("dialling 8"); }));
    // A second Dial while the first call is still being set up does not start a call; it cancels
    // the call in progress and reports CallCancelled.
    EXPECT_EQ(chanel->Dial(ModemName, AnsweredNumber, 3000, 50),
              channels::DialResult::CallCancelled);
    EXPECT_EQ(chanel->LastDialError(), channels::text::CallCancelled);
    EXPECT_EQ(chanel->GetState(), csDisconnected);
    EXPECT_EQ(log.Console.back(), channels::text::CallCancelled);
    EXPECT_EQ(chanel->GetConnection(), nullptr);
    EXPECT_TRUE(Wait([&] { return vault.Get()->ActiveCalls() == 0; }));
    EXPECT_TRUE(Wait([&] { return modem->Logged("dialling aborted"); }));
    // Gives any late state event 100 ms to arrive, so the check below also proves that none
    // followed csDisconnected.
    loop.RunFor(100ms);
    EXPECT_EQ(log.States, (std::vector<ChanelState>{csConnecting, csDisconnected}));
    ExpectAllEnded();
}

TEST_F(ModemChanel, ADialThatCannotBeginSaysWhyAndChangesNoState) {
    // Each case has one fault that stops the dial before any line is opened. The last case's
    // message names «д», so the digits, hyphen and space before it were accepted.
    const struct {
        bool WithService;
        const char* Modem;
        std::string Number;
        std::string Why;
    } cases[] = {
        {false, ModemName, AnsweredNumber, channels::text::TapiNotReady},
        {true, "", AnsweredNumber, channels::text::NoModem},
        {true, ModemName, "", channels::text::NoPhoneNumber},
        {true, "Нет такого модема", AnsweredNumber, channels::text::LineOpenFailed},
        {true, ModemName, "12-34 доб. 5", "Недопустимый символ в номере телефона: «д»"},
    };
    for (const auto& c : cases) {
        // Drops the previous case's service, so that the case without a service really has an
        // empty vault.
        vault.Clear();
        if (c.WithService) {
            Make();
        } else {
            // Without Make the vault stays empty, so Dial finds no service.
            chanel = std::make_unique<TTapiQueueIDChanel>(loop, vault);
        }
        // A fresh log holds only this case's events, and it listens again to the new channel.
        log = {};
        log.Listen(*chanel);
        EXPECT_EQ(chanel->Dial(c.Modem, c.Number, 3000, 50), channels::DialResult::Failed) << c.Why;
        EXPECT_EQ(chanel->LastDialError(), c.Why);
        EXPECT_TRUE(Said(c.Why)) << c.Why;
        EXPECT_EQ(chanel->GetState(), csDisconnected);
        EXPECT_EQ(chanel->GetConnection(), nullptr);
        if (vault.Get()) {
            EXPECT_EQ(vault.Get()->ActiveCalls(), 0) << "no line was opened: " << c.Why;
        }
        // Lets any deferred state event arrive before the check that none did.
        loop.RunFor(100ms);
        EXPECT_TRUE(log.States.empty()) << c.Why;
    }
    // Across all cases the modem never saw a dial command and never carried a frame.
    EXPECT_FALSE(modem->Logged("dialling"));
    EXPECT_EQ(modem->Stats().Frames, 0);
    ExpectAllEnded();
}

// A modem on a line without carrier detect that, once connected, answers
// the first frame with NO CARRIER and keeps the line: the way such a line
// tells that the call has dropped.
class FadingModem {
public:
    // If opening, granting or unlocking the master fails, the constructor throws, so no test runs
    // against a half-made terminal. The slave's path becomes the line's device.
    FadingModem() {
        Master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (Master < 0 || ::grantpt(Master) != 0 || ::unlockpt(Master) != 0) {
            throw std::runtime_error("pseudo-terminal");
        }
        Path = ::ptsname(Master);
        Thread = std::thread([this] { Serve(); });
    }
    // Cancelling the token wakes the serving thread's poll so that join returns. The master is
    // closed only after the thread has stopped using it.
    ~FadingModem() {
        Stop.Cancel();
        Thread.join();
        ::close(Master);
    }
    std::string Path;

private:
    // Writes to the master, from where the channel reads the text on the slave; the result of the
    // write is not checked.
    void Say(const std::string& text) {
        [[maybe_unused]] const ssize_t put = ::write(Master, text.data(), text.size());
    }
    // Collects bytes into a command up to each carriage return. A command starting with ATD is
    // answered CONNECT 19200 and puts the modem online, any other non-empty command is answered
    // OK, and an empty one gets no reply. While online, the first data read is answered NO CARRIER
    // and discarded, and the modem returns to command mode without closing the line.
    void Serve() {
        std::string command;
        bool online = false;
        for (;;) {
            pollfd items[2] = {{Master, POLLIN, 0}, {Stop.Fd(), POLLIN, 0}};
            // Ends on a poll error or when the stop token becomes readable.
            if (::poll(items, 2, -1) < 0 || (items[1].revents & POLLIN)) {
                return;
            }
            char buffer[256];
            const ssize_t got = ::read(Master, buffer, sizeof buffer);
            // An empty or failed read pauses for 10 ms and polls again instead of ending the
            // thread.
            if (got <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10)); // no peer yet
                continue;
            }
            if (online) {
                Say("\r\nNO CARRIER\r\n");
                online = false;
                continue;
            }
            for (ssize_t i = 0; i < got; ++i) {
                if (buffer[i] != '\r') {
                    command.push_back(buffer[i]);
                    continue;
                }
                if (command.rfind("ATD", 0) == 0) {
                    Say("\r\nCONNECT 19200\r\n");
                    online = true;
                } else if (!command.empty()) {
                    Say("\r\nOK\r\n");
                }
                command.clear();
            }
        }
    }

    int Master = -1;
    platform::CancelToken Stop;
    std::thread Thread;
};

TEST_F(ModemChanel, NoCarrierInsteadOfAReplyEndsTheCallOnALineWithoutCarrierDetect) {
    // Declared in the test body so that it outlives the channel and the service, which are torn
    // down before the body ends.
    FadingModem fading;
    channels::ModemLineConfig line;
    line.Name = ModemName;
    line.Device = fading.Path;
    line.GuardTime = 50ms;
    Make({line});
    Connect();
    Send(8);
    // The NO CARRIER answer to frame 8 must end both the transfer and the call.
    ASSERT_TRUE(Wait([&] { return chanel->GetState() == csDisconnected && !log.Lost.empty(); }));
    EXPECT_EQ(log.Lost, (std::vector<std::int32_t>{8}));
    EXPECT_TRUE(log.Received.empty());
    EXPECT_TRUE(Said("Соединение разорвано"));
    EXPECT_TRUE(Said(channels::text::CallEnded));

    // Torn down by hand instead of with ExpectAllEnded, because FadingModem's thread runs until
    // the body ends and the thread count would not be back at the baseline. The line is released
    // while the pseudo-terminal is still being served.
    chanel.reset();
    EXPECT_TRUE(Wait([&] { return vault.Get()->ActiveCalls() == 0; }));
    vault.Clear();
}

} // namespace
} // namespace modemtest
