#include "channels/serial/comprt/UucpLockFile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace comprt {

namespace fs = std::filesystem;

namespace {

// Two programs that find the same stale file may both remove it; the one
// that loses the race then finds the winner's file. A few rounds settle it.
constexpr int TakeRounds = 3;

// The PID a lock file holds; 0 when there is no file or it holds none.
pid_t ReadHolder(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return 0;
    }
    char text[32] = {};
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0) {
        return 0;
    }
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    const bool whole = end != text && std::all_of(end, text + got, [](char c) {
                           return c == ' ' || c == '\n' || c == '\r' || c == '\t';
                       });
    return whole && pid > 0 && pid <= 0x3fffffff ? static_cast<pid_t>(pid) : 0;
}

bool Alive(pid_t pid) {
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

bool WriteAll(int fd, const std::string& text) {
    return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// Creates `file` with `content`, never over an existing one, so that a
// reader sees either no file or the whole PID: the content goes into a file
// of a unique name first, which is then linked in place. Returns 0 or the
// errno of the failure (EEXIST: the lock file is there).
int Place(const fs::path& file, const std::string& content) {
    std::string temp = (file.parent_path() / "LTMP.XXXXXX").string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    const bool written = ::fchmod(fd, 0644) == 0 && WriteAll(fd, content);
    const int writeError = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temp.c_str());
        return writeError;
    }
    const int linked = ::link(temp.c_str(), file.c_str()) == 0 ? 0 : errno;
    ::unlink(temp.c_str());
    if (linked != EPERM && linked != ENOSYS && linked != EOPNOTSUPP) {
        return linked;
    }
    // A file system without hard links: create the file itself exclusively.
    const int direct = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (direct < 0) {
        return errno;
    }
    const bool done = WriteAll(direct, content);
    const int error = errno;
    ::close(direct);
    if (!done) {
        ::unlink(file.c_str());
        return error;
    }
    return 0;
}

} // namespace

std::string LockFileName(const std::string& device) {
    std::error_code error;
    fs::path real = fs::canonical(device, error);
    if (error) {
        real = device;
    }
    const std::string path = real.string();
    std::string name;
    if (path.rfind("/dev/", 0) == 0) {
        name = path.substr(5);
        std::replace(name.begin(), name.end(), '/', '_');
    } else {
        name = real.filename().string();
    }
    return "LCK.." + name;
}

fs::path DefaultLockFolder() {
    const char* folder = std::getenv("RX58_LOCK_DIR");
    return folder && *folder ? fs::path(folder) : fs::path("/run/lock");
}

UucpLockFile::Outcome UucpLockFile::Take(const std::string& device, const fs::path& folder) {
    Release();
    BusyHolder = 0;
    const fs::path file = folder / LockFileName(device);
    char content[16];
    std::snprintf(content, sizeof content, "%10d\n", static_cast<int>(::getpid()));
    for (int round = 0; round < TakeRounds; ++round) {
        const int placed = Place(file, content);
        if (placed == 0) {
            File = file;
            return Outcome::Taken;
        }
        // A file there tells of its holder even where we cannot write.
        const pid_t holder = ReadHolder(file);
        if (Alive(holder)) {
            BusyHolder = holder;
            return Outcome::Busy;
        }
        if (placed != EEXIST) {
            return Outcome::Unavailable;
        }
        if (::unlink(file.c_str()) != 0 && errno != ENOENT) {
            return Outcome::Unavailable; // a stale file we may not remove
        }
    }
    return Outcome::Unavailable;
}

void UucpLockFile::Release() {
    if (File.empty()) {
        return;
    }
    // Only our own file goes: one that another program put in its place
    // (after taking ours over as stale) stays.
    if (ReadHolder(File) == ::getpid()) {
        ::unlink(File.c_str());
    }
    File.clear();
}

} // namespace comprt
