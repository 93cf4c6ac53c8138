/*
 * Tests when and where TAsyncSocket raises its events when its events are delivered through a
 * platform::EventLoop that the test thread pumps. EventLog puts a recorder on each handler and
 * logs event names and error codes in arrival order. A test replaces one handler whenever it must
 * act on that event, such as receiving or accepting. Ui::RunUntil pumps the loop until a condition
 * holds or Patience runs out, and CountingQueue wraps the loop to count posted tasks. The peers
 * are LoopbackServer sessions, plain POSIX sockets or a second TAsyncSocket.
 */
#include "channels/network/SocketCore.h"
#include "network/LoopbackServer.h"
#include "platform/EventLoop.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <future>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <unistd.h>

using namespace nettest;
using namespace std::chrono_literals;

namespace {

// Upper bound on each RunUntil, so a missing event fails the test instead of hanging it.
constexpr auto Patience = std::chrono::milliseconds(LongWaitMs);

// The user-interface thread of these tests: the test's own, pumping a loop.
struct Ui {
    platform::EventLoop loop;
    bool RunUntil(const std::function<bool()>& done) { return loop.RunUntil(done, Patience); }
    void RunFor(std::chrono::milliseconds duration) { loop.RunFor(duration); }
};

// Counts what is posted to it before handing it on.
struct CountingQueue final : platform::UiQueue {
    explicit CountingQueue(platform::UiQueue& next) : Next(next) {}
    void Post(Task task) override {
        ++Posted;
        Next.Post(std::move(task));
    }
    // Timers pass straight to Next and are not counted.
    TimerId StartTimer(std::chrono::milliseconds interval, Task onTick) override {
        return Next.StartTimer(interval, std::move(onTick));
    }
    void StopTimer(TimerId id) override { Next.StopTimer(id); }
    platform::UiQueue& Next;
    std::atomic<int> Posted{0};
};

// Records the events of a socket as short names, with their error codes.
struct EventLog {
    std::vector<std::string> names;
    std::vector<int> errors;

    // All six handlers are overwritten; assigning one handler afterwards replaces only that
    // recorder.
    void Watch(TAsyncSocket& socket) {
        socket.OnAccept = Recorder("accept");
        socket.OnClose = Recorder("close");
        socket.OnConnect = Recorder("connect");
        socket.OnOutOfBand = Recorder("oob");
        socket.OnRead = Recorder("read");
        socket.OnWrite = Recorder("write");
    }
    TAsyncSocket::EventHandler Recorder(const char* name) {
        // The lambda captures this and name, so the log must outlive the socket's events and name
        // must stay valid; string literals do.
        return [this, name](TAsyncSocket&, int error) {
            names.push_back(name);
            errors.push_back(error);
        };
    }
    bool Has(const std::string& name) const {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    int Count(const std::string& name) const {
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }
};

TEST(SocketEvents, ConnectWriteReadAndCloseArriveOnTheUiThread) {
    std::promise<void> readDone;
    auto readDoneFuture = readDone.get_future();
    // The session sends its greeting, then waits until the client has read it before returning, so
    // the close event follows the read.
    LoopbackServer server([&](Peer& peer) {
        peer.Send(TextBytes("hello"));
        readDoneFuture.wait_for(std::chrono::milliseconds(LongWaitMs));
        // Leaving the session closes the connection.
    });
    Ui ui;
    TAsyncSocket socket(&ui.loop);
    EventLog log;
    log.Watch(socket);
    const auto uiThread = std::this_thread::get_id();
    std::thread::id readThread;
    std::string text;
    // This replaces the read recorder, so it logs "read" itself to keep the name sequence
    // complete.
    socket.OnRead = [&](TAsyncSocket& s, int) {
        log.names.push_back("read");
        readThread = std::this_thread::get_id();
        char buffer[16];
        // A receive may return fewer than five bytes, so text is built up over several read
        // events.
        const int got = s.Receive(buffer, sizeof buffer);
        if (got > 0)
            text.append(buffer, got);
    };

    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.Connect("127.0.0.1", server.Port()));
    ASSERT_TRUE(ui.RunUntil([&] { return text == "hello"; }));
    EXPECT_EQ(readThread, uiThread);
    readDone.set_value();
    ASSERT_TRUE(ui.RunUntil([&] { return log.Has("close"); }));

    // At least connect, write, read and close must have arrived.
    ASSERT_GE(log.names.size(), 4u);
    EXPECT_EQ(log.names.front(), "connect");
    EXPECT_EQ(log.errors.front(), 0);
    EXPECT_EQ(log.names.back(), "close");
    EXPECT_EQ(log.errors.back(), 0);
    // Write is announced once only, after connecting, however many reads follow.
    EXPECT_EQ(log.Count("write"), 1);
    EXPECT_EQ(log.Count("close"), 1);
}

TEST(SocketEvents, RefusedConnectionReportsItsError) {
    Ui ui;
    TAsyncSocket socket(&ui.loop);
    EventLog log;
    log.Watch(socket);
    const ClosedPort closed;
    ASSERT_TRUE(socket.Create());
    // The asynchronous Connect only starts the attempt; the refusal arrives later as a connect
    // event carrying ECONNREFUSED.
    ASSERT_TRUE(socket.Connect("127.0.0.1", closed.Port())) << "the attempt starts";
    ASSERT_TRUE(ui.RunUntil([&] { return log.Has("connect"); }));
    EXPECT_EQ(log.errors.front(), ECONNREFUSED);
    // After 100 ms of pumping, nothing follows the refused connect: no write and no close.
    ui.RunFor(100ms);
    EXPECT_EQ(log.names, std::vector<std::string>{"connect"});
}

TEST(SocketEvents, ConnectionToItselfIsRefused) {
    Ui ui;
    TAsyncSocket socket(&ui.loop);
    EventLog log;
    log.Watch(socket);
    ASSERT_TRUE(socket.Create(0, "127.0.0.1"));
    ASSERT_TRUE(socket.Connect("127.0.0.1", socket.LocalPort()));
    ASSERT_TRUE(ui.RunUntil([&] { return log.Has("connect"); }));
    EXPECT_EQ(log.errors.front(), ECONNREFUSED);
}

TEST(SocketEvents, ReadIsAnnouncedAgainOnlyAfterAReceive) {
    // The server sends "one", sends "two" only after the client sends one byte, and then stays
    // open.
    LoopbackServer server([](Peer& peer) {
        peer.Send(TextBytes("one"));
        Bytes ack;
        if (peer.Read(1, ack))
            peer.Send(TextBytes("two"));
        peer.WaitForStop();
    });
    Ui ui;
    TAsyncSocket socket(&ui.loop);
    EventLog log;
    log.Watch(socket);
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.Connect("127.0.0.1", server.Port()));
    ASSERT_TRUE(ui.RunUntil([&] { return log.Has("read"); }));
    ASSERT_TRUE(ui.RunUntil([&] { return log.Has("write"); }));
    // The extra 100 ms gives a repeated read announcement time to appear before the count is
    // checked.
    ui.RunFor(100ms);
    EXPECT_EQ(log.Count("read"), 1) << "nothing received yet: no second announcement";

    char buffer[8];
    // A partial receive leaves data behind, which is announced again.
    EXPECT_EQ(socket.Receive(buffer, 1), 1);
    ASSERT_TRUE(ui.RunUntil([&] { return log.Count("read") == 2; }));
    // The remaining two bytes of "one" are left after the one-byte receive.
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer), 2);
    // This byte releases the server's "two", which must raise a third read event.
    ASSERT_EQ(socket.Send("!", 1), 1);
    ASSERT_TRUE(ui.RunUntil([&] { return log.Count("read") == 3; }));
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer), 3);
    EXPECT_EQ(std::string(buffer, 3), "two");
}

TEST(SocketEvents, ListenerAcceptsAndTheAcceptedSocketRaisesItsOwnEvents) {
    Ui ui;
    TAsyncSocket listener(&ui.loop);
    TAsyncSocket accepted(&ui.loop);
    EventLog listenerLog, acceptedLog;
    listenerLog.Watch(listener);
    acceptedLog.Watch(accepted);
    // Accepting inside the handler hands the connection to accepted, whose handlers Watch has
    // already set.
    listener.OnAccept = [&](TAsyncSocket& s, int) {
        listenerLog.names.push_back("accept");
        EXPECT_TRUE(s.Accept(accepted));
    };
    ASSERT_TRUE(listener.Create(0, "127.0.0.1"));
    ASSERT_TRUE(listener.Listen());

    // A plain POSIX client; connect succeeds through the listen queue before any accept event is
    // pumped.
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(listener.LocalPort());
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(send(client, "ping", 4, 0), 4);

    ASSERT_TRUE(ui.RunUntil([&] { return acceptedLog.Has("read"); }));
    EXPECT_EQ(listenerLog.Count("accept"), 1);
    EXPECT_EQ(acceptedLog.names.front(), "write");
    char buffer[8];
    EXPECT_EQ(accepted.Receive(buffer, sizeof buffer), 4);
    EXPECT_EQ(accepted.Send("pong", 4), 4);
    EXPECT_EQ(recv(client, buffer, sizeof buffer, 0), 4);

    close(client);
    ASSERT_TRUE(ui.RunUntil([&] { return acceptedLog.Has("close"); }));
    // Even after its close event, accepted still holds the socket, so a second Accept into it
    // fails with EISCONN.
    EXPECT_FALSE(listener.Accept(accepted)) << "the target already holds a socket";
    EXPECT_EQ(listener.LastError(), EISCONN);
}

TEST(SocketEvents, EventsOfAClosedSocketAreDropped) {
    LoopbackServer server([](Peer& peer) {
        peer.Send(TextBytes("late"));
        peer.WaitForStop();
    });
    Ui ui;
    // Events go through the counting wrapper so the test can see they were queued without running
    // them.
    CountingQueue counting(ui.loop);
    int calls = 0;
    {
        TAsyncSocket socket(&counting);
        // The chained assignment gives all three handlers the same counter.
        socket.OnConnect = socket.OnWrite = socket.OnRead = [&](TAsyncSocket&, int) { ++calls; };
        ASSERT_TRUE(socket.Create());
        ASSERT_TRUE(socket.Connect("127.0.0.1", server.Port()));
        // Only sleeping, not pumping, so connect, write and read stay queued until the socket is
        // destroyed.
        for (int i = 0; i < 1000 && counting.Posted < 3; ++i)
            std::this_thread::sleep_for(10ms);
        ASSERT_GE(counting.Posted, 3) << "connect, write and read are waiting";
    }
    // Pumping now runs the queued tasks of the destroyed socket, and none may reach a handler.
    ui.RunFor(50ms);
    EXPECT_EQ(calls, 0);
}

TEST(SocketEvents, DatagramSocketAnnouncesItsDatagrams) {
    Ui ui;
    TAsyncSocket receiver(&ui.loop);
    EventLog log;
    log.Watch(receiver);
    ASSERT_TRUE(receiver.Create(0, "127.0.0.1", SOCK_DGRAM, 0));
    TAsyncSocket sender;
    ASSERT_TRUE(sender.Create(0, "127.0.0.1", SOCK_DGRAM, 0));
    // Connecting a datagram socket fixes its destination, so Send needs no address.
    ASSERT_TRUE(sender.Connect("127.0.0.1", receiver.LocalPort()));
    ASSERT_EQ(sender.Send("dgram", 5), 5);
    ASSERT_TRUE(ui.RunUntil([&] { return log.Has("read"); }));
    char buffer[16];
    EXPECT_EQ(receiver.Receive(buffer, sizeof buffer), 5);
    // With the one datagram consumed, Receive returns -1 with EAGAIN rather than blocking.
    EXPECT_EQ(receiver.Receive(buffer, sizeof buffer), -1);
    EXPECT_EQ(receiver.LastError(), EAGAIN);
}

} // namespace
