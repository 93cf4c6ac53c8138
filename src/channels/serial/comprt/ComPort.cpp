/*
 * Implements the serial port over a Linux terminal descriptor. Open takes a UUCP lock file, then
 * OpenDevice opens, flocks and marks the device exclusive and sets up the line; Attach adopts a
 * foreign descriptor without any of that. Read and Write poll the descriptor together with the
 * cancel token, applying the CommTimeouts limits as steady-clock deadlines. A lost line is
 * recorded in Lost under PortLock, by the worker's I/O or by the watcher thread in Run. Every
 * later CheckUsable call then raises until Open, Attach or Close clears the flag.
 */
#include "channels/serial/comprt/ComPort.h"

#include "channels/core/ChanelTexts.h"
#include "channels/serial/comprt/LineSettings.h"
#include "channels/serial/comprt/LockHolders.h"
#include "channels/serial/comprt/PortErrors.h"
#include "platform/OsError.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace comprt {

namespace {

using Clock = std::chrono::steady_clock;

// The longest device path the port accepts.
constexpr std::size_t MaxPathLength = 255;

// Poll reports these on a descriptor even when they were not asked for.
constexpr short HangUpEvents = POLLHUP | POLLERR | POLLNVAL;

// Milliseconds until a deadline (0 when it has passed); -1 without one.
int MillisecondsLeft(const Clock::time_point* deadline) {
    // A null deadline means no limit, which poll takes as -1.
    if (!deadline) {
        return -1;
    }
    // Rounding up means a deadline 0.3 ms away still waits 1 ms instead of giving 0 and ending
    // early. The clamp keeps the value between 0 and 2^30, within int.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

// The nearer of two optional deadlines.
const Clock::time_point* Nearer(const Clock::time_point* a, const Clock::time_point* b) {
    if (!a) {
        return b;
    }
    if (!b) {
        return a;
    }
    return *a < *b ? a : b;
}

// Maps each modem status bit that differs between two readings to its event bit. For example,
// before CTS|DSR and after DSR gives EV_CTS alone. DTR and RTS are not in the table and never
// produce events.
std::uint32_t ChangedEvents(int before, int after) {
    struct Line {
        int Bit;
        std::uint32_t Event;
    };
    static constexpr Line Lines[] = {
        {TIOCM_CTS, EV_CTS}, {TIOCM_DSR, EV_DSR}, {TIOCM_RNG, EV_RING}, {TIOCM_CAR, EV_RLSD}};
    std::uint32_t events = 0;
    for (const Line& line : Lines) {
        if ((before ^ after) & line.Bit) {
            events |= line.Event;
        }
    }
    return events;
}

} // namespace

ComPort::ComPort(const platform::CancelToken* cancel) : Cancel(cancel) {}

ComPort::~ComPort() {
    Close();
    StopWatching();
}

void ComPort::Open(const std::string& name, std::uint32_t baudRate, std::uint32_t readTotalTimeout,
                   LineControl lines) {
    // Closing first also releases a lock file still held from an earlier open.
    Close();
    const std::string path = DevicePath(name);
    if (path.size() > MaxPathLength) {
        throw std::runtime_error(OpenFailureText(path, "слишком длинное имя порта"));
    }
    // The lock file before the device: opening a line raises its DTR, which
    // may upset the program that is using it.
    if (LockFile.Take(path, LockFolder) == UucpLockFile::Outcome::Busy) {
        // Any outcome other than Busy goes on to open the device.
        throw std::runtime_error(OpenFailureText(path, BusyReason(LockFile.Holder())));
    }
    try {
        // A failing device open must not leave the lock file behind, so it is released before
        // rethrowing.
        OpenDevice(path, baudRate, readTotalTimeout, lines);
    } catch (...) {
        LockFile.Release();
        throw;
    }
}

void ComPort::OpenDevice(const std::string& path, std::uint32_t baudRate,
                         std::uint32_t readTotalTimeout, LineControl lines) {
    // With O_NONBLOCK, reads and writes return at once and the poll loops do the waiting. O_NOCTTY
    // keeps the port from becoming the controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error(OpenFailureText(path, errno));
    }
    // Owned takes the descriptor at once, so each early exit below closes it through Release.
    Owned.Replace(fd);
    if (!::isatty(fd)) {
        Owned.Release();
        throw std::runtime_error(OpenFailureText(path, ENOTTY));
    }
    // The exclusive mark below does not stop root; the lock that other
    // serial programs take on the descriptor does (and tells who holds it).
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        Owned.Release();
        throw std::runtime_error(OpenFailureText(path, BusyReason(FlockHolder(path))));
    }
    // Fd is set only after the checks, so IsOpen stays false when one of them fails.
    Fd = fd;
    Attached = false;
    ModemControlAvailable = true;
    {
        const std::lock_guard lock(PortLock);
        Lost = false;
    }
    try {
        ::ioctl(fd, TIOCEXCL); // later opens by other programs fail with EBUSY
        ApplyLineSettings(fd, baudRate);
        RequestLowLatency(fd);
        // Every time-out starts at 0 except the total read constant, so reads have no interval
        // limit until SetTimeouts adds one.
        Timeouts = CommTimeouts{};
        Timeouts.ReadTotalTimeoutConstant = readTotalTimeout;
        const bool raise = lines == lcEnable;
        // lcEnable raises both DTR and RTS and lcDisable drops both. A line without modem control
        // only clears ModemControlAvailable here.
        ChangeLines(TIOCM_DTR | TIOCM_RTS, raise);
    } catch (...) {
        // With Fd already set, Close releases the descriptor, its flock and the lock file.
        Close();
        throw;
    }
}

void ComPort::Attach(int fd) {
    // A negative descriptor returns before Close, so the current port stays as it was.
    if (fd < 0) {
        return;
    }
    Close();
    struct stat info {};
    // Only the descriptor's type is checked. It is not locked, marked exclusive or reconfigured,
    // and Owned does not take it, so Close never closes it.
    if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) {
        throw std::runtime_error(channels::text::BadPortHandle);
    }
    Fd = fd;
    Attached = true;
    ModemControlAvailable = true;
    Timeouts = CommTimeouts{};
    const std::lock_guard lock(PortLock);
    Lost = false;
}

void ComPort::Close() {
    // On a closed port, only a lock file that may still be held is released.
    if (!IsOpen()) {
        LockFile.Release();
        return;
    }
    // The watcher polls Fd, so it is stopped before the descriptor is given up.
    StopWatching();
    ForgetDescriptor();
}

void ComPort::ForgetDescriptor() {
    // An adopted descriptor is only forgotten: its exclusive mark and the descriptor itself stay
    // with its owner.
    if (!Attached) {
        // The exclusive mark belongs to the terminal, not to this descriptor:
        // lift it so that the next program (or the next open) gets the port.
        ::ioctl(Fd, TIOCNXCL);
        Owned.Release(); // and with the descriptor its flock
        LockFile.Release();
    }
    Fd = -1;
    Attached = false;
    // Clearing Lost means a port reopened later starts usable.
    const std::lock_guard lock(PortLock);
    Lost = false;
}

void ComPort::CheckOpen() const {
    if (!IsOpen()) {
        throw std::runtime_error(channels::text::PortNotOpen);
    }
}

// Lost is read under PortLock because the watcher thread may set it at any moment.
void ComPort::CheckUsable() const {
    CheckOpen();
    const std::lock_guard lock(PortLock);
    if (Lost) {
        throw std::runtime_error(channels::text::PortLost);
    }
}

void ComPort::MarkLost() {
    const std::lock_guard lock(PortLock);
    Lost = true;
}

void ComPort::RaiseLost() {
    MarkLost();
    throw std::runtime_error(channels::text::PortLost);
}

ComPort::Wait ComPort::WaitFor(short events, int timeoutMs, short& revents) const {
    // The second entry watches the cancel token's descriptor. With no token its fd is -1, and poll
    // ignores a negative fd.
    pollfd items[2] = {{Fd, events, 0}, {Cancel ? Cancel->Fd() : -1, POLLIN, 0}};
    for (;;) {
        const int ready = ::poll(items, 2, timeoutMs);
        if (ready < 0) {
            // After a signal, poll is called again with the same timeoutMs.
            if (errno == EINTR) {
                continue;
            }
            RaiseLastOsError();
        }
        // Cancellation wins when it is reported in the same poll as readiness.
        if (items[1].revents & POLLIN) {
            return Wait::Cancelled;
        }
        revents = items[0].revents;
        // Ready also covers a hang-up on the port, which the caller reads from revents.
        return ready == 0 ? Wait::Timeout : Wait::Ready;
    }
}

std::size_t ComPort::Read(void* buffer, std::size_t size, const FrameComplete& complete,
                          std::chrono::milliseconds gap) {
    CheckUsable();
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    // The total limit as CommTimeouts defines it. For example, multiplier 2, constant 1000 and
    // size 100 give 1200 ms. A result of 0 means no total limit.
    const std::uint64_t totalMs = std::uint64_t{Timeouts.ReadTotalTimeoutMultiplier} * size +
                                  Timeouts.ReadTotalTimeoutConstant;
    const Clock::time_point totalEnd = Clock::now() + std::chrono::milliseconds(totalMs);
    Clock::time_point quietEnd{};
    std::size_t count = 0;
    while (count < size) {
        // The interval limit applies only after the first byte, and only when ReadIntervalTimeout
        // is nonzero; with neither limit the wait has none.
        const bool quietLimit = count > 0 && Timeouts.ReadIntervalTimeout != 0;
        const int timeoutMs = MillisecondsLeft(
            Nearer(totalMs ? &totalEnd : nullptr, quietLimit ? &quietEnd : nullptr));
        // A 0 means the nearer deadline has passed, and the read returns what it has, possibly 0
        // bytes, without raising.
        if (timeoutMs == 0) {
            break;
        }
        short revents = 0;
        const Wait wait = WaitFor(POLLIN, timeoutMs, revents);
        if (wait == Wait::Cancelled) {
            throw std::runtime_error(channels::text::Cancelled);
        }
        if (wait == Wait::Timeout) {
            continue; // the deadline decides on the next pass
        }
        int available = 0;
        // FIONREAD gives the number of bytes waiting, so the read never asks for more than has
        // arrived.
        if (::ioctl(Fd, FIONREAD, &available) != 0) {
            if (IsLineLost(errno)) {
                RaiseLost();
            }
            RaiseLastOsError();
        }
        if (available <= 0) {
            // Readable with nothing to read: end of file, the line hung up.
            RaiseLost();
        }
        const std::size_t wanted = std::min(size - count, static_cast<std::size_t>(available));
        const ssize_t got = ::read(Fd, bytes + count, wanted);
        if (got > 0) {
            count += static_cast<std::size_t>(got);
            // quietEnd is renewed after every chunk: a whole frame waits only gap for more,
            // otherwise the full interval. With gap 2 ms and interval 20 ms, a complete frame ends
            // 2 ms after its last byte. A further byte that leaves the frame incomplete brings
            // back the 20 ms. Because quietLimit needs a nonzero interval, gap has no effect when
            // ReadIntervalTimeout is 0.
            const bool whole = complete && complete(bytes, count);
            quietEnd = Clock::now() +
                       (whole ? gap : std::chrono::milliseconds(Timeouts.ReadIntervalTimeout));
        } else if (got == 0 || IsLineLost(errno)) {
            RaiseLost();
        } else if (errno != EAGAIN && errno != EINTR) {
            RaiseLastOsError();
        }
    }
    return count;
}

void ComPort::Write(const void* buffer, std::size_t size) {
    CheckUsable();
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    const std::uint64_t totalMs = std::uint64_t{Timeouts.WriteTotalTimeoutMultiplier} * size +
                                  Timeouts.WriteTotalTimeoutConstant;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(totalMs);
    std::size_t sent = 0;
    while (sent < size) {
        const int timeoutMs = MillisecondsLeft(totalMs ? &end : nullptr);
        // Unlike Read, running out of time in Write raises, even when part of the buffer has
        // already gone out.
        if (timeoutMs == 0) {
            throw os_error(ETIMEDOUT);
        }
        short revents = 0;
        const Wait wait = WaitFor(POLLOUT, timeoutMs, revents);
        if (wait == Wait::Cancelled) {
            throw std::runtime_error(channels::text::Cancelled);
        }
        if (wait == Wait::Timeout) {
            continue;
        }
        // A hang-up raises here only when the port is not also writable; otherwise the write
        // reports the state itself.
        if ((revents & HangUpEvents) && !(revents & POLLOUT)) {
            RaiseLost();
        }
        // A partial write is continued from `sent` on the next pass.
        const ssize_t put = ::write(Fd, bytes + sent, size - sent);
        if (put > 0) {
            sent += static_cast<std::size_t>(put);
        } else if (put < 0 && IsLineLost(errno)) {
            RaiseLost();
        } else if (put < 0 && errno != EAGAIN && errno != EINTR) {
            RaiseLastOsError();
        }
    }
}

void ComPort::Purge() {
    CheckUsable();
    // TCIOFLUSH discards both unread input and unsent output.
    if (::tcflush(Fd, TCIOFLUSH) != 0) {
        if (IsLineLost(errno)) {
            RaiseLost();
        }
        RaiseLastOsError();
    }
}

CommTimeouts ComPort::GetTimeouts() const {
    // The time-outs live in this object, not in the driver; Read and Write apply them on each
    // call.
    CheckOpen();
    return Timeouts;
}

void ComPort::SetTimeouts(const CommTimeouts& timeouts) {
    CheckOpen();
    Timeouts = timeouts;
}

void ComPort::ChangeLines(int bits, bool raise) {
    // Missing modem control is remembered and not raised; a lost line raises PortLost.
    switch (ChangeModemLines(Fd, bits, raise)) {
    case ModemControl::Done:
        break;
    case ModemControl::NotSupported:
        ModemControlAvailable = false;
        break;
    case ModemControl::LineLost:
        RaiseLost();
    }
}

void ComPort::SetDtr() {
    // CheckUsable rather than CheckOpen, so a lost port raises before any ioctl.
    CheckUsable();
    ChangeLines(TIOCM_DTR, true);
}

void ComPort::ClrDtr() {
    CheckUsable();
    ChangeLines(TIOCM_DTR, false);
}

void ComPort::SetRts() {
    CheckUsable();
    ChangeLines(TIOCM_RTS, true);
}

void ComPort::ClrRts() {
    CheckUsable();
    ChangeLines(TIOCM_RTS, false);
}

void ComPort::WatchEvents(std::uint32_t mask, platform::MailAddress notify, unsigned message) {
    CheckOpen();
    // A running watcher is stopped first, so the mask and address are not changed while it reads
    // them.
    StopWatching();
    WatchMask = mask;
    NotifyWindow = std::move(notify);
    NotifyMessage = message;
    Start();
}

void ComPort::StopWatching() {
    if (!Started()) {
        return;
    }
    // Cancelling makes StopEvent's descriptor readable, which ends Run's poll. Resetting it after
    // the join lets a later WatchEvents start the watcher again.
    StopEvent.Cancel();
    Join();
    StopEvent.Reset();
}

namespace {

// The modem status lines, or nothing when the line has none (or they cannot
// be read: the watcher must not raise).
ModemControl SafeReadModemLines(int fd, int& lines) {
    try {
        return ReadModemLines(fd, lines);
    } catch (const std::exception&) {
        return ModemControl::NotSupported;
    }
}

} // namespace

void ComPort::Run() {
    int lines = 0;
    // Without readable modem lines, the watcher uses no poll timeout and waits only for a hang-up
    // or the stop.
    bool modemControl = SafeReadModemLines(Fd, lines) == ModemControl::Done;
    pollfd items[2] = {{StopEvent.Fd(), POLLIN, 0}, {Fd, 0, 0}};
    for (;;) {
        // With no events asked for, poll still reports a hang-up.
        items[0].revents = items[1].revents = 0;
        // Modem lines are sampled every WatchInterval, since poll does not wait on their changes.
        // A change that reverts between two samples is not reported.
        const int timeoutMs = modemControl ? static_cast<int>(WatchInterval.count()) : -1;
        if (::poll(items, 2, timeoutMs) < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Any other poll failure leaves the loop for the final wait without marking the line
            // lost.
            break;
        }
        // The stop is checked before the port's events, so it ends the watcher even in a pass that
        // also saw a hang-up.
        if (items[0].revents & POLLIN) {
            return;
        }
        bool hungUp = (items[1].revents & HangUpEvents) != 0;
        std::uint32_t events = 0;
        if (!hungUp && modemControl) {
            int now = 0;
            switch (SafeReadModemLines(Fd, now)) {
            case ModemControl::Done:
                // Only changes within WatchMask are reported. `lines` is updated either way, so
                // the next comparison starts from this reading.
                events = ChangedEvents(lines, now) & WatchMask;
                lines = now;
                break;
            case ModemControl::NotSupported:
                modemControl = false;
                break;
            case ModemControl::LineLost:
                hungUp = true;
                break;
            }
        }
        if (hungUp) {
            MarkLost();
            // EV_HANGUP is added to any changes seen in the same pass, whatever the mask.
            NotifyWindow.Post(NotifyMessage, events | EV_HANGUP, 0);
            break;
        }
        if (events) {
            NotifyWindow.Post(NotifyMessage, events, 0);
        }
    }
    // The hang-up stays (poll would keep reporting it): wait for the stop.
    pollfd stop{StopEvent.Fd(), POLLIN, 0};
    // Retries after signals and returns once the stop fires or poll fails some other way.
    while (::poll(&stop, 1, -1) < 0 && errno == EINTR) {
    }
}

} // namespace comprt
