/*
 * Buffers stream output in 64 KiB and writes it to a raw descriptor. The first errno that fails a
 * write is remembered, and after that every later write is refused. Drain empties the buffer
 * through WriteOut. overflow, sync and xsputn all go through Drain, and the destructor drains
 * whatever is left.
 */
#include "cli/FdOutputBuffer.h"

#include <cerrno>
#include <unistd.h>

namespace cli {

FdOutputBuffer::FdOutputBuffer(int fd) : Fd(fd) {
    // The whole array is the put area, and nothing has been written into it yet.
    setp(Buffer.data(), Buffer.data() + Buffer.size());
}

FdOutputBuffer::~FdOutputBuffer() {
    Drain();
}

bool FdOutputBuffer::WriteOut(const char* data, std::size_t size) {
    // After the first failure nothing more is sent, so Error keeps that first cause.
    if (FirstError != 0)
        return false;
    while (size > 0) {
        // A short write moves the pointer on, and the loop sends the rest. EINTR retries the same
        // call.
        const ssize_t n = ::write(Fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            FirstError = errno;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool FdOutputBuffer::Drain() {
    const bool ok = WriteOut(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    // The put area is reset even when the write failed, which drops the unsent bytes instead of
    // keeping them.
    setp(Buffer.data(), Buffer.data() + Buffer.size());
    return ok;
}

FdOutputBuffer::int_type FdOutputBuffer::overflow(int_type c) {
    if (!Drain())
        return traits_type::eof();
    // eof means "flush only"; any other value is stored in the now empty buffer.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int FdOutputBuffer::sync() {
    return Drain() ? 0 : -1;
}

std::streamsize FdOutputBuffer::xsputn(const char* data, std::streamsize size) {
    if (FirstError != 0)
        return 0;
    const auto room = static_cast<std::streamsize>(epptr() - pptr());
    if (size <= room) {
        traits_type::copy(pptr(), data, static_cast<std::size_t>(size));
        pbump(static_cast<int>(size));
        return size;
    }
    // A block larger than the free room is written directly after the pending bytes, without being
    // copied into the buffer.
    if (!Drain() || !WriteOut(data, static_cast<std::size_t>(size)))
        return 0;
    return size;
}

} // namespace cli
