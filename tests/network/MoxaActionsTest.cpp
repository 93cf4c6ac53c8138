/*
 * Tests the open, transfer and close actions on a TMoxaPort against a FakeAdapter on loopback.
 * Each case checks the text a failed action throws as std::runtime_error, whether the port is left
 * open, and what reached the adapter: commands recorded on its command connection, and replies and
 * lamp calls on the data side. The fixture keeps the socket library started for its lifetime; one
 * test without the fixture checks the failure when it is not started.
 */
#include "channels/network/MoxaActions.h"

#include "channels/network/SocketLibrary.h"
#include "network/FakeAdapter.h"
#include "protocol/Crc16.h"
#include "protocol/ReplyFrame.h"

#include <gtest/gtest.h>
#include <string>

using namespace channels;
using namespace nettest;

namespace {

// The text the action failed with, or "" when it succeeded.
template <typename Action>
std::string FailureOf(Action action) {
    // Only std::runtime_error is caught; any other exception escapes to gtest and fails the test.
    try {
        action();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

// The library scope is declared before the port, so it is built first and destroyed after the
// port.
class MoxaActionsTest : public testing::Test {
protected:
    SocketLibraryScope library;
    TMoxaPort port;
};

TEST_F(MoxaActionsTest, OpenSetsSpeedAndLines) {
    // Port number 2 makes the adapter derive its bases for a port other than 1.
    FakeAdapter adapter(2);
    MoxaRequest params = OpenRequest(adapter, 2);
    params.BaudRate = 38400;
    EXPECT_EQ(FailureOf([&] { MoxaOpenAction(port, params); }), "");
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.BaudRate(), 38400u);
    EXPECT_EQ(port.Dtr(), 0);
    EXPECT_EQ(port.Rts(), 1);
    // Stop joins the server threads, so the recorded commands are complete before they are read.
    adapter.Stop();
    // 38400 is 0x9600, sent after command byte 0x17 and length 4 as four little-endian bytes 00 96
    // 00 00; the 0x12 command with length 2 carries DTR 0 then RTS 1 from OpenRequest.
    const std::vector<Bytes> expected = {MakeBytes({0x17, 0x04, 0x00, 0x96, 0x00, 0x00}),
                                         MakeBytes({0x12, 0x02, 0x00, 0x01})};
    EXPECT_EQ(adapter.Commands(), expected);
}

TEST_F(MoxaActionsTest, OpenFailuresCarryTheirTextAndLeaveThePortClosed) {
    struct Case {
        const char* name;
        FakeAdapter::Responder commandReply;
        int portNumber;
        int timeout;
        const char* text;
        std::size_t commandsSeen;
    };
    // commandsSeen counts commands that reached the adapter: none for port numbers 0 and 17, which
    // are refused before any command; one when the speed reply is wrong; two when only the lines
    // reply is short. The silent adapter holds its connection open, so that case ends on its 300
    // ms timeout.
    const Case cases[] = {
        {"port 0", FakeAdapter::Agree, 0, LongWaitMs, "Нет порта или порт не открыт", 0},
        {"port 17", FakeAdapter::Agree, 17, LongWaitMs, "Нет порта или порт не открыт", 0},
        {"wrong baud-rate answer",
         [](const Bytes&) {
             return MakeBytes({0x17, 'E', 'R'});
         },
         1, LongWaitMs, "Нет порта или порт не открыт", 1},
        {"lines refused",
         [](const Bytes& c) { return c[0] == 0x12 ? MakeBytes({0x12}) : FakeAdapter::Agree(c); }, 1,
         LongWaitMs, "Нет порта или порт не открыт", 2},
        {"silent adapter", [](const Bytes&) { return Bytes{}; }, 1, 300, "Истек таймаут", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh adapter per case, so the recorded commands belong to this case only.
        FakeAdapter adapter(1, c.commandReply);
        MoxaRequest params = OpenRequest(adapter, 1, c.timeout);
        params.PortNumber = static_cast<std::uint8_t>(c.portNumber);
        EXPECT_EQ(FailureOf([&] { MoxaOpenAction(port, params); }), c.text);
        EXPECT_FALSE(port.IsOpen());
        adapter.Stop();
        EXPECT_EQ(adapter.Commands().size(), c.commandsSeen);
    }
}

// An adapter that cannot be reached is told with why, so the user knows
// whether to check the address, the adapter's TCP port or the network.
TEST_F(MoxaActionsTest, AnAdapterThatCannotBeReachedIsToldWithTheReason) {
    // A port nobody listens on: taken from a bound socket that never listens.
    TSyncSocket unused(LongWaitMs, 0, nullptr);
    ASSERT_TRUE(unused.Create(0, "127.0.0.1", SOCK_STREAM, 0));
    struct Case {
        const char* host;
        const char* text;
    };
    // The IPv6 loopback gets its own text, distinct from a refused IPv4 connection.
    const Case cases[] = {
        {"127.0.0.1", "Ошибка соединения с адаптером: соединение отклонено (на этом порту TCP "
                      "никто не ждёт)"},
        {"::1", "Ошибка соединения с адаптером: адаптер подключается только по IPv4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        MoxaRequest params;
        params.SetAdapterHost(c.host);
        params.PortNumber = 1;
        // Both bases point at the held port; for port number 1 the connection goes to the base
        // itself.
        params.DataPortBase = unused.LocalPort();
        params.CommandPortBase = unused.LocalPort();
        params.ReadTotalTimeout = static_cast<std::uint32_t>(LongWaitMs);
        EXPECT_EQ(FailureOf([&] { MoxaOpenAction(port, params); }), c.text);
        EXPECT_FALSE(port.IsOpen());
    }
}

TEST_F(MoxaActionsTest, HostByNameAndAnOverlongHost) {
    FakeAdapter adapter(1);
    MoxaRequest params = OpenRequest(adapter, 1);
    params.SetAdapterHost("localhost");
    EXPECT_EQ(FailureOf([&] { MoxaOpenAction(port, params); }), "");
    EXPECT_TRUE(port.IsOpen());

    // One character over MaxHostLength sets HostTooLong and leaves the host empty; the open then
    // fails as a bad parameter and the port ends closed, though the previous open had succeeded.
    params.SetAdapterHost(std::string(MoxaRequest::MaxHostLength + 1, 'a'));
    EXPECT_EQ(params.HostTooLong, 1);
    EXPECT_EQ(params.GetAdapterHost(), "") << "never cut to a shorter, other name";
    EXPECT_EQ(FailureOf([&] { MoxaOpenAction(port, params); }), "Неправильный параметр");
    EXPECT_FALSE(port.IsOpen());
}

// No SocketLibraryScope here, so both actions fail on the library check; the transfer fails that
// way even on a closed port, which would otherwise give the no-port text, so the library is
// checked first.
TEST(MoxaActionsWithoutLibrary, OpenAndTransferReportTheMissingStart) {
    ASSERT_FALSE(SocketLibraryStarted());
    FakeAdapter adapter(1);
    TMoxaPort port;
    EXPECT_EQ(FailureOf([&] { MoxaOpenAction(port, OpenRequest(adapter, 1)); }),
              "Ошибка инициализации SOCKET");
    ChanelCommonStruct request;
    request.TxLength = 1;
    EXPECT_EQ(FailureOf([&] { MoxaTransferAction(port, request, {}); }),
              "Ошибка инициализации SOCKET");
}

// Transfer copies tx into the request and records every lamp the action reports, in order; Reply
// reads back the first RxLength bytes of RxData.
class MoxaTransfer : public MoxaActionsTest {
protected:
    std::vector<std::uintptr_t> lamps;
    ChanelCommonStruct request;

    void OpenOn(FakeAdapter& adapter, int timeout = LongWaitMs) {
        MoxaOpenAction(port, OpenRequest(adapter, 1, timeout));
    }
    std::string Transfer(const Bytes& tx) {
        std::copy(tx.begin(), tx.end(), request.TxData);
        request.TxLength = static_cast<std::uint16_t>(tx.size());
        return FailureOf([&] {
            MoxaTransferAction(port, request, [&](std::uintptr_t lamp) { lamps.push_back(lamp); });
        });
    }
    Bytes Reply() const { return Bytes(request.RxData, request.RxData + request.RxLength); }
};

TEST_F(MoxaTransfer, ReplyComesBackWithBothLamps) {
    FakeAdapter adapter(1, FakeAdapter::Agree,
                        [](const Bytes& request) { return Concat(request, TextBytes("!")); });
    OpenOn(adapter);
    EXPECT_EQ(Transfer(MakeBytes({1, 3, 0, 0, 0, 2, 0xC4, 0x0B})), "");
    EXPECT_EQ(Reply(), MakeBytes({1, 3, 0, 0, 0, 2, 0xC4, 0x0B, '!'}));
    // Transmit then receive, once each, for a reply that arrives.
    EXPECT_EQ(lamps, (std::vector<std::uintptr_t>{LampTransmit, LampReceive}));
}

// The 300 ms timeout ends the wait for the silent device quickly; only the transmit lamp is
// reported because nothing was received.
TEST_F(MoxaTransfer, SilentDeviceIsNoAnswer) {
    FakeAdapter adapter(1, FakeAdapter::Agree, [](const Bytes&) { return Bytes{}; });
    OpenOn(adapter, 300);
    EXPECT_EQ(Transfer(TextBytes("?")), "Нет ответа");
    EXPECT_EQ(lamps, std::vector<std::uintptr_t>{LampTransmit});
}

TEST_F(MoxaTransfer, DeviceHangingUpInsteadOfAnsweringIsAReadError) {
    FakeAdapter adapter(1, FakeAdapter::Agree,
                        [](const Bytes&) -> std::optional<Bytes> { return std::nullopt; });
    OpenOn(adapter);
    EXPECT_EQ(Transfer(TextBytes("?")), "Ошибка при чтении");
    EXPECT_EQ(lamps, std::vector<std::uintptr_t>{LampTransmit});
    // The next transfer finds the connection gone before it writes.
    EXPECT_EQ(Transfer(TextBytes("?")), "Нет связи с адаптером");
}

TEST_F(MoxaTransfer, ClosedPortRefusesTheTransfer) {
    EXPECT_EQ(Transfer(TextBytes("?")), "Нет порта или порт не открыт");
}

// The fast exchange ends a reply once it is a whole frame with a good CRC
// (and the gap between frames has passed): bytes that come later are not
// part of it. Without it, or when the frame is not whole, the reply runs on
// until the line falls silent, as it always did.
TEST_F(MoxaTransfer, FastExchangeEndsAWholeFrameWithoutWaitingForTheSilence) {
    // Crc16Append overwrites the two trailing zero bytes with the CRC of the first five; flipping
    // byte 3 keeps the length but breaks the CRC.
    const Bytes frame = MakeBytes({1, 3, 2, 0x12, 0x34, 0, 0});
    Bytes whole = frame;
    Crc16Append(whole.data(), whole.size() - 2);
    Bytes damaged = whole;
    damaged[3] ^= 0xFF;
    const Bytes runOn = MakeBytes({0x55, 0xAA});
    struct Case {
        const char* name;
        bool fast;
        const Bytes& reply;
        bool joined; // the late bytes end up in the reply
    };
    const Case cases[] = {
        {"fast, whole frame", true, whole, false},
        {"fast, damaged frame", true, damaged, true},
        {"default, whole frame", false, whole, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAdapter adapter(1, FakeAdapter::Agree, [&](const Bytes&) { return c.reply; });
        // The late bytes come well inside the silence that ends a reply.
        adapter.SendAfterEachReply(runOn, 300);
        MoxaRequest params = OpenRequest(adapter, 1);
        // With a 5000 ms interval, a default read would still be open when the run-on arrives at
        // 300 ms, so the run-on stays out of the reply only when the fast exchange ends it.
        params.ReadIntervalTimeout = 5000;
        MoxaOpenAction(port, params);
        Bytes ask = MakeBytes({1, 3, 0, 0, 0, 1, 0, 0});
        Crc16Append(ask.data(), ask.size() - 2);
        std::copy(ask.begin(), ask.end(), request.TxData);
        request.TxLength = static_cast<std::uint16_t>(ask.size());
        EXPECT_EQ(FailureOf([&] {
                      // ModbusFrameGap(19200) matches the 19200 bit/s that OpenRequest sets;
                      // nullopt selects the default exchange.
                      MoxaTransferAction(port, request, {},
                                         c.fast ? std::optional(ModbusFrameGap(19200))
                                                : std::nullopt);
                  }),
                  "");
        EXPECT_EQ(Reply(), c.joined ? Concat(c.reply, runOn) : c.reply);
        // Closing the port and stopping the adapter each round, with a new adapter per case, keeps
        // one case's connections from reaching the next.
        MoxaCloseAction(port);
        adapter.Stop();
    }
}

TEST_F(MoxaTransfer, OversizedReplyIsCutAtTheBuffer) {
    FakeAdapter adapter(1, FakeAdapter::Agree, [](const Bytes&) { return Bytes(3000, 0x5A); });
    OpenOn(adapter);
    EXPECT_EQ(Transfer(TextBytes("?")), "");
    // 3000 bytes from the device leave RxLength at 512, and the transfer still succeeds.
    EXPECT_EQ(request.RxLength, 512);
}

} // namespace
