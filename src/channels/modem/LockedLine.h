#pragma once

#include "channels/serial/comprt/UucpLockFile.h"

#include <memory>
#include <unistd.h>
#include <utility>

namespace channels {

// A modem device opened for the dialler: its descriptor and the lock file
// taken for it. Both are let go together, when the line is closed, so the
// lock covers the whole call, its data phase included.
class LockedLine {
public:
    LockedLine() = default;
    LockedLine(int fd, std::unique_ptr<comprt::UucpLockFile> lock)
        : Descriptor(fd), Lock(std::move(lock)) {}
    ~LockedLine() { Close(); }
    LockedLine(LockedLine&& other) noexcept
        : Descriptor(std::exchange(other.Descriptor, -1)), Lock(std::move(other.Lock)) {}
    LockedLine& operator=(LockedLine&& other) noexcept {
        if (this != &other) {
            Close();
            Descriptor = std::exchange(other.Descriptor, -1);
            Lock = std::move(other.Lock);
        }
        return *this;
    }
    LockedLine(const LockedLine&) = delete;
    LockedLine& operator=(const LockedLine&) = delete;

    bool IsOpen() const { return Descriptor >= 0; }
    int Fd() const { return Descriptor; }

    // Closes the device first, then removes the lock file: another program
    // that sees the file gone finds the device free.
    void Close() {
        if (Descriptor >= 0) {
            ::close(Descriptor);
            Descriptor = -1;
        }
        Lock.reset();
    }

private:
    int Descriptor = -1;
    std::unique_ptr<comprt::UucpLockFile> Lock;
};

} // namespace channels
