/*
 * Puts the simulated line on a loopback TCP listener that serves one client at a time. The
 * constructor binds and listens, or throws with the reason. Wait either accepts a client or waits
 * for its data, and Read and HangUp close that client so the next Wait listens again. OpenTcpLine
 * is the only way out of this file to the class.
 */
#include "rx58sim/FdLine.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {

namespace {

// A loopback TCP listener serving one connection at a time: the connected
// client is the peer, hang-up closes its connection.
class TcpLine final : public FdLine {
public:
    explicit TcpLine(int port) {
        Socket = true;
        Listen = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (Listen < 0)
            throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
        const int yes = 1;
        ::setsockopt(Listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        socklen_t length = sizeof address;
        // Binding to port 0 lets the system pick a free port; getsockname reads back the port
        // actually bound, which Endpoint reports.
        if (::bind(Listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(Listen, 4) != 0 ||
            ::getsockname(Listen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            // The message is built before close so errno still holds the failed call's error.
            const std::string reason =
                "TCP port " + std::to_string(port) + ": " + std::strerror(errno);
            ::close(Listen);
            throw std::runtime_error(reason);
        }
        Port = ntohs(address.sin_port);
    }
    ~TcpLine() override { ::close(Listen); }

    LineEvent Wait(std::chrono::milliseconds timeout, int stopFd) override {
        // With no client, Wait returns Timeout even after a successful accept, so the caller's
        // next Wait polls the new connection. A failed accept leaves Fd negative and the next call
        // listens again.
        if (Fd < 0) {
            const int ready = WaitFd(Listen, POLLIN, stopFd, timeout);
            if (ready < 0)
                return LineEvent::Stopped;
            if (ready & POLLIN) {
                Fd = ::accept4(Listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (Fd >= 0) {
                    // Disabling Nagle's algorithm sends each short reply at once instead of
                    // holding it to join later writes.
                    const int yes = 1;
                    ::setsockopt(Fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
                }
            }
            return LineEvent::Timeout;
        }
        const int ready = WaitFd(Fd, POLLIN, stopFd, timeout);
        if (ready < 0)
            return LineEvent::Stopped;
        // Hang-up and error are reported as Data so the caller's read discovers the closed or
        // failed connection.
        if (ready & (POLLIN | POLLHUP | POLLERR))
            return LineEvent::Data; // a read of 0 then tells that the peer left
        return LineEvent::Timeout;
    }

    long Read(std::uint8_t* buffer, std::size_t size) override {
        const long n = FdLine::Read(buffer, size);
        // A failed read drops the client, so the listener takes the next connection.
        if (n < 0)
            CloseFd();
        return n;
    }

    // Only the client connection is closed; the listener stays open until the destructor.
    void HangUp() override { CloseFd(); }
    bool HasPeer() const override { return Fd >= 0; }
    std::string Endpoint() const override { return "127.0.0.1:" + std::to_string(Port); }

private:
    int Listen = -1;
    int Port = 0;
};

} // namespace

std::unique_ptr<Line> OpenTcpLine(int port) {
    return std::make_unique<TcpLine>(port);
}

} // namespace sim
