/*
 * Reads and writes the single non-blocking descriptor that a derived line class opens into Fd.
 * Read reports the number of bytes, or zero when nothing is there yet, or -1 when the line is
 * closed or has failed. Write keeps going until everything is sent, waiting whenever the
 * descriptor is full.
 */
#include "rx58sim/FdLine.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {

FdLine::~FdLine() {
    CloseFd();
}

void FdLine::CloseFd() {
    if (Fd >= 0)
        ::close(Fd);
    Fd = -1;
}

long FdLine::Read(std::uint8_t* buffer, std::size_t size) {
    if (Fd < 0)
        return -1;
    const ssize_t n = ::read(Fd, buffer, size);
    if (n > 0)
        return n;
    // EAGAIN and EINTR mean no data yet; a read of zero (end of file) falls through to -1, the
    // same as an error.
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return 0;
    return -1;
}

bool FdLine::Write(const std::uint8_t* data, std::size_t size, int stopFd) {
    while (size > 0) {
        if (Fd < 0)
            return false;
        const ssize_t n = Socket ? ::send(Fd, data, size, MSG_NOSIGNAL) : ::write(Fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return false;
        // When the descriptor is full, it waits for room up to WriteStall or until stopFd fires; a
        // timeout, a stop or an error on the descriptor abandons the rest of the data.
        const int ready = WaitFd(Fd, POLLOUT, stopFd, WriteStall);
        if (ready <= 0 || (ready & (POLLERR | POLLHUP | POLLNVAL)))
            return false;
    }
    return true;
}

} // namespace sim
