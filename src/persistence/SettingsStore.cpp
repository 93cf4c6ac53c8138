#include "persistence/SettingsStore.h"

#include "persistence/AtomicFile.h"
#include "persistence/FileReader.h"
#include "persistence/KeptAsideStore.h"
#include "persistence/RegistryText.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace persistence {
namespace {

// A settings file is a few kilobytes; anything beyond this is damage.
constexpr std::size_t MaxStoreBytes = 4 * 1024 * 1024;
// A writer holds the lock for milliseconds; waiting longer means a stuck
// process, and a store is better given up than a window hung.
constexpr auto LockWait = std::chrono::seconds(5);
constexpr auto LockRetry = std::chrono::milliseconds(5);

std::filesystem::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return ".";
}

// An exclusive flock on the lock file, held while the object lives. flock
// belongs to the open file, so threads of one process exclude each other
// as well as processes do.
class StoreLock {
public:
    explicit StoreLock(const std::filesystem::path& lockFile) {
        Fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (Fd < 0)
            return;
        const auto deadline = std::chrono::steady_clock::now() + LockWait;
        while (::flock(Fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) ||
                std::chrono::steady_clock::now() >= deadline) {
                ::close(Fd);
                Fd = -1;
                return;
            }
            std::this_thread::sleep_for(LockRetry);
        }
    }
    ~StoreLock() {
        if (Fd >= 0)
            ::close(Fd);
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    bool Held() const { return Fd >= 0; }

private:
    int Fd = -1;
};

// The file's bytes; a missing file reads as empty. False when the file is
// there but cannot be read: it must then not be replaced.
bool ReadStoreBytes(const std::filesystem::path& file, std::string& bytes) {
    int error = 0;
    if (ReadFilePrefix(file, MaxStoreBytes, bytes, error))
        return true;
    bytes.clear();
    return error == ENOENT;
}

// "<file>.damaged-YYYYMMDD-HHMMSS", with "-2", "-3" … when that name is taken.
std::filesystem::path KeptAsideName(const std::filesystem::path& file, int attempt) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = file.filename().string() + ".damaged-" + stamp;
    if (attempt > 1)
        name += "-" + std::to_string(attempt);
    return file.parent_path() / name;
}

// Gives the file's present content a second name that no other file has;
// the store then replaces the file under its own name. A hard link keeps
// the very bytes; a file system without links gets a copy.
std::optional<std::filesystem::path> KeepAside(const std::filesystem::path& file) {
    constexpr int Attempts = 100;
    for (int attempt = 1; attempt <= Attempts; ++attempt) {
        const std::filesystem::path aside = KeptAsideName(file, attempt);
        if (::link(file.c_str(), aside.c_str()) == 0)
            return aside;
        if (errno == EEXIST)
            continue;
        std::error_code ec;
        if (std::filesystem::copy_file(file, aside, std::filesystem::copy_options::none, ec))
            return aside;
        if (ec != std::errc::file_exists)
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

SettingsStore::SettingsStore(std::filesystem::path file) : StoreFile(std::move(file)) {}

SettingsStore SettingsStore::ForCurrentUser() {
    if (const char* dir = std::getenv(ConfigDirVariable); dir && *dir)
        return SettingsStore(std::filesystem::path(dir) / StoreFileName);
    std::filesystem::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        config = xdg;
    else
        config = HomeFolder() / ".config";
    return SettingsStore(config / "Veldrin" / StoreFileName);
}

std::filesystem::path SettingsStore::LockFile() const {
    std::filesystem::path lock = StoreFile;
    lock += ".lock";
    return lock;
}

RegistryDocument SettingsStore::Read() const {
    std::string bytes;
    ReadStoreBytes(StoreFile, bytes);
    return ParseRegistryFile(bytes).Document;
}

bool SettingsStore::Update(const std::function<void(RegistryDocument&)>& change) const {
    std::error_code ec;
    if (StoreFile.has_parent_path())
        std::filesystem::create_directories(StoreFile.parent_path(), ec);
    StoreLock lock(LockFile());
    if (!lock.Held())
        return false;
    std::string before;
    if (!ReadStoreBytes(StoreFile, before))
        return false;
    const RegistryParse parsed = ParseRegistryFile(before);
    RegistryDocument document = parsed.Document;
    change(document);
    if (document == parsed.Document)
        return true;
    // What did not parse is still the user's: it goes aside whole before
    // the file is replaced, or the file is not replaced at all.
    if (parsed.Damaged) {
        const auto aside = KeepAside(StoreFile);
        if (!aside)
            return false;
        NoteKeptAsideStore({StoreFile, *aside});
    }
    const std::string after = FormatRegistryText(document);
    AtomicFileWriter writer;
    return writer.Open(StoreFile, 0600) && writer.Write(after.data(), after.size()) &&
           writer.Commit();
}

} // namespace persistence
