/*
 * Provides IPv4 sockets over POSIX in two layers. TAsyncSocket makes a non-blocking socket and,
 * when given a UI queue, attaches a SocketNotifier whose watcher thread posts SocketMessage to the
 * socket's Mailbox. OnMessage then dispatches to one of the six handler fields, and each Receive,
 * each Accept and a Send that finds the socket full rearms the matching event. TSyncSocket reuses
 * the same socket but waits with poll, up to Timeout for the connection, for room or for the first
 * bytes, and ChunkTimeout for each further piece; a cancel token's descriptor ends any wait. A
 * WaitGuard lets only one blocking wait run at a time, and failures are kept in an atomic error
 * code rather than thrown.
 */
#include "channels/network/SocketCore.h"

#include "channels/network/SocketOptions.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

using channels::SocketEvent;
using channels::SocketNotifier;
using Clock = std::chrono::steady_clock;

namespace {

// Dotted address text (the forms inet_aton takes, 255.255.255.255 included).
bool ParseDotted(const std::string& text, in_addr& address) {
    return !text.empty() && inet_aton(text.c_str(), &address) != 0;
}

// A dotted address, else the first IPv4 address the name resolves to.
bool ResolveHost(const std::string& host, in_addr& address) {
    if (ParseDotted(host, address))
        return true;
    // Only a non-empty name that is not a dotted address reaches getaddrinfo.
    if (host.empty())
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    // With AF_INET in the hints every result is a sockaddr_in, which makes the cast below valid;
    // only the first result is used and the list is freed before returning.
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return false;
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

sockaddr_in MakeAddress(in_addr host, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr = host;
    // The port goes in network byte order: port 502 is stored as the bytes 0x01 0xF6.
    address.sin_port = htons(port);
    return address;
}

// Waits for `events` on `fd` until `deadline`, or until `cancelFd` (when
// not -1) becomes readable. 1 ready, 0 timed out, -1 on a poll failure
// (errno set) or cancellation (errno ECANCELED).
int WaitReady(int fd, short events, Clock::time_point deadline, int cancelFd) {
    for (;;) {
        // Recomputed on every pass, so a poll interrupted by EINTR resumes with only the time
        // left. Rounding up turns a remaining 0.4 ms into 1 ms instead of a zero timeout that
        // would return before the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        const int ms = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        pollfd p[2] = {{fd, events, 0}, {cancelFd, POLLIN, 0}};
        // Without a cancel descriptor only the socket entry is polled.
        const int result = poll(p, cancelFd >= 0 ? 2 : 1, ms);
        // Cancellation is tested first, so it wins even when the socket became ready in the same
        // poll.
        if (result > 0 && (p[1].revents & POLLIN)) {
            errno = ECANCELED;
            return -1;
        }
        if (result > 0)
            return 1;
        if (result == 0)
            return 0;
        // EINTR loops back with the same deadline; any other poll error ends the wait.
        if (errno != EINTR)
            return -1;
    }
}

Clock::time_point After(int ms) {
    return Clock::now() + std::chrono::milliseconds(ms);
}

} // namespace

// ---------------------------------------------------------------------------
// TAsyncSocket

TAsyncSocket::TAsyncSocket(platform::UiQueue* ui) : Ui(ui) {}

TAsyncSocket::~TAsyncSocket() {
    // Close removes the notifier thread before the descriptor it watches is closed.
    Close();
}

bool TAsyncSocket::Fail(int error) {
    SetLastError(error);
    return false;
}

int TAsyncSocket::FailCount(int error) {
    SetLastError(error);
    return -1;
}

bool TAsyncSocket::RequireSocket() {
    // Records ENOTSOCK and yields false when no descriptor exists.
    return Fd >= 0 || Fail(ENOTSOCK);
}

bool TAsyncSocket::Create(std::uint16_t localPort, const std::string& localAddress, int type,
                          int protocol) {
    // A second Create on a live socket is refused, so the existing descriptor is never leaked.
    if (Fd >= 0)
        return Fail(EISCONN);
    in_addr local{};
    local.s_addr = htonl(INADDR_ANY);
    if (!localAddress.empty() && !ParseDotted(localAddress, local))
        return Fail(EINVAL);
    // Non-blocking from the start: the synchronous socket relies on poll for every wait, and the
    // notifier needs recv and send never to block.
    const int fd = socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
    if (fd < 0)
        return Fail(errno);
    if (type == SOCK_STREAM) {
        // Requests and replies are small frames: send each at once.
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    const sockaddr_in address = MakeAddress(local, localPort);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // errno is saved before close, which may overwrite it.
        const int error = errno;
        close(fd);
        return Fail(error);
    }
    try {
        // A stream socket starts Idle because nothing can be watched before connect or listen; a
        // datagram socket is watched as Connected at once. SocketNotifier throws std::system_error
        // when its eventfd or thread cannot be made, and that code becomes the result.
        Attach(fd, type,
               type == SOCK_STREAM ? SocketNotifier::Mode::Idle : SocketNotifier::Mode::Connected);
    } catch (const std::system_error& e) {
        close(fd);
        return Fail(e.code().value());
    }
    return true;
}

void TAsyncSocket::Attach(int fd, int type, SocketNotifier::Mode mode) {
    // Without a UI queue no mailbox or notifier exists, so the socket raises no events.
    if (Ui) {
        auto window = std::make_unique<platform::Mailbox>(
            *Ui, [this](const platform::Message& message) { OnMessage(message); });
        Notifier = std::make_unique<SocketNotifier>(fd, mode, window->Address());
        Window = std::move(window);
    }
    // Fd is set only after the notifier was made, so a throw leaves this object without a socket
    // and the caller closes the descriptor.
    Fd = fd;
    SocketType = type;
}

void TAsyncSocket::OnMessage(const platform::Message& message) {
    // The range check keeps any other WParam from being cast and used as an index into the handler
    // table.
    if (message.Code == channels::SocketMessage &&
        message.WParam <= static_cast<std::uintptr_t>(SocketEvent::Write))
        Dispatch(static_cast<SocketEvent>(message.WParam), static_cast<int>(message.LParam));
}

void TAsyncSocket::Dispatch(SocketEvent event, int error) {
    // In the order of SocketEvent.
    static constexpr EventHandler TAsyncSocket::*handlers[] = {
        &TAsyncSocket::OnAccept,    &TAsyncSocket::OnClose, &TAsyncSocket::OnConnect,
        &TAsyncSocket::OnOutOfBand, &TAsyncSocket::OnRead,  &TAsyncSocket::OnWrite};
    const EventHandler& handler = this->*handlers[static_cast<int>(event)];
    if (handler) {
        // A copy, so that a handler may replace itself or close the socket.
        const EventHandler call = handler;
        call(*this, error);
    }
}

void TAsyncSocket::Rearm(SocketEvent event) {
    if (Notifier)
        Notifier->Rearm(event);
}

TAsyncSocket::ConnectStart TAsyncSocket::StartConnect(const std::string& host, std::uint16_t port) {
    if (!RequireSocket())
        return ConnectStart::Failed;
    in_addr remote{};
    if (!ResolveHost(host, remote)) {
        // An IPv6 address is not a name that failed to resolve: say which.
        Fail(host.find(':') != std::string::npos ? EAFNOSUPPORT : EINVAL);
        return ConnectStart::Failed;
    }
    const sockaddr_in address = MakeAddress(remote, port);
    // A non-blocking connect normally returns -1 with EINPROGRESS; it can complete at once, as on
    // loopback.
    const bool done = connect(Fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (!done && errno != EINPROGRESS) {
        Fail(errno);
        return ConnectStart::Failed;
    }
    // Only now: an unconnected stream socket polls as writable and hung up,
    // which would pass for a finished connection.
    if (Notifier && SocketType == SOCK_STREAM)
        Notifier->SetMode(SocketNotifier::Mode::Connecting);
    return done ? ConnectStart::Done : ConnectStart::Pending;
}

bool TAsyncSocket::Connect(const std::string& host, std::uint16_t port) {
    return StartConnect(host, port) != ConnectStart::Failed;
}

bool TAsyncSocket::Listen(int backlog) {
    if (!RequireSocket())
        return false;
    if (listen(Fd, backlog) != 0)
        return Fail(errno);
    if (Notifier)
        Notifier->SetMode(SocketNotifier::Mode::Listening);
    return true;
}

bool TAsyncSocket::Accept(TAsyncSocket& into) {
    if (!RequireSocket())
        return false;
    if (into.IsCreated())
        return Fail(EISCONN);
    const int fd = accept4(Fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // errno is saved before Rearm, which takes a lock and writes the eventfd and may change it.
    const int error = errno;
    // Rearmed whether or not accept succeeded, so the next waiting connection is still announced.
    Rearm(SocketEvent::Accept);
    if (fd < 0)
        return Fail(error);
    try {
        // The accepted socket takes the listener's type and is watched as Connected, which arms
        // its Write event at once; its events go through into's own queue.
        into.Attach(fd, SocketType, SocketNotifier::Mode::Connected);
    } catch (const std::system_error& e) {
        close(fd);
        return Fail(e.code().value());
    }
    return true;
}

int TAsyncSocket::Send(const void* data, int length) {
    if (!RequireSocket())
        return -1;
    // Zero length with null data is allowed; a negative length, or bytes to send with no data, is
    // EINVAL.
    if (length < 0 || (data == nullptr && length > 0))
        return FailCount(EINVAL);
    // MSG_NOSIGNAL makes a closed peer return EPIPE instead of raising SIGPIPE.
    const ssize_t sent = send(Fd, data, static_cast<std::size_t>(length), MSG_NOSIGNAL);
    if (sent >= 0)
        return static_cast<int>(sent);
    const int error = errno;
    // Only a full socket rearms Write, so the Write event then reports when room returns.
    if (error == EAGAIN || error == EWOULDBLOCK)
        Rearm(SocketEvent::Write);
    return FailCount(error);
}

int TAsyncSocket::Receive(void* buffer, int size) {
    if (!RequireSocket())
        return -1;
    if (size < 0 || (buffer == nullptr && size > 0))
        return FailCount(EINVAL);
    const ssize_t got = recv(Fd, buffer, static_cast<std::size_t>(size), 0);
    const int error = errno;
    // Read is rearmed after every recv, success or not, so the owner hears of the next data.
    Rearm(SocketEvent::Read);
    if (got >= 0)
        return static_cast<int>(got);
    return FailCount(error);
}

void TAsyncSocket::Close() {
    Notifier.reset(); // the watcher must be gone before the descriptor is
    Window.reset();   // events already posted are dropped
    if (Fd >= 0) {
        close(Fd);
        Fd = -1;
    }
}

std::uint16_t TAsyncSocket::LocalPort() const {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    // No socket, or a getsockname failure, gives 0.
    if (Fd < 0 || getsockname(Fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 0;
    return ntohs(address.sin_port);
}

// ---------------------------------------------------------------------------
// TSyncSocket

// Marks a blocking wait for its lifetime; a second one meanwhile is refused.
class TSyncSocket::WaitGuard {
public:
    explicit WaitGuard(TSyncSocket& socket)
        : Socket(socket), Owned(!socket.InWait.exchange(true)) {}
    ~WaitGuard() {
        // Only the owner clears the flag, so a refused second guard cannot end the first wait's
        // mark.
        if (Owned)
            Socket.InWait.store(false);
    }
    WaitGuard(const WaitGuard&) = delete;
    WaitGuard& operator=(const WaitGuard&) = delete;
    // False (with EINPROGRESS kept) when another wait is under way.
    bool Acquired() {
        if (!Owned)
            Socket.SetLastError(EINPROGRESS);
        return Owned;
    }

private:
    TSyncSocket& Socket;
    bool Owned;
};

TSyncSocket::TSyncSocket(int timeout, int chunkTimeout, const platform::CancelToken* cancel,
                         platform::UiQueue* ui)
    : TAsyncSocket(ui), Cancel(cancel), WaitMs(timeout < 0 ? 0 : timeout),
      ChunkWaitMs(chunkTimeout < 0 ? 0 : chunkTimeout) {}

int TSyncSocket::WaitFor(short events, Clock::time_point deadline) {
    const int ready = WaitReady(Handle(), events, deadline, Cancel ? Cancel->Fd() : -1);
    // errno carries either poll's error or ECANCELED from WaitReady.
    if (ready < 0)
        SetLastError(errno);
    return ready;
}

bool TSyncSocket::Connect(const std::string& host, std::uint16_t port) {
    WaitGuard guard(*this);
    if (!guard.Acquired())
        return false;
    const ConnectStart start = StartConnect(host, port);
    if (start == ConnectStart::Failed)
        return false;
    if (start == ConnectStart::Pending) {
        // POLLOUT signals that the connect has ended, whether it succeeded or failed.
        const int ready = WaitFor(POLLOUT, After(WaitMs));
        if (ready == 0)
            return Fail(ETIMEDOUT);
        if (ready < 0)
            return false;
    }
    // Checked for an immediate connect and for a finished wait alike; a nonzero result is kept as
    // the error.
    const int error = channels::ConnectResult(Handle());
    return error == 0 || Fail(error);
}

int TSyncSocket::Send(const void* data, int length) {
    WaitGuard guard(*this);
    if (!guard.Acquired() || !RequireSocket())
        return -1;
    if (length < 0 || (data == nullptr && length > 0))
        return FailCount(EINVAL);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    int total = 0;
    while (total < length) {
        // The whole wait for room is bounded: a peer that never reads ends
        // the send after Timeout instead of holding the worker forever.
        const int ready = WaitFor(POLLOUT, After(WaitMs));
        if (ready == 0)
            return FailCount(ETIMEDOUT);
        if (ready < 0)
            return -1;
        const ssize_t sent =
            send(Handle(), bytes + total, static_cast<std::size_t>(length - total), MSG_NOSIGNAL);
        if (sent > 0) {
            total += static_cast<int>(sent);
            continue;
        }
        // A spurious wake-up or an interrupted send retries with a new wait.
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        // A send of zero bytes for a nonzero remainder is treated as a broken pipe.
        const int error = sent < 0 ? errno : EPIPE;
        // Only these two errors are recorded as the connection closing, for CloseError.
        if (error == EPIPE || error == ECONNRESET)
            ClosedWith.store(error);
        return FailCount(error);
    }
    return total;
}

int TSyncSocket::Receive(void* buffer, int size) {
    // Without a completion test the gap is never used, and the reply ends on silence, close or a
    // full buffer.
    return ReceiveFrame(buffer, size, {}, {});
}

int TSyncSocket::ReceiveFrame(void* buffer, int size, const FrameComplete& complete,
                              std::chrono::milliseconds gap) {
    WaitGuard guard(*this);
    if (!guard.Acquired() || !RequireSocket())
        return -1;
    if (size < 0 || (buffer == nullptr && size > 0))
        return FailCount(EINVAL);
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    int total = 0;
    // The first deadline allows Timeout for the first bytes of the reply.
    auto deadline = After(WaitMs);
    while (total < size) {
        const int ready = WaitFor(POLLIN, deadline);
        if (ready <= 0) {
            if (total > 0)
                break; // the silence after a piece ends the reply
            // Only a wait that got nothing is a failure; once any bytes arrived, a timeout, error
            // or cancellation returns what came.
            return ready == 0 ? FailCount(ETIMEDOUT) : -1;
        }
        const ssize_t got =
            recv(Handle(), bytes + total, static_cast<std::size_t>(size - total), 0);
        const int error = errno;
        // Rearm does nothing without a notifier, which is the case for a worker-thread socket.
        Rearm(SocketEvent::Read);
        if (got > 0) {
            total += static_cast<int>(got);
            // With ChunkTimeout 0 the reply is the first piece alone.
            if (ChunkWaitMs == 0)
                break;
            // Completion is re-tested over all bytes after every piece. For example, with
            // ChunkTimeout 10 and gap 2, a piece at 5 ms that completes the frame ends the wait at
            // 7 ms, otherwise at 15 ms.
            const bool whole = complete && complete(bytes, total);
            deadline = whole ? std::chrono::steady_clock::now() + gap : After(ChunkWaitMs);
            continue;
        }
        if (got < 0 && (error == EAGAIN || error == EWOULDBLOCK || error == EINTR))
            continue; // same deadline: a false wake-up cannot stretch the wait
        // Records 0 for an orderly close by the peer, else the socket error, for CloseError.
        ClosedWith.store(got == 0 ? 0 : error);
        // Bytes already collected are returned, and the close is left to CloseError.
        if (total > 0)
            break;
        return FailCount(got == 0 ? ENOTCONN : error);
    }
    return total;
}
