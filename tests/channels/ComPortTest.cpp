/*
 * Exercises ComPort against a pseudo-terminal from PtyDevice, whose far end plays the device: it
 * records each request and sends back the reply pieces a test's callback returns, at the delays
 * given. Each test opens or attaches the port, sets read time-outs through CommTimeouts, and then
 * checks three things: what Read returns, what text each failure raises, and what state the port
 * is left in for the next call. Raised turns a thrown exception into its message, so failures are
 * compared as plain strings. The watcher tests run an EventLoop to collect what the port posts to
 * a Mailbox.
 */
#include "channels/serial/comprt/ComPort.h"

#include "channels/core/ChanelTexts.h"
#include "platform/EventLoop.h"
#include "platform/OsError.h"
#include "support/ChanelEventLog.h"
#include "support/PtyDevice.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace channels::testing {
namespace {

using comprt::ComPort;

// The text of what `action` raises, or "" when it raises nothing.
std::string Raised(const std::function<void()>& action) {
    // Only std::exception and its subclasses are caught; anything else propagates and fails the
    // test.
    try {
        action();
    } catch (const std::exception& failure) {
        return failure.what();
    }
    return {};
}

// As the tests below show, total bounds a whole read in milliseconds, and interval ends a read
// after a silence of that many milliseconds between bytes.
comprt::CommTimeouts ReadTimeouts(std::uint32_t total, std::uint32_t interval) {
    comprt::CommTimeouts timeouts;
    timeouts.ReadTotalTimeoutConstant = total;
    timeouts.ReadIntervalTimeout = interval;
    return timeouts;
}

// Views raw read bytes as a string, so that EXPECT_EQ can print them on failure.
std::string Text(const std::uint8_t* data, std::size_t length) {
    return std::string(reinterpret_cast<const char*>(data), length);
}

Bytes Of(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Open's third argument becomes the total read time-out with no interval limit: 1000 gives 1000
// and 0. The termios checks pin raw 8N1 with no flow control, no input translation, no echo or
// signals and no output processing.
TEST(ComPort, OpensWithTheProgramsLineSettings) {
    PtyDevice device;
    ComPort port;
    port.Open(device.SlavePath(), 19200, 1000);
    ASSERT_TRUE(port.IsOpen());
    EXPECT_FALSE(port.IsAttached());
    termios line{};
    // Reading the attributes back through Handle checks what the kernel accepted, not what ComPort
    // asked for.
    ASSERT_EQ(::tcgetattr(port.Handle(), &line), 0);
    EXPECT_EQ(::cfgetospeed(&line), B19200);
    EXPECT_EQ(::cfgetispeed(&line), B19200);
    EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(line.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_NE(line.c_cflag & CREAD, 0u);
    EXPECT_EQ(line.c_iflag & (IXON | IXOFF | ISTRIP | ICRNL), 0u);
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(line.c_oflag & OPOST, 0u);
    EXPECT_EQ(port.GetTimeouts().ReadTotalTimeoutConstant, 1000u);
    EXPECT_EQ(port.GetTimeouts().ReadIntervalTimeout, 0u);
    // A pseudo-terminal has no modem control: DTR/RTS calls are accepted.
    port.SetDtr();
    port.ClrRts();
    EXPECT_FALSE(port.HasModemControl());
    port.Close();
    EXPECT_FALSE(port.IsOpen());
    port.Close();                             // nothing on a closed port
    port.Open(device.SlavePath(), 9600, 500); // the exclusive mark went with the close
    EXPECT_TRUE(port.IsOpen());
}

// Each open-failure text is the port-not-open prefix, then the device path, then a reason. A COM
// name is reported by the path it maps to: COM999999 becomes /dev/ttyS999998, one less than its
// number.
TEST(ComPort, OpenFailuresNameThePortAndTheReason) {
    ComPort port;
    EXPECT_EQ(Raised([&] { port.Open("/dev/rx58-no-such-port", 19200, 1000); }),
              "COM-порт не открыт: /dev/rx58-no-such-port: такого порта нет");
    EXPECT_EQ(Raised([&] { port.Open("/dev/null", 19200, 1000); }),
              "COM-порт не открыт: /dev/null: это не последовательный порт");
    EXPECT_EQ(Raised([&] { port.Open("COM999999", 19200, 1000); }),
              "COM-порт не открыт: /dev/ttyS999998: такого порта нет");
    EXPECT_FALSE(port.IsOpen());

    PtyDevice device;
    // An unsupported speed raises the plain system error for EINVAL rather than an open-failure
    // text, and the port is left closed.
    EXPECT_EQ(Raised([&] { port.Open(device.SlavePath(), 12345, 1000); }), os_error(EINVAL).what())
        << "a speed the system does not know";
    EXPECT_FALSE(port.IsOpen()) << "a failed set-up leaves the port closed";
}

// A default-constructed ComPort is closed. Every operation listed raises the same port-not-open
// text, including GetTimeouts and a watcher start with an empty address.
TEST(ComPort, OperationsOnAClosedPortRaisePortNotOpen) {
    ComPort port;
    std::uint8_t buffer[4] = {};
    const std::function<void()> operations[] = {
        [&] { port.Read(buffer, sizeof buffer); },
        [&] { port.Write(buffer, sizeof buffer); },
        [&] { port.Purge(); },
        [&] { port.GetTimeouts(); },
        [&] { port.SetTimeouts({}); },
        [&] { port.SetDtr(); },
        [&] { port.ClrDtr(); },
        [&] { port.SetRts(); },
        [&] { port.ClrRts(); },
        [&] { port.WatchEvents(comprt::EV_RLSD, {}, platform::WmUser + 2); },
    };
    for (const auto& operation : operations) {
        EXPECT_EQ(Raised(operation), "COM-порт не открыт");
    }
}

// The replies come in two pieces 300 ms apart. A 20 ms interval makes the read stop at that gap,
// well inside the 5000 ms total, so Read returns just "first".
TEST(ComPort, ReadEndsAtTheFirstSilenceLongerThanTheIntervalAndPurgeDropsTheRest) {
    PtyDevice device([](const Bytes&) {
        return std::vector<ReplyPiece>{{0ms, Of("first")}, {300ms, Of("second")}};
    });
    ComPort port;
    port.Open(device.SlavePath(), 19200, 1000);
    port.SetTimeouts(ReadTimeouts(5000, 20));
    port.Write("?", 1);
    std::uint8_t buffer[512];
    const std::size_t got = port.Read(buffer, sizeof buffer);
    EXPECT_EQ(Text(buffer, got), "first");
    // Waiting until the device has written "second" puts it in the port's input before Purge. The
    // empty read that follows then proves Purge dropped it, not that it had yet to arrive.
    ASSERT_TRUE(device.WaitForRepliesWritten());
    port.Purge();
    port.SetTimeouts(ReadTimeouts(100, 20));
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0u) << "the late piece was purged";
    // The device saw one request only, so Read and Purge wrote nothing of their own.
    EXPECT_EQ(device.Requests(), std::vector<Bytes>{Of("?")});
}

// With both limits at zero, only the buffer size ends a read. Six bytes arrive, the first Read
// takes 4, and a Read of length 2 takes the remaining "ef".
TEST(ComPort, ReadEndsWhenTheBufferIsFull) {
    PtyDevice device([](const Bytes&) { return std::vector<ReplyPiece>{{0ms, Of("abcdef")}}; });
    ComPort port;
    port.Open(device.SlavePath(), 19200, 1000);
    port.SetTimeouts(ReadTimeouts(0, 0)); // no time limit at all
    port.Write("?", 1);
    std::uint8_t buffer[4];
    ASSERT_EQ(port.Read(buffer, sizeof buffer), 4u);
    EXPECT_EQ(Text(buffer, 4), "abcd");
    ASSERT_EQ(port.Read(buffer, 2), 2u);
    EXPECT_EQ(Text(buffer, 2), "ef");
}

TEST(ComPort, SilentDeviceReadsNothingAfterTheTotalTimeout) {
    PtyDevice device([](const Bytes&) { return std::vector<ReplyPiece>{}; });
    ComPort port;
    // Open's 300 is the total time-out; when it expires, a silent device yields 0 bytes, not an
    // error.
    port.Open(device.SlavePath(), 19200, 300);
    port.Write("?", 1);
    std::uint8_t buffer[16];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0u);
    // A lower bound only: the read must not end before its time-out.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 290ms);
}

// A total of 0 in Open means Read would wait without limit. The CancelToken given to the
// constructor is the only way out: cancelling it from another thread after 30 ms makes Read raise
// the interruption text.
TEST(ComPort, CancelEndsAWaitWithoutALimit) {
    PtyDevice device([](const Bytes&) { return std::vector<ReplyPiece>{}; });
    platform::CancelToken cancel;
    ComPort port(&cancel);
    port.Open(device.SlavePath(), 19200, 0);
    std::thread canceller([&] {
        std::this_thread::sleep_for(30ms);
        cancel.Cancel();
    });
    std::uint8_t buffer[16];
    EXPECT_EQ(Raised([&] { port.Read(buffer, sizeof buffer); }), "Операция прервана");
    // Joining keeps the thread from outliving cancel, which it refers to.
    canceller.join();
}

// Once the device vanishes mid-read, every operation raises PortLost, not the closed-port text,
// until Close is called. After Close the port is plainly closed and can be opened on another
// device.
TEST(ComPort, VanishedDeviceFailsEveryOperationUntilReopened) {
    PtyDevice device([](const Bytes&) { return std::vector<ReplyPiece>{}; });
    ComPort port;
    port.Open(device.SlavePath(), 19200, 0); // would wait for ever
    port.Write("?", 1);
    // Waiting until the device holds the request lets Write finish before the line goes, so Read
    // is the first call to meet the loss.
    ASSERT_TRUE(device.WaitForRequests(1));
    std::thread pull([&] {
        std::this_thread::sleep_for(30ms);
        device.Vanish();
    });
    std::uint8_t buffer[16];
    const std::string lost = text::PortLost;
    EXPECT_EQ(Raised([&] { port.Read(buffer, sizeof buffer); }), lost);
    pull.join();
    EXPECT_EQ(Raised([&] { port.Purge(); }), lost);
    EXPECT_EQ(Raised([&] { port.Write("?", 1); }), lost);
    EXPECT_EQ(Raised([&] { port.Read(buffer, sizeof buffer); }), lost);
    EXPECT_EQ(Raised([&] { port.SetDtr(); }), lost);
    port.Close();
    EXPECT_EQ(Raised([&] { port.Purge(); }), "COM-порт не открыт");

    PtyDevice replacement;
    port.Open(replacement.SlavePath(), 19200, 1000);
    port.SetTimeouts(ReadTimeouts(1000, 20));
    // With no reply callback, the device sends back what it receives, as the "ok" read shows.
    // Purge first clears anything the fresh line may already hold.
    port.Purge();
    port.Write("ok", 2);
    ASSERT_EQ(port.Read(buffer, sizeof buffer), 2u);
    EXPECT_EQ(Text(buffer, 2), "ok");
}

// Attach adopts a descriptor opened elsewhere. The port uses it for I/O and reports IsAttached,
// but Close and the destructor leave it open for its owner.
TEST(ComPort, AdoptedDescriptorIsUsedButNeverClosed) {
    PtyDevice device;
    const int fd = ::open(device.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        ComPort port;
        port.Attach(fd);
        EXPECT_TRUE(port.IsAttached());
        EXPECT_EQ(port.Handle(), fd);
        port.SetTimeouts(ReadTimeouts(1000, 20));
        port.Write("hi", 2);
        std::uint8_t buffer[8];
        ASSERT_EQ(port.Read(buffer, sizeof buffer), 2u);
        EXPECT_EQ(Text(buffer, 2), "hi");
        port.Close();
        // fcntl with F_GETFD returns -1 on a descriptor that is not open, so any other value shows
        // the descriptor survived.
        EXPECT_NE(::fcntl(fd, F_GETFD), -1) << "closing the port closed the owner's descriptor";
        port.Attach(fd); // and the destructor must not close it either
    }
    EXPECT_NE(::fcntl(fd, F_GETFD), -1);
    ::close(fd);
}

// Attach(-1) is ignored and leaves the port closed. A descriptor that is not a character device is
// refused with the bad-descriptor text, and the port stays closed.
TEST(ComPort, AttachRefusesWhatIsNotACharacterDeviceAndIgnoresNoDescriptor) {
    ComPort port;
    port.Attach(-1);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(Raised([&] { port.GetTimeouts(); }), "COM-порт не открыт");

    char name[] = "/tmp/rx58-attach-XXXXXX";
    const int file = ::mkstemp(name);
    ASSERT_GE(file, 0);
    ::unlink(name);
    EXPECT_EQ(Raised([&] { port.Attach(file); }), "Неверный дескриптор порта");
    EXPECT_FALSE(port.IsOpen());
    ::close(file);
}

// On a hang-up, the watcher posts one message with the given code and EV_HANGUP set in WParam. It
// also marks the port, so later calls raise PortLost.
TEST(ComPort, WatcherReportsTheHangUpOfAnAdoptedLineOnce) {
    platform::EventLoop loop;
    std::vector<platform::Message> got;
    platform::Mailbox box(loop, [&](const platform::Message& m) { got.push_back(m); });
    PtyDevice device;
    const int fd = ::open(device.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ComPort port;
    port.Attach(fd);
    port.WatchEvents(comprt::EV_RLSD, box.Address(), platform::WmUser + 2);
    // Running for 60 ms first shows that a quiet line makes the watcher post nothing.
    loop.RunFor(60ms);
    EXPECT_TRUE(got.empty()) << "a quiet line reports nothing";
    device.Vanish();
    ASSERT_TRUE(loop.RunUntil([&] { return !got.empty(); }, Patience));
    // Running on for 100 ms gives a second report time to arrive, so the size check proves there
    // was only one.
    loop.RunFor(100ms);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Code, platform::WmUser + 2);
    EXPECT_NE(got[0].WParam & comprt::EV_HANGUP, 0u);
    EXPECT_EQ(Raised([&] { port.Purge(); }), text::PortLost) << "the watcher marked the line";
    port.Close(); // stops the watcher
    ::close(fd);
}

// The watcher runs on one extra thread. A second WatchEvents replaces it rather than adding
// another, StopWatching lets the thread count fall back, and a second StopWatching with nothing
// running raises nothing.
TEST(ComPort, StoppingAQuietWatcherReturns) {
    platform::EventLoop loop;
    platform::Mailbox box(loop, [](const platform::Message&) {});
    PtyDevice device;
    ComPort port;
    port.Open(device.SlavePath(), 19200, 1000);
    // The baseline is taken after Open, so only the watcher's thread is counted.
    const int threads = ThreadBaseline();
    port.WatchEvents(comprt::EV_RLSD, box.Address(), platform::WmUser + 2);
    port.WatchEvents(comprt::EV_RLSD, box.Address(), platform::WmUser + 2); // restarts it
    EXPECT_EQ(SettledThreadCount(threads + 1), threads + 1);
    port.StopWatching();
    EXPECT_EQ(SettledThreadCount(threads), threads);
    port.StopWatching();
}

} // namespace
} // namespace channels::testing
