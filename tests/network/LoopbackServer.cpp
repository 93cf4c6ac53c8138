#include "network/LoopbackServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nettest {

// Each int is cast to a byte, so a value above 255 keeps only its low eight bits (0x117 becomes
// 0x17).
Bytes MakeBytes(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

// Copies the chars byte for byte with no terminator, so "ab" gives two bytes.
Bytes TextBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes Concat(const Bytes& a, const Bytes& b) {
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

namespace {

using Clock = std::chrono::steady_clock;

// Clamps to zero so that a passed deadline makes poll return at once; a negative timeout would
// make poll wait with no limit.
int MillisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Port 0 lets bind pick any free port; address and port are both put in network byte order.
sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// Reads back the port the kernel assigned after a bind to port 0.
std::uint16_t BoundPort(int fd) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

} // namespace

// A stop is tested before readability, so a stopping server gives -1 even when data is also
// waiting. After EINTR the poll is retried with only the time left to the same deadline, not the
// full wait again.
int Peer::WaitReadable(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pollfd fds[2] = {{Fd, POLLIN, 0}, {StopFd, POLLIN, 0}};
        const int result = poll(fds, 2, MillisecondsLeft(deadline));
        if (result < 0 && errno == EINTR)
            continue;
        if (result < 0 || (fds[1].revents & POLLIN))
            return -1;
        return result == 0 ? 0 : 1;
    }
}

// Each recv asks only for what is still missing, so no byte of a following message is taken. The
// whole read shares one deadline: for count 10 and 10000 ms, pieces of 4 and 6 bytes must both
// arrive within those 10000 ms. A count of 0 returns true without waiting; a recv of 0 means the
// client closed.
bool Peer::Read(std::size_t count, Bytes& out, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    out.clear();
    while (out.size() < count) {
        if (WaitReadable(MillisecondsLeft(deadline)) != 1)
            return false;
        std::uint8_t buffer[4096];
        const std::size_t want = std::min(sizeof buffer, count - out.size());
        const ssize_t got = recv(Fd, buffer, want, 0);
        if (got <= 0)
            return false;
        out.insert(out.end(), buffer, buffer + got);
    }
    return true;
}

// One recv of at most 4096 bytes, so a longer reply may come back in part; an empty result stands
// for time-out, stop, close and error alike.
Bytes Peer::ReadSome(int waitMs) {
    Bytes out;
    if (WaitReadable(waitMs) == 1) {
        std::uint8_t buffer[4096];
        const ssize_t got = recv(Fd, buffer, sizeof buffer, 0);
        if (got > 0)
            out.assign(buffer, buffer + got);
    }
    return out;
}

// Whatever arrived is returned in every case, whether the loop ended on close, error, stop or
// deadline.
Bytes Peer::ReadUntilClosed(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    Bytes out;
    while (WaitReadable(MillisecondsLeft(deadline)) == 1) {
        std::uint8_t buffer[4096];
        const ssize_t got = recv(Fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        out.insert(out.end(), buffer, buffer + got);
    }
    return out;
}

// MSG_NOSIGNAL turns a send to a closed peer into a failure instead of SIGPIPE; partial sends are
// continued until every byte is out.
bool Peer::Send(const Bytes& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = send(Fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Only the eventfd is polled, so anything the client sends stays unread; it returns on stop or
// after timeoutMs.
void Peer::WaitForStop(int timeoutMs) {
    pollfd p{StopFd, POLLIN, 0};
    poll(&p, 1, timeoutMs);
}

// Binding and listening finish before the thread starts, so Port() is valid once the constructor
// returns; a failure throws before any thread exists.
LoopbackServer::LoopbackServer(Session session, int receiveBuffer) : OnSession(std::move(session)) {
    ListenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    StopFd = eventfd(0, EFD_CLOEXEC);
    if (ListenFd < 0 || StopFd < 0)
        throw std::runtime_error("test server: no socket");
    if (receiveBuffer > 0) // inherited by the accepted sockets
        setsockopt(ListenFd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    const sockaddr_in address = Loopback(0);
    if (bind(ListenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(ListenFd, 8) != 0)
        throw std::runtime_error("test server: cannot listen");
    ListenPort = BoundPort(ListenFd);
    Thread = std::thread([this] { Run(); });
}

// The eventfd is written and never read, so it stays readable and every later poll, in Run and in
// any Peer wait, sees the stop. Joining before closing keeps the descriptors open while the thread
// may still poll them. A second call finds the thread not joinable and returns.
void LoopbackServer::Stop() {
    if (!Thread.joinable())
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(StopFd, &one, sizeof one);
    Thread.join();
    close(ListenFd);
    close(StopFd);
}

// Sessions run one at a time on this thread; while one runs, further connections wait in the
// listen backlog of 8. Closing the accepted socket after the session returns is how a session that
// ends hangs up on its client.
void LoopbackServer::Run() {
    for (;;) {
        pollfd fds[2] = {{ListenFd, POLLIN, 0}, {StopFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents & POLLIN)
            return;
        // A failed accept is skipped and the loop polls again.
        const int fd = accept4(ListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        AcceptedCount.fetch_add(1);
        Peer peer(fd, StopFd);
        OnSession(peer);
        close(fd);
    }
}

// Bound but never listening, so connections to this port are refused while the descriptor is held.
ClosedPort::ClosedPort() : Fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const sockaddr_in address = Loopback(0);
    if (Fd < 0 || bind(Fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("test: cannot hold a port");
    HeldPort = BoundPort(Fd);
}

ClosedPort::~ClosedPort() {
    close(Fd);
}

} // namespace nettest
