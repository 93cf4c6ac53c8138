/*
 * Checks that ComPort.Open refuses a line that is already held, and that the refusal names the
 * holding process by number and command name. The hold is the lock file in the folder set by
 * SetLockFolder or, when no file can be written there, the flock alone. A lock file naming a live
 * process keeps the port. One naming an ended process, holding no number or empty is taken over
 * and rewritten with this process's number. Close and the destructor remove only a lock file the
 * port wrote itself.
 */
#include "channels/serial/comprt/ComPort.h"
#include "channels/serial/comprt/UucpLockFile.h"
#include "support/ChildProcess.h"
#include "support/PtyDevice.h"
#include "support/TempFolder.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

// The locks that keep two programs off one serial line, root included: the
// UUCP lock file other serial programs look for, the descriptor's flock,
// and the holder named in the failure.
namespace channels::testing {
namespace {

namespace fs = std::filesystem;
using comprt::ComPort;

// The text Open raises, "" when it opens.
std::string OpenFailure(ComPort& port, const std::string& path) {
    try {
        port.Open(path, 19200, 1000);
    } catch (const std::exception& failure) {
        return failure.what();
    }
    return {};
}

std::string OwnName() {
    // /proc/self/comm holds the command name the kernel shows for this process, ending in a line
    // feed that is cut off here.
    std::string name = ReadWholeFile("/proc/self/comm");
    return name.substr(0, name.find('\n'));
}

std::string BusyText(const std::string& path, pid_t holder, const std::string& name) {
    return "COM-порт не открыт: " + path + ": порт занят (процесс " + std::to_string(holder) +
           ", " + name + ")";
}

// What a lock file holding `pid` contains: ten characters and a line feed.
std::string LockContent(pid_t pid) {
    char text[16];
    // %10d right-aligns the number in ten characters: pid 4242 gives six spaces, "4242" and a line
    // feed. The 16 bytes hold those 11 characters and the terminating null.
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
    return text;
}

TEST(PortLocks, ASecondOpenOfAnOpenPortIsBusyAndNamesTheHolder) {
    TempFolder folder;
    struct Case {
        const char* name;
        fs::path lockFolder;
        bool lockFile; // the UUCP file can be written there
    };
    // When the lock folder is missing or is a plain file, no lock file is written, and the flock
    // on the descriptor alone must turn the second open away.
    const Case cases[] = {
        {"lock folder writable", folder.Path(), true},
        {"no lock folder: the flock alone", folder / "no-such-folder", false},
        {"lock folder is a file: the flock alone", folder / "plain-file", false},
    };
    WriteWholeFile(folder / "plain-file", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyDevice device;
        const fs::path lockFile = c.lockFolder / comprt::LockFileName(device.SlavePath());
        ComPort first;
        first.SetLockFolder(c.lockFolder);
        first.Open(device.SlavePath(), 19200, 1000);
        EXPECT_EQ(fs::exists(lockFile), c.lockFile);
        if (c.lockFile) {
            EXPECT_EQ(ReadWholeFile(lockFile), LockContent(::getpid()));
        }

        ComPort second;
        second.SetLockFolder(c.lockFolder);
        EXPECT_EQ(OpenFailure(second, device.SlavePath()),
                  BusyText(device.SlavePath(), ::getpid(), OwnName()))
            << "the exclusive mode of the terminal alone does not stop root";
        EXPECT_FALSE(second.IsOpen());
        // The refused Open must neither delete nor rewrite the holder's file.
        EXPECT_EQ(fs::exists(lockFile), c.lockFile) << "the refused open kept the holder's file";

        first.Close();
        EXPECT_FALSE(fs::exists(lockFile)) << "closing the port removes its lock file";
        // After the holder closes, the second port opens and, where it can, writes its own lock
        // file. Its destructor at the end of the iteration removes that file, as the final folder
        // listing checks.
        EXPECT_EQ(OpenFailure(second, device.SlavePath()), "");
        EXPECT_EQ(fs::exists(lockFile), c.lockFile);
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder.Path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"plain-file"}) << "no lock or temporary file is left";
}

TEST(PortLocks, AnotherProgramsLockFileKeepsThePortAStaleOneIsTakenOver) {
    TempFolder folder;
    PtyDevice device;
    const fs::path lockFile = folder / comprt::LockFileName(device.SlavePath());
    // The sleeping child is a live holder; /bin/true, waited for until it exits, gives a process
    // number that is no longer running.
    support::ChildProcess live("/bin/sleep", {"600"});
    support::ChildProcess gone("/bin/true", {});
    ASSERT_GT(live.Pid, 0);
    ASSERT_EQ(gone.Wait(std::chrono::seconds(10)), 0);
    struct Case {
        const char* name;
        std::string content;
        bool busy;
    };
    // A live process number keeps the port whether it is padded or not; content that names no
    // running process counts as stale.
    const Case cases[] = {
        {"a live process", LockContent(live.Pid), true},
        {"a live process, written without padding", std::to_string(live.Pid) + "\n", true},
        {"a process that has ended", LockContent(gone.Pid), false},
        {"no process number", "garbage\n", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWholeFile(lockFile, c.content);
        {
            ComPort port;
            port.SetLockFolder(folder.Path());
            const std::string failure = OpenFailure(port, device.SlavePath());
            if (c.busy) {
                // The holder is named by its command name, so the child shows as sleep.
                EXPECT_EQ(failure, BusyText(device.SlavePath(), live.Pid, "sleep"));
                EXPECT_FALSE(port.IsOpen());
            } else {
                EXPECT_EQ(failure, "");
                EXPECT_EQ(ReadWholeFile(lockFile), LockContent(::getpid()));
            }
        }
        EXPECT_EQ(fs::exists(lockFile), c.busy) << "only a file of our own is removed";
        if (c.busy) {
            EXPECT_EQ(ReadWholeFile(lockFile), c.content);
        }
    }
}

TEST(PortLocks, TheLockFileIsNamedAfterTheDeviceBehindTheName) {
    TempFolder folder;
    PtyDevice device;
    const fs::path link = folder / "by-id-link";
    fs::create_symlink(device.SlavePath(), link);
    const std::string pts = "pts_" + fs::path(device.SlavePath()).filename().string();
    struct Case {
        std::string device;
        std::string lockName;
    };
    // The name is LCK.. followed by the device's path below /dev, with slashes turned into
    // underscores, after links are resolved; so the by-id link locks the same pts device. A path
    // that does not exist keeps its own name, and one outside /dev uses only its last part.
    const Case cases[] = {
        {"/dev/rx58-no-such-tty", "LCK..rx58-no-such-tty"},
        {"/dev/serial/rx58-missing/port0", "LCK..serial_rx58-missing_port0"},
        {device.SlavePath(), "LCK.." + pts},
        {link.string(), "LCK.." + pts}, // a stable name locks its device
        {"/tmp/rx58-not-under-dev", "LCK..rx58-not-under-dev"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(comprt::LockFileName(c.device), c.lockName) << c.device;
}

} // namespace
} // namespace channels::testing
