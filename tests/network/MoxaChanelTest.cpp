/*
 * Tests TMoxaQueueIDChanel end to end: opening, sending and closing go through the channel's
 * worker while the test drives an EventLoop until the expected events arrive. Events records each
 * state change, console text, received and lost packet as one line in order, so a test compares
 * the whole sequence. RecordingLamp keeps the colors set on the receive and transmit lamps. Every
 * wait is bounded by Patience, so a missing event fails the test instead of hanging it.
 */
#include "channels/core/ChanelTexts.h"
#include "channels/network/SocketLibrary.h"
#include "channels/network/TMoxaQueueIDChanel.h"
#include "network/FakeAdapter.h"
#include "platform/EventLoop.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace channels;
using namespace nettest;
using namespace std::chrono_literals;

namespace {

constexpr auto Patience = std::chrono::milliseconds(LongWaitMs);

// What the channel told its owner, one line per event, in order.
struct Events {
    std::vector<std::string> lines;
    std::vector<std::pair<std::int32_t, Bytes>> received;

    // Every handler appends to lines, so the line count is what WaitForLines waits on; received
    // also keeps each packet's bytes with its id.
    void Listen(TMoxaQueueIDChanel& chanel) {
        chanel.OnChanelStateEvent = [this](ChanelState s) {
            lines.push_back("state " + std::to_string(s));
        };
        chanel.ConsoleFunction = [this](const std::string& t) { lines.push_back("console " + t); };
        chanel.OnRecvPacketEvent = [this](const std::uint8_t* data, std::uint16_t length,
                                          std::int32_t id) {
            received.emplace_back(id, Bytes(data, data + length));
            lines.push_back("recv " + std::to_string(id));
        };
        chanel.OnLostPacketEvent = [this](std::int32_t id) {
            lines.push_back("lost " + std::to_string(id));
        };
    }
};

struct RecordingLamp : LampControl {
    void SetColor(LampColor color) override { colors.push_back(color); }
    std::vector<LampColor> colors;
};

class MoxaChanel : public testing::Test {
protected:
    platform::EventLoop loop;
    Events events;

    std::unique_ptr<TMoxaQueueIDChanel> MakeChanel() {
        auto chanel = std::make_unique<TMoxaQueueIDChanel>(loop);
        events.Listen(*chanel);
        return chanel;
    }
    // Runs the loop until count lines are recorded or Patience passes; false means the time ran
    // out.
    bool WaitForLines(std::size_t count) {
        return loop.RunUntil([&] { return events.lines.size() >= count; }, Patience);
    }
};

TEST_F(MoxaChanel, OpensTransfersAndClosesThroughTheWorker) {
    FakeAdapter adapter(1, FakeAdapter::Agree,
                        [](const Bytes& request) { return Concat(TextBytes("re:"), request); });
    auto chanel = MakeChanel();
    RecordingLamp rx, tx;
    chanel->RxControl = &rx;
    chanel->TxControl = &tx;

    // A send before any open is refused.
    EXPECT_FALSE(chanel->SendPacket(TextBytes("early").data(), 5, 1, false)) << "not connected";
    // Open only starts the connection: the state is csConnecting at once and becomes csConnected
    // later, through the loop.
    ASSERT_EQ(chanel->Open(OpenRequest(adapter, 1)), channels::OpenResult::Started);
    EXPECT_EQ(chanel->GetState(), csConnecting);
    EXPECT_EQ(chanel->Open(OpenRequest(adapter, 1)), channels::OpenResult::NotDisconnected)
        << "only from csDisconnected";
    EXPECT_EQ(chanel->LastOpenError(), channels::text::ChanelNotDisconnected);
    // The two lines are "state 1" and "state 2" from the expected sequence below.
    ASSERT_TRUE(WaitForLines(2));
    ASSERT_EQ(chanel->GetState(), csConnected);

    EXPECT_TRUE(chanel->SendPacket(TextBytes("one").data(), 3, 7, false));
    EXPECT_TRUE(chanel->SendPacket(TextBytes("two").data(), 3, 8, true));
    ASSERT_TRUE(WaitForLines(4));
    chanel->Disconnect();
    ASSERT_TRUE(WaitForLines(5));
    // Waits until the receive lamp has last been set green; its first color is checked as yellow
    // below.
    ASSERT_TRUE(
        loop.RunUntil([&] { return !rx.colors.empty() && rx.colors.back() == clGreen; }, Patience));

    EXPECT_EQ(events.lines,
              (std::vector<std::string>{"state 1", "state 2", "recv 7", "recv 8", "state 0"}));
    ASSERT_EQ(events.received.size(), 2u);
    EXPECT_EQ(events.received[0].second, TextBytes("re:one"));
    EXPECT_EQ(events.received[1].second, TextBytes("re:two"));
    EXPECT_EQ(tx.colors.front(), clYellow);
    EXPECT_EQ(rx.colors.front(), clYellow);
    adapter.Stop();
    // The open sends the speed and the lines command once each; the two transfers add no commands.
    EXPECT_EQ(adapter.Commands().size(), 2u) << "speed and lines, once";
}

TEST_F(MoxaChanel, FailedOpenReportsItsTextAndDisconnects) {
    struct Case {
        const char* name;
        FakeAdapter::Responder commandReply;
        int portNumber;
        const char* text;
    };
    // Each failure happens inside the worker and shows as a console line with the text the action
    // throws, between the connecting and disconnected states.
    const Case cases[] = {
        {"port 0", FakeAdapter::Agree, 0, "Нет порта или порт не открыт"},
        {"port 17", FakeAdapter::Agree, 17, "Нет порта или порт не открыт"},
        {"wrong baud-rate answer",
         [](const Bytes&) {
             return MakeBytes({0x17, 'N', 'O'});
         },
         1, "Нет порта или порт не открыт"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Events is reset in place, so each case sees only its own lines.
        events = Events{};
        FakeAdapter adapter(1, c.commandReply);
        auto chanel = MakeChanel();
        MoxaRequest fields = OpenRequest(adapter, 1);
        fields.PortNumber = static_cast<std::uint8_t>(c.portNumber);
        ASSERT_EQ(chanel->Open(fields), channels::OpenResult::Started);
        ASSERT_TRUE(WaitForLines(3));
        EXPECT_EQ(events.lines, (std::vector<std::string>{
                                    "state 1", std::string("console ") + c.text, "state 0"}));
    }
}

TEST_F(MoxaChanel, UnansweredTransfersAreLost) {
    FakeAdapter adapter(1, FakeAdapter::Agree, [](const Bytes&) { return Bytes{}; });
    auto chanel = MakeChanel();
    // A 200 ms reply timeout; both packets go unanswered, yet the console text appears once,
    // before the two losses.
    ASSERT_EQ(chanel->Open(OpenRequest(adapter, 1, 200)), channels::OpenResult::Started);
    ASSERT_TRUE(WaitForLines(2));
    ASSERT_EQ(chanel->GetState(), csConnected);
    chanel->SendPacket(TextBytes("?").data(), 1, 3, false);
    chanel->SendPacket(TextBytes("?").data(), 1, 4, true);
    ASSERT_TRUE(WaitForLines(5));
    EXPECT_EQ(events.lines, (std::vector<std::string>{"state 1", "state 2", "console Нет ответа",
                                                      "lost 3", "lost 4"}));
    EXPECT_EQ(chanel->GetState(), csConnected) << "a silent device keeps the connection";
}

TEST_F(MoxaChanel, DestroyingTheChanelCutsAWaitingTransferShort) {
    FakeAdapter adapter(1, FakeAdapter::Agree, [](const Bytes&) { return Bytes{}; });
    auto chanel = MakeChanel();
    // A reply wait far longer than any test: only the cancellation ends it.
    ASSERT_EQ(chanel->Open(OpenRequest(adapter, 1, 600000)), channels::OpenResult::Started);
    ASSERT_TRUE(WaitForLines(2));
    ASSERT_EQ(chanel->GetState(), csConnected);
    chanel->SendPacket(TextBytes("?").data(), 1, 5, false);
    // Gives the transfer 50 ms to start before the channel is destroyed.
    loop.RunFor(50ms);
    // Destroys the channel while the 600000 ms wait is running; the test finishing at all shows
    // the destructor does not sit out that wait.
    chanel.reset();
    loop.RunFor(50ms);
    EXPECT_EQ(events.lines, (std::vector<std::string>{"state 1", "state 2"}))
        << "nothing is reported while the channel goes away";
}

// Building the channel starts the socket library and destroying it stops it again; this fixture
// holds no library scope of its own.
TEST_F(MoxaChanel, TheAdapterKeepsTheSocketLibraryStartedWhileItLives) {
    ASSERT_FALSE(SocketLibraryStarted());
    {
        auto chanel = MakeChanel();
        EXPECT_TRUE(SocketLibraryStarted());
    }
    EXPECT_FALSE(SocketLibraryStarted());
}

} // namespace
