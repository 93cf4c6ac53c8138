/*
 * Tests the serial channel end to end against a pseudo-terminal device whose responder scripts
 * each reply, with everything driven from the test thread through one event loop. Make builds the
 * device and an AdoptingChanel and subscribes an EventLog. The channel is then opened through
 * Connect, Open, Attach or OpenByIndex. Until runs the loop until the log has collected the
 * states, received frames, lost ids or console texts the test waits for. The checks compare those
 * events with what reached the wire, read through device->Requests(), and with how many
 * descriptors are open on the device's slave side.
 */
#include "channels/core/ChanelTexts.h"
#include "channels/serial/TComPortQueueIDChanel.h"
#include "platform/EventLoop.h"
#include "platform/OsError.h"
#include "support/ChanelEventLog.h"
#include "support/PtyDevice.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace channels::testing {
namespace {

namespace fs = std::filesystem;

// Builds a frame from text one byte per character, so Of("AB") is a two-byte frame the responders
// and the log compare directly.
Bytes Of(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// A serial channel that adopts a descriptor, as the modem channel does once
// a call is connected, and drops the connection on a line event.
class AdoptingChanel final : public TComPortQueueIDChanel {
public:
    using TComPortQueueIDChanel::TComPortQueueIDChanel;
    // Shutdown is called in the most derived destructor, so it runs while the AdoptingChanel part
    // of the object, including its OnLineEvent override and counter, still exists.
    ~AdoptingChanel() override { Shutdown(); }

    // The descriptor goes in as CommHandle with only the two read time-outs set. The state is set
    // to csConnecting before the request is queued, so a failure is logged as csConnecting then
    // csDisconnected. The adoption test shows the channel leaves the descriptor open when it is
    // destroyed.
    void Attach(int fd, std::uint32_t total, std::uint32_t interval) {
        PortRequest fields;
        fields.CommHandle = fd;
        fields.ReadTotalTimeout = total;
        fields.ReadIntervalTimeout = interval;
        SetChanelState(csConnecting);
        QueuePortRequest(rkAttach, fields);
    }
    // The number is resolved through the channel's port list. In OpenByIndexUsesThePortList, with
    // one listed port, 1 connects while 0 and 2 fail.
    void OpenByIndex(std::uint8_t number) {
        PortRequest fields;
        fields.PortNumber = number;
        fields.BaudRate = 19200;
        fields.ReadTotalTimeout = 1000;
        fields.ReadIntervalTimeout = 20;
        SetChanelState(csConnecting);
        QueuePortRequest(rkOpenByIndex, fields);
    }
    // Each line event is counted and then closes the channel, which is how a hang-up on an adopted
    // line ends in csDisconnected.
    void OnLineEvent() override {
        ++LineEvents;
        Disconnect();
    }
    int LineEvents = 0;
};

// Each test calls Make (and usually Connect) itself, so a test can choose the responder or replace
// the channel before anything is opened.
class SerialChanel : public ::testing::Test {
protected:
    // With no responder the device echoes each request. The log listens before any request is
    // queued, so its States always begin with csConnecting.
    void Make(PtyDevice::Responder responder = nullptr) {
        device = responder ? std::make_unique<PtyDevice>(std::move(responder))
                           : std::make_unique<PtyDevice>();
        chanel = std::make_unique<AdoptingChanel>(loop);
        log.Listen(*chanel);
    }
    // Opens the device's port as the tasks do (19200, 1000 ms, 20 ms, DTR
    // off, RTS on), or with the read time-out given.
    void Connect(std::uint32_t readTotal = 1000, bool fixed = false) {
        channels::SerialOpenOptions line;
        line.ReadTotalTimeout = readTotal;
        line.FixedTimeouts = fixed;
        // Open only queues the work and returns Started at once; the connected state arrives later
        // on the loop, which is why the next step waits for it.
        ASSERT_EQ(chanel->Open(device->SlavePath(), line), channels::OpenResult::Started);
        ASSERT_TRUE(Until([&] { return chanel->GetState() == csConnected; }));
    }
    // Events from the worker reach the log only while the loop runs here. The result is false if
    // Patience runs out first, which the ASSERTs turn into a failure rather than a hang.
    bool Until(const std::function<bool()>& done) { return loop.RunUntil(done, Patience); }
    // SendPacket returns false when the channel refuses the frame, such as before it is connected.
    // It returns true for a frame dropped because five transfers are pending.
    bool Send(const Bytes& frame, std::int32_t id) {
        return chanel->SendPacket(frame.data(), static_cast<int>(frame.size()), id, false);
    }

    platform::EventLoop loop;
    std::unique_ptr<PtyDevice> device;
    std::unique_ptr<AdoptingChanel> chanel;
    EventLog log;
};

// Fixed frames, compared byte for byte against what the device saw and what the log received.
const Bytes Request = {0x01, 0x03, 0x00, 0x00, 0x00, 0x02, 0xC4, 0x0B};
const Bytes Reply = {0x01, 0x03, 0x04, 0x00, 0x2A, 0x00, 0x07, 0x1B, 0xF5};

// Every request is answered with Reply at once.
std::vector<ReplyPiece> Answer(const Bytes&) {
    return {{0ms, Reply}};
}
// No pieces: the device never answers, so each read ends only by its time-out or a hang-up.
std::vector<ReplyPiece> Silence(const Bytes&) {
    return {};
}

TEST_F(SerialChanel, TransferPutsTheFrameOnTheWireAndRaisesTheReply) {
    Make(Answer);
    Connect();
    ASSERT_TRUE(Send(Request, 3));
    // Received pairs the id given to SendPacket with the reply bytes, and the empty queue
    // afterwards shows the transfer was removed once done.
    ASSERT_TRUE(Until([&] { return !log.Received.empty(); }));
    EXPECT_EQ(device->Requests(), std::vector<Bytes>{Request});
    EXPECT_EQ(log.Received[0].first, 3);
    EXPECT_EQ(log.Received[0].second, Reply);
    EXPECT_EQ(log.States, (std::vector<ChanelState>{csConnecting, csConnected}));
    EXPECT_TRUE(log.Console.empty());
    EXPECT_EQ(chanel->GetQueueCount(), 0);
}

TEST_F(SerialChanel, SilentDeviceGivesNoAnswerAndTheLostEventAfterTheReadTimeOut) {
    Make(Silence);
    Connect();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Send(Request, 7));
    // A silent device yields one Lost id and one console text, and no Received entry.
    ASSERT_TRUE(Until([&] { return !log.Lost.empty(); }));
    // A lower bound only: the channel must not give up before its 1000 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 990ms);
    EXPECT_EQ(log.Lost, std::vector<std::int32_t>{7});
    EXPECT_EQ(log.Console, std::vector<std::string>{"Прибор не отвечает"});
    EXPECT_EQ(device->Requests(), std::vector<Bytes>{Request}) << "one write per transfer";
    EXPECT_TRUE(log.Received.empty());
}

// The first request is answered with "AB" and then "CD" 300 ms later. Connect sets a 20 ms gap
// between bytes, so the read ends after "AB". The second request is answered with "EF" only, so a
// received "EF" without "CD" shows the leftover was purged.
TEST_F(SerialChanel, ReplyInTwoPiecesEndsAtTheGapAndThePurgeDropsTheRest) {
    Make([calls = 0](const Bytes&) mutable {
        return ++calls == 1 ? std::vector<ReplyPiece>{{0ms, Of("AB")}, {300ms, Of("CD")}}
                            : std::vector<ReplyPiece>{{0ms, Of("EF")}};
    });
    Connect();
    ASSERT_TRUE(Send(Request, 1));
    ASSERT_TRUE(Until([&] { return log.Received.size() == 1; }));
    EXPECT_EQ(log.Received[0].second, Of("AB"));
    // Waiting until "CD" has been written ensures it has reached the driver before the next send,
    // so its absence from the second reply cannot be down to timing.
    ASSERT_TRUE(device->WaitForRepliesWritten()); // "CD" now waits in the driver
    ASSERT_TRUE(Send(Request, 2));
    ASSERT_TRUE(Until([&] { return log.Received.size() == 2; }));
    EXPECT_EQ(log.Received[1].second, Of("EF"));
}

// The 40 ms gap is shorter than the fixed time-out between bytes, so both pieces arrive as one
// reply "ABCD".
TEST_F(SerialChanel, FixedTimeOutsBridgeAShortGap) {
    Make([](const Bytes&) { return std::vector<ReplyPiece>{{0ms, Of("AB")}, {40ms, Of("CD")}}; });
    Connect(1000, true); // 6000 ms in all, 100 ms between bytes
    ASSERT_TRUE(Send(Request, 1));
    ASSERT_TRUE(Until([&] { return log.Received.size() == 1; }));
    EXPECT_EQ(log.Received[0].second, Of("ABCD"));
}

// A frame is refused both before any open and while connecting. Afterwards the device saw no
// request, so refused frames are not held back and sent later.
TEST_F(SerialChanel, SendPacketBeforeConnectingReturnsFalse) {
    Make(Answer);
    EXPECT_FALSE(Send(Request, 1));
    ASSERT_EQ(chanel->Open(device->SlavePath()), channels::OpenResult::Started);
    EXPECT_FALSE(Send(Request, 1)) << "still connecting";
    EXPECT_EQ(chanel->GetQueueCount(), 1) << "only the open";
    ASSERT_TRUE(Until([&] { return chanel->GetState() == csConnected; }));
    loop.RunFor(50ms);
    EXPECT_TRUE(device->Requests().empty());
}

// The sixth SendPacket still returns true, but the queue stays at five, only ids 1 to 5 are
// received, and no Lost event or console text marks the dropped frame.
TEST_F(SerialChanel, WithFiveTransfersPendingTheSixthIsDroppedSilently) {
    Make(); // echoes
    Connect();
    for (int id = 1; id <= 5; ++id) {
        ASSERT_TRUE(Send(Request, id));
    }
    EXPECT_TRUE(Send(Request, 6));
    EXPECT_EQ(chanel->GetQueueCount(), 5);
    ASSERT_TRUE(Until([&] { return log.Received.size() == 5; }));
    loop.RunFor(100ms);
    std::vector<std::int32_t> ids;
    for (const auto& [id, bytes] : log.Received) {
        ids.push_back(id);
        EXPECT_EQ(bytes, Request);
    }
    EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(device->Requests().size(), 5u);
    EXPECT_TRUE(log.Console.empty());
    EXPECT_TRUE(log.Lost.empty());
}

// Five transfers and four pulses fill the queue to nine. The close is then refused with a "Queue
// overflow" exception instead of being queued, and the count is unchanged.
TEST_F(SerialChanel, ACloseWithNinePendingRaisesQueueOverflow) {
    Make(Silence);
    Connect();
    for (int id = 1; id <= 5; ++id) {
        ASSERT_TRUE(Send(Request, id));
    }
    for (int i = 0; i < 4; ++i) {
        chanel->PulseLine(false);
    }
    ASSERT_EQ(chanel->GetQueueCount(), 9);
    try {
        chanel->Disconnect();
        FAIL() << "the close was queued";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Queue overflow");
    }
    EXPECT_EQ(chanel->GetQueueCount(), 9);
    // A count of one is the device's own descriptor, as in the destroy test where an open channel
    // makes it two, so the channel's descriptor is closed even though no close was queued.
    chanel.reset(); // cuts the waits short; the queue could not take its close either
    EXPECT_EQ(device->SlaveDescriptorCount(), 1) << "the port was closed all the same";
}

// The second Disconnect adds no second csDisconnected, and the channel can be opened again
// afterwards.
TEST_F(SerialChanel, TwoClosesGiveOneDisconnectedEvent) {
    Make(Answer);
    Connect();
    chanel->Disconnect();
    chanel->Disconnect();
    ASSERT_TRUE(Until([&] { return chanel->GetState() == csDisconnected; }));
    loop.RunFor(50ms);
    EXPECT_EQ(log.States, (std::vector<ChanelState>{csConnecting, csConnected, csDisconnected}));
    EXPECT_EQ(device->SlaveDescriptorCount(), 1) << "the port is closed";
    EXPECT_EQ(chanel->Open(device->SlavePath()), channels::OpenResult::Started);
    ASSERT_TRUE(Until([&] { return chanel->GetState() == csConnected; })) << "and opens again";
}

// An open of a missing path still returns Started. The failure arrives later as a return to
// csDisconnected and one console text carrying the path and the reason.
TEST_F(SerialChanel, OpeningAMissingPortFailsWithTheReasonAndReturnsToDisconnected) {
    Make(Answer);
    EXPECT_EQ(chanel->Open("/dev/rx58-no-such-port"), channels::OpenResult::Started);
    EXPECT_EQ(chanel->GetState(), csConnecting);
    ASSERT_TRUE(Until([&] { return chanel->GetState() == csDisconnected; }));
    EXPECT_EQ(log.States, (std::vector<ChanelState>{csConnecting, csDisconnected}));
    EXPECT_EQ(log.Console, std::vector<std::string>{
                               "COM-порт не открыт: /dev/rx58-no-such-port: такого порта нет"});
}

// An unsupported baud rate fails after the port is opened. The console text is that of
// os_error(EINVAL), and the descriptor count shows the port was closed again.
TEST_F(SerialChanel, SetUpFailureReachesTheConsoleAsAnOsError) {
    Make(Answer);
    EXPECT_EQ(chanel->Open(device->SlavePath(), {.BaudRate = 12345}),
              channels::OpenResult::Started);
    ASSERT_TRUE(Until([&] { return log.States.size() == 2; }));
    EXPECT_EQ(log.States.back(), csDisconnected);
    EXPECT_EQ(log.Console, std::vector<std::string>{os_error(EINVAL).what()});
    EXPECT_EQ(device->SlaveDescriptorCount(), 1) << "the half-opened port was closed";
}

// A refused Open sets LastOpenError without writing to the console and without queuing anything,
// as the unchanged queue count shows.
TEST_F(SerialChanel, OpenWhileConnectingOrConnectedIsRefusedWithItsText) {
    Make(Answer);
    ASSERT_EQ(chanel->Open(device->SlavePath()), channels::OpenResult::Started);
    EXPECT_EQ(chanel->LastOpenError(), "");
    EXPECT_EQ(chanel->Open(device->SlavePath()), channels::OpenResult::NotDisconnected);
    EXPECT_EQ(chanel->LastOpenError(), channels::text::ChanelNotDisconnected);
    EXPECT_TRUE(log.Console.empty()) << "a refusal of the caller is not a line fault";
    EXPECT_EQ(chanel->GetQueueCount(), 1);
    ASSERT_TRUE(Until([&] { return chanel->GetState() == csConnected; }));
    EXPECT_EQ(chanel->Open(device->SlavePath()), channels::OpenResult::NotDisconnected);
    EXPECT_EQ(chanel->GetQueueCount(), 0);
}

// A 305-character name is not shortened to fit. Open still returns Started, and the refusal
// arrives as a console text.
TEST_F(SerialChanel, TooLongANameIsRefusedNotCut) {
    Make(Answer);
    const std::string name = "/dev/" + std::string(300, 'x');
    ASSERT_EQ(chanel->Open(name), channels::OpenResult::Started);
    ASSERT_TRUE(Until([&] { return chanel->GetState() == csDisconnected; }));
    EXPECT_EQ(log.Console,
              std::vector<std::string>{"COM-порт не открыт: слишком длинное имя порта"});
}

// The first reset removes the channel Make created, so the baseline counts the device's thread and
// no channel thread. The new channel then starts a read that would last a minute. Destroying it
// while that read is blocked must return, bring the thread count back to the baseline and perform
// the queued close.
TEST_F(SerialChanel, DestroyingMidTransferWaitsForTheReadRaisesNothingAndLeavesNoThread) {
    Make(Silence);
    chanel.reset();
    const int threads = ThreadBaseline(); // the device's thread, and nothing of a channel
    chanel = std::make_unique<AdoptingChanel>(loop);
    log.Listen(*chanel);
    Connect(60000); // a read that would last a minute
    log = {};
    ASSERT_TRUE(Send(Request, 1));
    // Two descriptors while reading means one is the device's and one is the channel's.
    ASSERT_TRUE(device->WaitForRequests(1)); // the worker is reading now
    EXPECT_EQ(device->SlaveDescriptorCount(), 2);
    chanel.reset();
    EXPECT_EQ(SettledThreadCount(threads), threads);
    EXPECT_EQ(device->SlaveDescriptorCount(), 1) << "the queued close was performed";
    loop.RunFor(100ms);
    EXPECT_TRUE(log.Lines.empty());
}

// Each transfer on a vanished device is lost at once with PortLost while the state stays
// csConnected. The channel works again only after a Disconnect and an Open on a replacement
// device.
TEST_F(SerialChanel, VanishedDeviceFailsTheTransferAtOnceAndEveryNextOneUntilReopened) {
    Make(Silence);
    Connect(0); // no read time-out: only the hang-up can end the read
    device->Vanish(true);
    ASSERT_TRUE(Send(Request, 1));
    ASSERT_TRUE(Until([&] { return log.Lost.size() == 1; }));
    ASSERT_TRUE(Send(Request, 2));
    ASSERT_TRUE(Until([&] { return log.Lost.size() == 2; }));
    EXPECT_EQ(log.Lost, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(log.Console, (std::vector<std::string>{text::PortLost, text::PortLost}));
    EXPECT_EQ(chanel->GetState(), csConnected);

    chanel->Disconnect();
    ASSERT_TRUE(Until([&] { return chanel->GetState() == csDisconnected; }));
    PtyDevice replacement([](const Bytes&) { return std::vector<ReplyPiece>{{0ms, Reply}}; });
    ASSERT_EQ(chanel->Open(replacement.SlavePath()), channels::OpenResult::Started);
    ASSERT_TRUE(Until([&] { return chanel->GetState() == csConnected; }));
    ASSERT_TRUE(Send(Request, 3));
    ASSERT_TRUE(Until([&] { return log.Received.size() == 1; }));
    EXPECT_EQ(log.Received[0].second, Reply);
}

// A device that vanishes between transfers fails the next transfer with the same PortLost text.
TEST_F(SerialChanel, DeviceVanishedWhileIdleFailsTheNextTransfer) {
    Make(Answer);
    Connect();
    device->Vanish();
    ASSERT_TRUE(Send(Request, 4));
    ASSERT_TRUE(Until([&] { return log.Lost.size() == 1; }));
    EXPECT_EQ(log.Console, std::vector<std::string>{text::PortLost});
}

// The test opens the slave itself and hands the descriptor to Attach, so the channel carries
// frames without opening the port.
TEST_F(SerialChanel, AdoptedLineCarriesFramesAndItsHangUpIsALineEvent) {
    Make(Answer);
    const int fd = ::open(device->SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    chanel->Attach(fd, 3000, 50);
    ASSERT_TRUE(Until([&] { return chanel->GetState() == csConnected; }));
    ASSERT_TRUE(Send(Request, 1));
    ASSERT_TRUE(Until([&] { return log.Received.size() == 1; }));
    EXPECT_EQ(log.Received[0].second, Reply);
    EXPECT_EQ(chanel->LineEvents, 0);

    // The hang-up reaches OnLineEvent exactly once, and its Disconnect is what brings the state to
    // csDisconnected.
    device->Vanish(); // the carrier is gone
    ASSERT_TRUE(Until([&] { return chanel->GetState() == csDisconnected; }));
    EXPECT_EQ(chanel->LineEvents, 1);
    chanel.reset();
    // F_GETFD succeeding after the channel is destroyed shows the adopted descriptor is still
    // open; the test then closes it itself.
    EXPECT_NE(::fcntl(fd, F_GETFD), -1) << "the adopted descriptor belongs to its owner";
    ::close(fd);
}

// Both -1 and a regular file fail as csConnecting then csDisconnected, each with its own console
// text. The temporary file is unlinked at once and lives on only through its descriptor.
TEST_F(SerialChanel, AdoptingWhatIsNoPortFails) {
    Make(Answer);
    chanel->Attach(-1, 3000, 50);
    ASSERT_TRUE(Until([&] { return log.States.size() == 2; }));
    char name[] = "/tmp/rx58-attach-XXXXXX";
    const int file = ::mkstemp(name);
    ASSERT_GE(file, 0);
    ::unlink(name);
    chanel->Attach(file, 3000, 50);
    ASSERT_TRUE(Until([&] { return log.States.size() == 4; }));
    EXPECT_EQ(log.States, (std::vector<ChanelState>{csConnecting, csDisconnected, csConnecting,
                                                    csDisconnected}));
    EXPECT_EQ(log.Console,
              (std::vector<std::string>{"COM-порт не открыт", "Неверный дескриптор порта"}));
    ::close(file);
}

// A fake tree under a temporary folder named with the process id holds a ttyUSB0 entry with a
// device/driver folder and a dev link to the pty slave. ComList built from these two roots lists
// one port, and the channel is made with that list.
TEST_F(SerialChanel, OpenByIndexUsesThePortList) {
    Make(Answer);
    const fs::path root = fs::temp_directory_path() / ("rx58-index-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "sys" / "class" / "tty" / "ttyUSB0" / "device" / "driver");
    fs::create_directories(root / "dev");
    fs::create_symlink(device->SlavePath(), root / "dev" / "ttyUSB0");
    const comprt::ComList ports({root / "sys", root / "dev"});
    ASSERT_EQ(ports.Count(), 1);

    chanel = std::make_unique<AdoptingChanel>(loop, ports);
    log.Listen(*chanel);
    chanel->OpenByIndex(1);
    ASSERT_TRUE(Until([&] { return chanel->GetState() == csConnected; }));
    ASSERT_TRUE(Send(Request, 1));
    ASSERT_TRUE(Until([&] { return log.Received.size() == 1; }));

    // Index 0 first closes the connected port, as the descriptor count of one shows, and then
    // fails.
    chanel->OpenByIndex(0); // closes the port and fails
    ASSERT_TRUE(Until([&] { return chanel->GetState() == csDisconnected; }));
    EXPECT_EQ(device->SlaveDescriptorCount(), 1);
    chanel->OpenByIndex(2);
    ASSERT_TRUE(Until([&] { return log.Console.size() == 2; }));
    EXPECT_EQ(log.Console,
              (std::vector<std::string>{"COM-порт не открыт",
                                        "COM-порт не открыт: в списке нет порта номер 2"}));
    chanel.reset();
    fs::remove_all(root);
}

// The log is emptied and subscribed again so the connect events drop out. The pulse then puts the
// single byte 0xFF on the wire, and no event of any kind is raised.
TEST_F(SerialChanel, PulseLineSendsTheByteAndRaisesNoEvent) {
    Make(Silence);
    Connect();
    log = {};
    log.Listen(*chanel);
    chanel->PulseLine(true);
    ASSERT_TRUE(Until([&] { return chanel->GetQueueCount() == 0; }));
    EXPECT_EQ(device->Requests(), std::vector<Bytes>{Bytes{0xFF}});
    EXPECT_TRUE(log.Lines.empty());
}

// Another transport's kinds (here the network adapter's open) reach a
// serial channel's worker, which performs none of them.
TEST_F(SerialChanel, NetworkAdapterKindsFailWithAClearText) {
    Make(Answer);
    Connect();
    chanel->Disconnect();
    ASSERT_TRUE(Until([&] { return chanel->GetState() == csDisconnected; }));
    // The probe queues FirstTransportKind with empty fields. The serial worker performs no such
    // kind, so the open ends in csDisconnected with a console text naming the request.
    struct MoxaProbe : TComPortQueueIDChanel {
        using TComPortQueueIDChanel::TComPortQueueIDChanel;
        ~MoxaProbe() override { Shutdown(); }
        void OpenAdapter() {
            SetChanelState(csConnecting);
            QueuePortRequest(FirstTransportKind, {});
        }
    } probe(loop);
    EventLog probeLog;
    probeLog.Listen(probe);
    probe.OpenAdapter();
    ASSERT_TRUE(Until([&] { return probe.GetState() == csDisconnected; }));
    EXPECT_EQ(probeLog.Console,
              std::vector<std::string>{"Запрос 7 не поддерживается этим каналом"});
}

// MainQueueScope installs the loop as the main queue, so a channel built without naming a queue
// posts its events to the same loop that Until runs.
TEST_F(SerialChanel, MadeOnTheMainQueueWithoutNamingIt) {
    platform::MainQueueScope install(loop);
    PtyDevice answering([](const Bytes&) { return std::vector<ReplyPiece>{{0ms, Reply}}; });
    TComPortQueueIDChanel plain;
    EventLog plainLog;
    plainLog.Listen(plain);
    ASSERT_EQ(plain.Open(answering.SlavePath()), channels::OpenResult::Started);
    ASSERT_TRUE(Until([&] { return plain.GetState() == csConnected; }));
    ASSERT_TRUE(plain.SendPacket(Request.data(), static_cast<int>(Request.size()), 5, false));
    ASSERT_TRUE(Until([&] { return plainLog.Received.size() == 1; }));
    EXPECT_EQ(plainLog.Received[0].second, Reply);
}

} // namespace
} // namespace channels::testing
