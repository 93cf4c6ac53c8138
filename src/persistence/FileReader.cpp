/*
 * Reads a regular file front to back through one 64 KiB buffer, refilled by a single read call
 * each time Read has drained it. Open records the file size, and Consumed counts the bytes handed
 * out, so Remaining is their difference. A read failure is kept in LastError and stops all later
 * fills. ReadFilePrefix sizes its string from Remaining and then shrinks it to what Read actually
 * delivered.
 */
#include "persistence/FileReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace persistence {
namespace {

constexpr std::size_t BufferSize = 64 * 1024;

} // namespace

FileReader::~FileReader() {
    if (Fd >= 0)
        ::close(Fd);
}

bool FileReader::Open(const std::filesystem::path& file) {
    // Reopening closes the previous descriptor and resets every position, so one reader can be
    // reused.
    if (Fd >= 0)
        ::close(Fd);
    LastError = 0;
    Consumed = 0;
    BufferBegin = BufferEnd = 0;
    Fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) {
        LastError = errno;
        return false;
    }
    struct stat info {};
    if (::fstat(Fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // A failed fstat leaves `info` zeroed, so it reports EINVAL like any non-directory special
        // file.
        LastError = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(Fd);
        Fd = -1;
        return false;
    }
    // Taken once here: a file that grows later still reads to its new end, but Remaining ignores
    // the growth.
    FileSize = static_cast<std::uint64_t>(info.st_size);
    Buffer.resize(BufferSize);
    return true;
}

bool FileReader::Fill() {
    BufferBegin = BufferEnd = 0;
    // Only EINTR retries; once LastError is set, no further read is tried.
    while (Fd >= 0 && LastError == 0) {
        const ssize_t n = ::read(Fd, Buffer.data(), Buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            LastError = errno;
            return false;
        }
        BufferEnd = static_cast<std::size_t>(n);
        // A read of zero bytes is end of file: the buffer stays empty and Read stops.
        return n > 0;
    }
    return false;
}

std::size_t FileReader::Read(void* data, std::size_t size) {
    auto* out = static_cast<std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        if (BufferBegin == BufferEnd && !Fill())
            break;
        // With 10 bytes wanted and 4 buffered, 4 are copied, then Fill runs and the other 6
        // follow.
        const std::size_t n = std::min(size - done, BufferEnd - BufferBegin);
        std::memcpy(out + done, Buffer.data() + BufferBegin, n);
        BufferBegin += n;
        done += n;
    }
    Consumed += done;
    return done;
}

std::uint64_t FileReader::Remaining() const {
    // Clamped to zero when more was read than the size seen at Open.
    return FileSize > Consumed ? FileSize - Consumed : 0;
}

bool ReadFilePrefix(const std::filesystem::path& file, std::size_t limit, std::string& content,
                    int& error) {
    content.clear();
    FileReader reader;
    if (!reader.Open(file)) {
        error = reader.Error();
        return false;
    }
    content.resize(static_cast<std::size_t>(std::min<std::uint64_t>(limit, reader.Remaining())));
    // Shrinks the string when the file ended before the size seen at Open.
    content.resize(reader.Read(content.data(), content.size()));
    if (reader.Error() != 0) {
        error = reader.Error();
        content.clear();
        return false;
    }
    return true;
}

} // namespace persistence
