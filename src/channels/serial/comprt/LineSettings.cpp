/*
 * Sets up a serial line for this program. ApplyLineSettings looks the requested rate up in a fixed
 * table of standard speeds and writes a raw 8N1 termios with no flow control. RequestLowLatency
 * tries a driver flag and drops any failure. The modem-line calls sort an ioctl result into Done,
 * NotSupported or LineLost and raise on anything else. IsLineLost is the one error test that
 * callers share with these calls.
 */
#include "channels/serial/comprt/LineSettings.h"

#include "platform/OsError.h"

#include <cerrno>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <termios.h>

namespace comprt {

namespace {

struct SpeedEntry {
    std::uint32_t Rate;
    speed_t Code;
};

constexpr SpeedEntry Speeds[] = {
    {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},   {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600}, {115200, B115200},
    {230400, B230400}, {460800, B460800}, {921600, B921600},
};

bool NoModemControl(int error) {
    return error == ENOTTY || error == EINVAL;
}

} // namespace

bool IsLineLost(int error) {
    return error == EIO || error == ENXIO || error == ENODEV || error == EPIPE;
}

void ApplyLineSettings(int fd, std::uint32_t baudRate) {
    const SpeedEntry* speed = nullptr;
    for (const auto& entry : Speeds) {
        if (entry.Rate == baudRate) {
            speed = &entry;
        }
    }
    // A rate missing from the table, such as 250000, fails with EINVAL before the descriptor is
    // touched.
    if (!speed) {
        throw os_error(EINVAL);
    }
    termios line{};
    if (::tcgetattr(fd, &line) != 0) {
        RaiseLastOsError();
    }
    ::cfmakeraw(&line);
    line.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | ISTRIP | PARMRK | IGNPAR |
                                           IGNBRK | BRKINT);
    line.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    // CLOCAL makes the line ignore carrier, and HUPCL drops the modem lines on the last close.
    line.c_cflag |= CS8 | CREAD | CLOCAL | HUPCL;
    // With VMIN 1 and VTIME 0, a read waits for at least one byte and then returns whatever has
    // come, with no inter-byte timer.
    line.c_cc[VMIN] = 1;
    line.c_cc[VTIME] = 0;
    if (::cfsetispeed(&line, speed->Code) != 0 || ::cfsetospeed(&line, speed->Code) != 0) {
        RaiseLastOsError();
    }
    // TCSANOW applies the settings at once, without waiting for pending output to drain.
    if (::tcsetattr(fd, TCSANOW, &line) != 0) {
        RaiseLastOsError();
    }
}

void RequestLowLatency(int fd) {
    serial_struct serial{};
    // Read, set one flag, write back, so the other driver fields keep their values; the result of
    // the write is not looked at.
    if (::ioctl(fd, TIOCGSERIAL, &serial) == 0) {
        serial.flags |= ASYNC_LOW_LATENCY;
        ::ioctl(fd, TIOCSSERIAL, &serial);
    }
}

namespace {

// What a finished ioctl on the modem lines amounts to.
ModemControl Outcome(int result) {
    if (result == 0) {
        return ModemControl::Done;
    }
    // errno is read straight after the ioctl, before any other call can change it; ENOTTY or
    // EINVAL means the descriptor has no modem lines.
    if (NoModemControl(errno)) {
        return ModemControl::NotSupported;
    }
    if (IsLineLost(errno)) {
        return ModemControl::LineLost;
    }
    RaiseLastOsError();
}

} // namespace

ModemControl ChangeModemLines(int fd, int bits, bool raise) {
    return Outcome(::ioctl(fd, raise ? TIOCMBIS : TIOCMBIC, &bits));
}

ModemControl ReadModemLines(int fd, int& bits) {
    return Outcome(::ioctl(fd, TIOCMGET, &bits));
}

} // namespace comprt
