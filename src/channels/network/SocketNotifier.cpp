#include "channels/network/SocketNotifier.h"

#include "channels/network/SocketOptions.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace channels {

namespace {

bool IsDatagram(int fd) {
    int type = 0;
    socklen_t size = sizeof type;
    return getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_DGRAM;
}

int PendingBytes(int fd) {
    int count = 0;
    return ioctl(fd, FIONREAD, &count) == 0 ? count : 0;
}

} // namespace

SocketNotifier::SocketNotifier(int fd, Mode mode, platform::MailAddress notify)
    : Fd(fd), WakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), NotifyAddress(std::move(notify)),
      CurrentMode(mode) {
    if (WakeFd < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
    Armed.Write = mode == Mode::Connected;
    try {
        Watcher = std::thread([this] { Run(); });
    } catch (...) {
        close(WakeFd);
        throw;
    }
}

SocketNotifier::~SocketNotifier() {
    {
        std::lock_guard lock(Lock);
        Stopping = true;
    }
    Wake();
    Watcher.join();
    close(WakeFd);
}

void SocketNotifier::SetMode(Mode mode) {
    {
        std::lock_guard lock(Lock);
        CurrentMode = mode;
        Armed = ArmedEvents{};
        // A fresh connection announces that it can be written, as an
        // accepted or connected socket does once it is up.
        Armed.Write = mode == Mode::Connected;
    }
    Wake();
}

void SocketNotifier::Rearm(SocketEvent event) {
    {
        std::lock_guard lock(Lock);
        switch (event) {
        case SocketEvent::Read:
            Armed.Read = true;
            Armed.OutOfBand = true;
            break;
        case SocketEvent::Write:
            Armed.Write = true;
            break;
        case SocketEvent::Accept:
            Armed.Accept = true;
            break;
        case SocketEvent::OutOfBand:
            Armed.OutOfBand = true;
            break;
        default:
            return;
        }
        Armed.Parked = false;
    }
    Wake();
}

void SocketNotifier::Wake() {
    const std::uint64_t one = 1;
    // Cannot fail short of a full counter, which a pending wake-up covers anyway.
    [[maybe_unused]] ssize_t written = write(WakeFd, &one, sizeof one);
}

// Must be called with the mutex held.
short SocketNotifier::WatchedEvents() {
    if (Armed.Closed || Armed.Parked)
        return 0;
    switch (CurrentMode) {
    case Mode::Idle:
        return 0;
    case Mode::Connecting:
        return POLLOUT;
    case Mode::Listening:
        return Armed.Accept ? POLLIN : 0;
    case Mode::Connected:
        break;
    }
    short events = 0;
    if (Armed.Read)
        events |= POLLIN | POLLRDHUP;
    if (Armed.Write)
        events |= POLLOUT;
    if (Armed.OutOfBand)
        events |= POLLPRI;
    return events;
}

// Turns what poll reported into at most one event per kind, disarming each
// one posted. Returns false when nothing could be posted, so that the
// caller stops watching a condition poll would otherwise report forever.
// Must be called with the mutex held.
bool SocketNotifier::Handle(short revents) {
    const short trouble = POLLERR | POLLHUP | POLLRDHUP;
    if (CurrentMode == Mode::Connecting) {
        const int error = ConnectResult(Fd);
        Post(SocketEvent::Connect, error);
        if (error != 0) {
            Armed.Closed = true;
        } else {
            CurrentMode = Mode::Connected;
            Armed.Write = true;
        }
        return true;
    }
    if (CurrentMode == Mode::Listening) {
        if ((revents & POLLIN) && Armed.Accept) {
            Armed.Accept = false;
            Post(SocketEvent::Accept, 0);
            return true;
        }
        return false;
    }
    bool posted = false;
    // Room to write is announced first, as a fresh connection reports it
    // before anything it has received.
    if ((revents & POLLOUT) && Armed.Write) {
        Armed.Write = false;
        Post(SocketEvent::Write, 0);
        posted = true;
    }
    if ((revents & POLLPRI) && Armed.OutOfBand) {
        Armed.OutOfBand = false;
        Post(SocketEvent::OutOfBand, 0);
        posted = true;
    }
    if ((revents & (POLLIN | trouble)) && Armed.Read) {
        // Data still waiting is announced before the close, as the owner
        // expects to read everything the peer sent before it went away.
        if (PendingBytes(Fd) > 0 || ((revents & POLLIN) && IsDatagram(Fd))) {
            Armed.Read = false;
            Post(SocketEvent::Read, 0);
        } else {
            Armed.Closed = true;
            Post(SocketEvent::Close, PendingSocketError(Fd));
            return true;
        }
        posted = true;
    }
    return posted;
}

void SocketNotifier::Post(SocketEvent event, int error) {
    NotifyAddress.Post(SocketMessage, static_cast<std::uintptr_t>(event),
                       static_cast<std::uintptr_t>(error));
}

void SocketNotifier::Run() {
    for (;;) {
        pollfd fds[2] = {{WakeFd, POLLIN, 0}, {-1, 0, 0}};
        {
            std::lock_guard lock(Lock);
            if (Stopping)
                return;
            const short events = WatchedEvents();
            if (events != 0)
                fds[1] = {Fd, events, 0};
        }
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return; // cannot happen with valid descriptors; never spin
        }
        if (fds[0].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] ssize_t got = read(WakeFd, &count, sizeof count);
        }
        if (fds[1].revents != 0) {
            std::lock_guard lock(Lock);
            if (!Stopping && !Handle(fds[1].revents))
                Armed.Parked = true;
        }
    }
}

} // namespace channels
