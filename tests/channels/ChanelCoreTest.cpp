/*
 * Tests the channel core through a scripted channel whose requests are performed by a worker and
 * whose results come back on the event loop's thread. The fixture builds a ScriptedChanel over one
 * shared EventLoop and script, and an EventLog records the states, receipts, losses and console
 * lines the channel raises. Connect drives an open to csConnected and then starts a fresh log, so
 * each test sees only what follows. Every wait goes through loop.RunUntil with Patience, so a
 * stalled channel shows up as a failed assertion rather than a hang.
 */
#include "ScriptedChanel.h"
#include "channels/core/QueuedExchangeSink.h"
#include "platform/EventLoop.h"
#include "support/ChanelEventLog.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace channels::testing {
namespace {

// The fixture's members outlive each test step: Make replaces the chanel, while the loop, script
// and log carry over until the test ends.
class ChanelCore : public ::testing::Test {
protected:
    // Reassigning the unique_ptr destroys any previous chanel first, and the log is hooked to the
    // new one.
    void Make() {
        chanel = std::make_unique<ScriptedChanel>(loop, script);
        log.Listen(*chanel);
    }
    // The open's "state 2" event is dropped by resetting and re-listening the log. A failed
    // ASSERT_TRUE here returns only from Connect, so the calling test goes on.
    void Connect() {
        chanel->SetChanelState(csConnecting);
        chanel->Queue(rkOpen, qoAlways);
        ASSERT_TRUE(loop.RunUntil([&] { return chanel->GetState() == csConnected; }, Patience));
        log = {};
        log.Listen(*chanel);
    }
    // The queue count reaches 0 once the last request has finished; this returns false if Patience
    // runs out first.
    bool Settle() {
        return loop.RunUntil([&] { return chanel->GetQueueCount() == 0; }, Patience);
    }

    // Members are destroyed in reverse order, so log and chanel go before the script and loop that
    // chanel was built over.
    platform::EventLoop loop;
    ScriptedActions::Script script;
    std::unique_ptr<ScriptedChanel> chanel;
    EventLog log;
};

// Neither csDisconnected nor csConnecting lets SendPacket queue anything, and after 20ms the
// script still has performed no request.
TEST_F(ChanelCore, StartsDisconnectedAndWillNotSendBeforeConnecting) {
    Make();
    EXPECT_EQ(chanel->GetState(), csDisconnected);
    const std::uint8_t frame[] = {1, 3, 0, 0, 0, 1};
    EXPECT_FALSE(chanel->SendPacket(frame, sizeof frame, 1, false));
    chanel->SetChanelState(csConnecting);
    EXPECT_FALSE(chanel->SendPacket(frame, sizeof frame, 1, false));
    EXPECT_EQ(chanel->GetQueueCount(), 0);
    loop.RunFor(20ms);
    EXPECT_TRUE(script.PerformedKinds().empty());

    // A plain TQueueIDChanel reports -1 from GetQueueCount and refuses sends as well.
    TQueueIDChanel plain(loop);
    EXPECT_EQ(plain.GetQueueCount(), -1);
    EXPECT_FALSE(plain.SendPacket(frame, sizeof frame, 1, false));
}

// A length of ChanelDataSize + 1, a negative length and a null pointer are each refused without
// queuing. A frame of exactly ChanelDataSize bytes is taken, and its echo arrives with id 9.
TEST_F(ChanelCore, FramesThatDoNotFitAreRefused) {
    Make();
    Connect();
    std::vector<std::uint8_t> frame(ChanelDataSize + 1, 0x55);
    EXPECT_FALSE(chanel->SendPacket(frame.data(), ChanelDataSize + 1, 1, false));
    EXPECT_FALSE(chanel->SendPacket(frame.data(), -1, 1, false));
    EXPECT_FALSE(chanel->SendPacket(nullptr, 4, 1, false));
    EXPECT_EQ(chanel->GetQueueCount(), 0);
    ASSERT_TRUE(chanel->SendPacket(frame.data(), ChanelDataSize, 9, false));
    ASSERT_TRUE(loop.RunUntil([&] { return log.Received.size() == 1; }, Patience));
    EXPECT_EQ(log.Received[0].first, 9);
    EXPECT_EQ(log.Received[0].second, std::vector<std::uint8_t>(ChanelDataSize, 0x55));
}

// The handler is replaced so it can record which thread delivers the reply. The count is 1 while
// the transfer is pending and 0 once the reply is handed over.
TEST_F(ChanelCore, ReplyReachesTheOwnerWithItsIdOnTheUserInterfaceThread) {
    Make();
    Connect();
    const auto uiThread = std::this_thread::get_id();
    bool onUiThread = false;
    chanel->OnRecvPacketEvent = [&](const std::uint8_t* data, std::uint16_t length,
                                    std::int32_t id) {
        onUiThread = std::this_thread::get_id() == uiThread;
        log.Received.emplace_back(id, std::vector<std::uint8_t>(data, data + length));
    };
    const std::uint8_t frame[] = {1, 3, 0, 0, 0, 1, 0x84, 0x0A};
    ASSERT_TRUE(chanel->SendPacket(frame, sizeof frame, 3, false));
    EXPECT_EQ(chanel->GetQueueCount(), 1);
    ASSERT_TRUE(loop.RunUntil([&] { return !log.Received.empty(); }, Patience));
    EXPECT_TRUE(onUiThread);
    EXPECT_EQ(log.Received[0].first, 3);
    EXPECT_EQ(log.Received[0].second, std::vector<std::uint8_t>(frame, frame + sizeof frame));
    EXPECT_EQ(chanel->GetQueueCount(), 0);
}

// Both Disconnect calls are performed as closes, so rkClose appears twice, yet only one
// csDisconnected event is logged.
TEST_F(ChanelCore, TwoClosesGiveOneDisconnectedEvent) {
    Make();
    Connect();
    chanel->Disconnect();
    chanel->Disconnect();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(log.States, std::vector<ChanelState>{csDisconnected});
    EXPECT_EQ(script.PerformedKinds(), (std::vector<std::int32_t>{rkOpen, rkClose, rkClose}));
}

// One completion case: the request kind, the state set before it, whether it fails through
// FailMark, and the log lines expected.
struct CompletionCase {
    std::int32_t kind;
    ChanelState before;
    bool fail;
    std::vector<std::string> lines;
};

// notSupported fills in the template, so notSupported(42) puts "42" where "%d" was. The cases
// expect FirstTransportKind to be 7.
TEST_F(ChanelCore, CompletionIsHandledByRequestKind) {
    const std::string unsupported = "console Запрос %d не поддерживается этим каналом";
    const auto notSupported = [&](int kind) {
        std::string line = unsupported;
        line.replace(line.find("%d"), 2, std::to_string(kind));
        return line;
    };
    // Opens and attaches end in state 2, or in 0 after a failure line. Closes always end in 0. A
    // failing rkTransfer logs a console line before the loss, rkTransferQuiet only the loss, and a
    // failing pulse line nothing.
    const CompletionCase cases[] = {
        {rkOpenByIndex, csConnecting, false, {"state 2"}},
        {rkOpen, csConnecting, false, {"state 2"}},
        {rkOpen, csConnecting, true, {"console scripted failure", "state 0"}},
        {rkAttach, csConnecting, false, {"state 2"}},
        {rkAttach, csConnecting, true, {"console scripted failure", "state 0"}},
        {rkClose, csConnected, false, {"state 0"}},
        {rkClose, csConnected, true, {"console scripted failure", "state 0"}},
        {rkTransfer, csConnected, false, {"recv 77"}},
        {rkTransfer, csConnected, true, {"console Прибор не отвечает", "lost 77"}},
        {rkTransferQuiet, csConnected, false, {"recv 77"}},
        {rkTransferQuiet, csConnected, true, {"lost 77"}},
        {rkPulseLine, csConnected, true, {}},
        // Kinds no joined set performs (another transport's, or none at
        // all): said on the console, and whoever waits learns it will not
        // come.
        {FirstTransportKind, csConnecting, false, {notSupported(7), "state 0"}},
        {FirstTransportKind + 2, csConnected, false, {notSupported(9), "lost 77"}},
        {42, csConnected, false, {notSupported(42), "lost 77"}},
        {-1, csDisconnected, false, {notSupported(-1)}},
    };
    // Each case starts from a fresh chanel whose state is set directly, without an open being
    // performed.
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + (c.fail ? " failing" : ""));
        Make();
        chanel->SetChanelState(c.before);
        // The log is restarted after the state is set, so only the lines from the queued request
        // are compared.
        log = {};
        log.Listen(*chanel);
        // The id is written into the item about to be queued, which is why the expected lines
        // carry 77.
        chanel->NextItem().Request.Id = 77;
        chanel->Queue(c.kind, qoAlways, c.fail ? FailMark : 0);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(log.Lines, c.lines);
        // The queue has moved on: the next request is performed normally.
        chanel->SetChanelState(csConnected);
        log = {};
        log.Listen(*chanel);
        const std::uint8_t frame[] = {5};
        ASSERT_TRUE(chanel->SendPacket(frame, 1, 78, false));
        ASSERT_TRUE(Settle());
        EXPECT_EQ(log.Lines, std::vector<std::string>{"recv 78"});
    }
}

// With the script holding, five transfers stay pending. The sixth SendPacket still returns true,
// yet the count stays 5, id 6 never arrives and the console stays empty.
TEST_F(ChanelCore, WithFiveTransfersPendingTheSixthIsDroppedSilently) {
    Make();
    Connect();
    script.SetHold(true);
    const std::uint8_t frame[] = {1, 2, 3};
    for (int id = 1; id <= 5; ++id) {
        ASSERT_TRUE(chanel->SendPacket(frame, sizeof frame, id, false));
    }
    EXPECT_EQ(chanel->GetQueueCount(), 5);
    EXPECT_TRUE(chanel->SendPacket(frame, sizeof frame, 6, false));
    EXPECT_EQ(chanel->GetQueueCount(), 5);
    script.SetHold(false);
    ASSERT_TRUE(Settle());
    loop.RunFor(20ms);
    std::vector<std::int32_t> ids;
    for (const auto& [id, bytes] : log.Received) {
        ids.push_back(id);
    }
    EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(log.Console.empty());
}

// Nine held transfers plus the close would make ten, and Disconnect throws "Queue overflow"
// instead. The nine are still performed, and the state stays csConnected because no close was
// queued.
TEST_F(ChanelCore, ACloseWithNinePendingRaisesQueueOverflow) {
    Make();
    Connect();
    script.SetHold(true);
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(chanel->Queue(rkTransfer, qoAlways));
    }
    EXPECT_EQ(chanel->GetQueueCount(), 9);
    try {
        chanel->Disconnect();
        FAIL() << "a tenth request was accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Queue overflow");
    }
    EXPECT_EQ(chanel->GetQueueCount(), 9);
    script.SetHold(false);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(log.Received.size(), 9u);
    EXPECT_EQ(chanel->GetState(), csConnected);
}

// One admission case: the options already pending while the script holds, the options of one more
// request, and whether it is accepted, dropped or refused.
struct AdmissionCase {
    const char* name;
    std::vector<std::uint32_t> pending;
    std::uint32_t options;
    enum { Accepted, Dropped, NotEmpty } outcome;
};

// An empty queue takes anything, and qoAlways is always taken. A plain request after any
// non-exclusive item throws "Queue is not empty". qoDropIfBusy turns that throw into a false
// return. For example, pending {qoExclusive|qoAlways, qoAlways} refuses a plain request because
// the second item is not exclusive.
TEST_F(ChanelCore, AdmissionRules) {
    const AdmissionCase cases[] = {
        {"empty queue takes anything", {}, 0, AdmissionCase::Accepted},
        {"empty queue takes exclusive", {}, qoExclusive, AdmissionCase::Accepted},
        {"always is always taken", {qoAlways}, qoAlways, AdmissionCase::Accepted},
        {"plain after plain is refused", {qoAlways}, 0, AdmissionCase::NotEmpty},
        {"drop-if-busy after plain is dropped", {qoAlways}, qoDropIfBusy, AdmissionCase::Dropped},
        {"plain after exclusives only",
         {qoExclusive | qoAlways, qoExclusive | qoAlways},
         0,
         AdmissionCase::Accepted},
        {"plain after a mix", {qoExclusive | qoAlways, qoAlways}, 0, AdmissionCase::NotEmpty},
        {"exclusive after exclusive",
         {qoExclusive | qoAlways},
         qoExclusive,
         AdmissionCase::NotEmpty},
        {"exclusive drop-if-busy after exclusive",
         {qoExclusive | qoAlways},
         qoExclusive | qoDropIfBusy,
         AdmissionCase::Dropped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Make();
        // No Connect is needed here: Queue takes requests while disconnected, unlike SendPacket.
        // Holding keeps the pending items counted.
        script.SetHold(true);
        for (std::uint32_t options : c.pending) {
            ASSERT_TRUE(chanel->Queue(rkTransfer, options));
        }
        // The count is taken after the pending items go in, so each outcome checks whether exactly
        // one more was added.
        const int before = chanel->GetQueueCount();
        switch (c.outcome) {
        case AdmissionCase::Accepted:
            EXPECT_TRUE(chanel->Queue(rkTransfer, c.options));
            EXPECT_EQ(chanel->GetQueueCount(), before + 1);
            break;
        case AdmissionCase::Dropped:
            EXPECT_FALSE(chanel->Queue(rkTransfer, c.options));
            EXPECT_EQ(chanel->GetQueueCount(), before);
            break;
        case AdmissionCase::NotEmpty:
            try {
                chanel->Queue(rkTransfer, c.options);
                ADD_FAILURE() << "accepted";
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "Queue is not empty");
            }
            EXPECT_EQ(chanel->GetQueueCount(), before);
            break;
        }
        script.SetHold(false);
        ASSERT_TRUE(Settle());
    }
}

// Each lamp is painted yellow when a frame passes and green once the flash ends. At least two lamp
// timer ticks separate the two colours.
TEST_F(ChanelCore, LampsFlashYellowAndTurnGreenTwoTicksLater) {
    Make();
    Connect();
    RecordingLamp rx;
    RecordingLamp tx;
    chanel->RxControl = &rx;
    chanel->TxControl = &tx;
    const int ticksBefore = chanel->Ticks;
    const std::uint8_t frame[] = {1};
    ASSERT_TRUE(chanel->SendPacket(frame, 1, 1, false));
    ASSERT_TRUE(
        loop.RunUntil([&] { return rx.Colors.size() == 2 && tx.Colors.size() == 2; }, Patience));
    EXPECT_EQ(tx.Colors, (std::vector<LampColor>{clYellow, clGreen}));
    EXPECT_EQ(rx.Colors, (std::vector<LampColor>{clYellow, clGreen}));
    EXPECT_GE(chanel->Ticks - ticksBefore, 2) << "a flash lasts two lamp timer ticks";

    // Flashing without controls only counts down; nothing is painted.
    chanel->RxControl = nullptr;
    // With RxControl cleared, 150ms of ticking adds no colour to the recording lamp.
    chanel->FlashLamps(true, false);
    loop.RunFor(150ms);
    EXPECT_EQ(rx.Colors.size(), 2u);
}

// The thread baseline is taken before Make, so leftover worker threads after destruction show up
// as a higher count.
TEST_F(ChanelCore, DestroyingMidRequestWaitsForItPerformsTheRestAndRaisesNothing) {
    const int threadsBefore = ThreadBaseline();
    Make();
    Connect();
    script.SetHold(true);
    const std::uint8_t frame[] = {1};
    ASSERT_TRUE(chanel->SendPacket(frame, 1, 1, false));
    ASSERT_TRUE(script.WaitForTransfers(1)); // the worker is inside the transfer
    ASSERT_TRUE(chanel->Queue(rkPulseLine, qoAlways, LongPauseMark)); // unless cut short
    // The reset happens while the worker is inside the held transfer. The held wait is cancelled
    // exactly once, the queued pulse line and a close are still performed, and nothing reaches the
    // log afterwards.
    chanel.reset();
    EXPECT_EQ(script.WaitsCancelled, 1);
    EXPECT_EQ(script.PerformedKinds(),
              (std::vector<std::int32_t>{rkOpen, rkTransfer, rkPulseLine, rkClose}));
    EXPECT_EQ(SettledThreadCount(threadsBefore), threadsBefore);
    loop.RunFor(100ms);
    EXPECT_TRUE(log.Lines.empty());
}

// No open was ever performed, so destruction performs no close.
TEST_F(ChanelCore, DisconnectedChanelIsNotClosedAgainOnDestruction) {
    Make();
    chanel.reset();
    EXPECT_TRUE(script.PerformedKinds().empty());
}

// The first reply's handler destroys the chanel while a second transfer is queued. The extra 50ms
// lets any posted delivery run against the freed object.
TEST_F(ChanelCore, HandlerMayDeleteItsChanel) {
    Make();
    Connect();
    chanel->OnRecvPacketEvent = [&](const std::uint8_t*, std::uint16_t, std::int32_t) {
        chanel.reset();
    };
    const std::uint8_t frame[] = {1};
    ASSERT_TRUE(chanel->SendPacket(frame, 1, 1, false));
    ASSERT_TRUE(chanel->SendPacket(frame, 1, 2, false));
    ASSERT_TRUE(loop.RunUntil([&] { return !chanel; }, Patience));
    loop.RunFor(50ms);

    // A state handler deleting the chanel during the open's completion still leads to a close,
    // which is the last performed kind.
    Make();
    chanel->SetChanelState(csConnecting);
    chanel->OnChanelStateEvent = [&](ChanelState) { chanel.reset(); };
    chanel->Queue(rkOpen, qoAlways);
    ASSERT_TRUE(loop.RunUntil([&] { return !chanel; }, Patience));
    EXPECT_EQ(script.PerformedKinds().back(), rkClose);
}

// The worker reports each transfer (its request, then its reply or why none
// came) to the exchange sink, which hands the events to the user-interface
// thread through the queue; nothing is reported while nobody listens.
TEST_F(ChanelCore, TransfersReachTheExchangeLogThroughTheQueue) {
    // The sink's callback runs on the loop's thread. It expects a Request and a Reply for the good
    // frame, then a Request and a Lost for the frame starting with FailMark.
    Make();
    Connect();
    const auto uiThread = std::this_thread::get_id();
    std::vector<ExchangeEvent> events;
    bool allOnUiThread = true;
    auto sink = QueuedExchangeSink::Make(loop, [&](const ExchangeEvent& event) {
        allOnUiThread = allOnUiThread && std::this_thread::get_id() == uiThread;
        events.push_back(event);
    });
    chanel->SetExchangeSink(sink);

    const std::vector<std::uint8_t> good{1, 3, 0, 0, 0, 1, 0x84, 0x0A};
    const std::vector<std::uint8_t> bad{FailMark, 3, 0, 0};
    ASSERT_TRUE(chanel->SendPacket(good.data(), static_cast<int>(good.size()), 1, false));
    ASSERT_TRUE(chanel->SendPacket(bad.data(), static_cast<int>(bad.size()), 2, false));
    ASSERT_TRUE(loop.RunUntil([&] { return events.size() == 4; }, Patience));
    EXPECT_TRUE(allOnUiThread);

    ASSERT_EQ(events[0].Kind, ExchangeKind::Request);
    EXPECT_EQ(events[0].Frame, good);
    ASSERT_EQ(events[1].Kind, ExchangeKind::Reply);
    // The Reply event carries the request it answers and a round trip that is not negative.
    EXPECT_EQ(events[1].Frame, good) << "the scripted line echoes the request";
    EXPECT_EQ(events[1].Request, good);
    EXPECT_GE(events[1].RoundTrip.count(), 0);
    EXPECT_LE(events[0].Time, events[1].Time);
    ASSERT_EQ(events[2].Kind, ExchangeKind::Request);
    ASSERT_EQ(events[3].Kind, ExchangeKind::Lost);
    EXPECT_EQ(events[3].Text, text::DeviceSilent);
    EXPECT_EQ(events[3].Request, bad);
    // The failure still reaches the owner as before.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(log.Lost, (std::vector<std::int32_t>{2}));

    // Not listening: the worker builds nothing; closed: nothing arrives.
    sink->SetListening(false);
    // While the sink is not listening, id 3 yields no events.
    ASSERT_TRUE(chanel->SendPacket(good.data(), static_cast<int>(good.size()), 3, false));
    ASSERT_TRUE(Settle());
    sink->SetListening(true);
    // After Close, id 4 yields none even though listening is back on, so the total stays at four.
    sink->Close();
    ASSERT_TRUE(chanel->SendPacket(good.data(), static_cast<int>(good.size()), 4, false));
    ASSERT_TRUE(Settle());
    loop.RunFor(20ms);
    EXPECT_EQ(events.size(), 4u);
}

} // namespace
} // namespace channels::testing
