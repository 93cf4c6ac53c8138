/*
 * Out-of-line members of KernelObject and Thread. The descriptor wrapper closes what it holds
 * before it keeps a new one. The thread wrapper starts Run on a std::thread and joins it if it is
 * still joinable.
 */
#include "channels/serial/comprt/KernelObject.h"
#include "channels/serial/comprt/Thread.h"
#include "platform/OsError.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace comprt {

void KernelObject::Replace(int fd) {
    // errno is saved first because the close in Release may change it, and the error raised must
    // be the one from the call that produced fd.
    const int error = errno;
    Release();
    Fd = fd;
    if (fd < 0) {
        throw os_error(error);
    }
}

void KernelObject::Release() {
    if (Fd >= 0) {
        ::close(Fd);
        Fd = -1;
    }
}

Thread::~Thread() {
    if (Handle.joinable()) {
        Handle.join();
    }
}

void Thread::Start() {
    try {
        Handle = std::thread([this] { Run(); });
    } catch (const std::system_error& failure) {
        // std::thread reports a failed start as system_error; its code value is passed on as the
        // os_error.
        throw os_error(failure.code().value());
    }
}

void Thread::Join() {
    if (Handle.joinable()) {
        Handle.join();
    }
}

} // namespace comprt
