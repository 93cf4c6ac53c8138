#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace comprt {

// The lock file that serial programs on Linux agree on (the UUCP "HDB"
// convention): <folder>/LCK..<device>, holding the owner's PID as ten
// characters, right-aligned, and a line feed. A file whose process has gone
// (or that holds no PID at all) is stale and is taken over.
//
// The device's name is its path below /dev with every '/' made '_' (the
// way the other users of the convention name pseudo-terminals too:
// /dev/pts/3 is LCK..pts_3), after symbolic links are followed, so that a
// /dev/serial/by-id name and the kernel name take the same lock.
class UucpLockFile {
public:
    enum class Outcome {
        Taken,       // the file is ours until Release
        Busy,        // a live process holds it (Holder)
        Unavailable, // the folder cannot be written: go on without the file
    };

    UucpLockFile() = default;
    ~UucpLockFile() { Release(); }
    UucpLockFile(const UucpLockFile&) = delete;
    UucpLockFile& operator=(const UucpLockFile&) = delete;

    // Takes the lock of `device` in `folder` (releasing one held before).
    Outcome Take(const std::string& device, const std::filesystem::path& folder);
    // Removes the file, if it is still ours. Nothing when none is held.
    void Release();

    bool Held() const { return !File.empty(); }
    // The process that holds the lock after Take answered Busy.
    pid_t Holder() const { return BusyHolder; }

private:
    std::filesystem::path File; // empty while no lock is held
    pid_t BusyHolder = 0;
};

// "LCK..ttyUSB0" for /dev/ttyUSB0 (see UucpLockFile).
std::string LockFileName(const std::string& device);

// Where lock files are kept: /run/lock, or the folder that the environment
// variable RX58_LOCK_DIR names (the test suite points it at a folder of its
// own so that it never leaves files in the system's).
std::filesystem::path DefaultLockFolder();

} // namespace comprt
