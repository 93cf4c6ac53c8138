/*
 * Implements AtomicFileWriter with POSIX calls. Open creates a uniquely named temporary file
 * beside the resolved target. Write buffers up to 64 KiB and sends larger pieces straight to the
 * file. Commit flushes, fsyncs, closes and renames the file over the target. The first error is
 * kept, every later call then fails, and Discard, also run by the destructor, closes and deletes
 * whatever temporary file remains.
 */
#include "persistence/AtomicFile.h"

#include "persistence/WritableFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace persistence {
namespace {

constexpr std::size_t BufferSize = 64 * 1024;
constexpr int NameAttempts = 100;

std::filesystem::path TemporaryName(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    // Adds a per-thread random part to the pid and counter; e.g. target r.arc gives
    // .r.arc.tmp42_0_ followed by the random number.
    thread_local std::minstd_rand random{std::random_device{}()};
    std::string name = "." + target.filename().string() + ".tmp" + std::to_string(getpid()) + "_" +
                       std::to_string(counter.fetch_add(1)) + "_" + std::to_string(random());
    return target.parent_path() / name;
}

// Loops because write may take only part of the data; EINTR retries, and any other failure stores
// errno and returns false.
bool WriteAll(int fd, const char* data, std::size_t size, int& error) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void SyncFolder(const std::filesystem::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

AtomicFileWriter::~AtomicFileWriter() {
    Discard();
}

bool AtomicFileWriter::Fail(int error) {
    // Only the first error is kept, and 0 becomes EIO, so Error() is nonzero after any failure.
    if (FirstError == 0)
        FirstError = error != 0 ? error : EIO;
    return false;
}

bool AtomicFileWriter::Open(const std::filesystem::path& target, mode_t mode) {
    // Drops any earlier temporary file and error, so one object can be opened again.
    Discard();
    FirstError = 0;
    std::error_code ec;
    TargetPath = target;
    if (std::filesystem::is_symlink(target, ec)) {
        const auto resolved = std::filesystem::canonical(target, ec);
        if (!ec)
            TargetPath = resolved;
    }
    // A device node, a FIFO or a folder is never replaced by a file.
    if (const int error = ReplaceableFileError(TargetPath); error != 0)
        return Fail(error);
    struct stat existing {};
    // Permission bits are copied only from an existing regular file; otherwise the new file has
    // `mode` less the umask.
    const bool keepMode = ::stat(TargetPath.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        TemporaryPath = TemporaryName(TargetPath);
        Fd = ::open(TemporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (Fd >= 0)
            break;
        if (errno != EEXIST) {
            const int error = errno;
            TemporaryPath.clear();
            return Fail(error);
        }
    }
    if (Fd < 0) {
        TemporaryPath.clear();
        return Fail(EEXIST);
    }
    if (keepMode)
        ::fchmod(Fd, existing.st_mode & 07777);
    Buffer.reserve(BufferSize);
    return true;
}

bool AtomicFileWriter::Flush() {
    // After any failure the data is incomplete, so later calls refuse; EBADF is recorded only when
    // no error came first.
    if (FirstError != 0 || Fd < 0)
        return Fail(EBADF);
    int error = 0;
    const bool ok = WriteAll(Fd, Buffer.data(), Buffer.size(), error);
    Buffer.clear();
    return ok || Fail(error);
}

bool AtomicFileWriter::Write(const void* data, std::size_t size) {
    if (FirstError != 0 || Fd < 0)
        return Fail(EBADF);
    const char* bytes = static_cast<const char*>(data);
    // Example: with 60 KiB buffered, an 8 KiB write flushes the 60 KiB and buffers the 8, while a
    // 100 KiB write flushes and then goes straight to the file.
    if (Buffer.size() + size > BufferSize && !Flush())
        return false;
    if (size >= BufferSize) {
        int error = 0;
        return WriteAll(Fd, bytes, size, error) || Fail(error);
    }
    Buffer.insert(Buffer.end(), bytes, bytes + size);
    return true;
}

bool AtomicFileWriter::Commit() {
    if (!Flush())
        return false;
    // Synced before the rename so the renamed file's contents are already on disk.
    if (::fsync(Fd) != 0)
        return Fail(errno);
    const int fd = Fd;
    // Fd is cleared before close so Discard does not close the descriptor a second time, even when
    // close fails.
    Fd = -1;
    if (::close(fd) != 0) {
        Fail(errno);
        Discard();
        return false;
    }
    if (::rename(TemporaryPath.c_str(), TargetPath.c_str()) != 0) {
        Fail(errno);
        Discard();
        return false;
    }
    // Cleared so Discard and the destructor do not unlink that name after the rename.
    TemporaryPath.clear();
    // Syncs the folder so the rename itself reaches the disk; errors here are ignored.
    SyncFolder(TargetPath.parent_path());
    return true;
}

// Can run any number of times; FirstError is left as it was, so Error() still reports the failure.
void AtomicFileWriter::Discard() {
    if (Fd >= 0) {
        ::close(Fd);
        Fd = -1;
    }
    if (!TemporaryPath.empty()) {
        ::unlink(TemporaryPath.c_str());
        TemporaryPath.clear();
    }
    Buffer.clear();
}

} // namespace persistence
