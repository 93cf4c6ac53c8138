/*
 * Finds who holds a device by reading the kernel's own lists. FlockHolder matches the device
 * node's file-system device and inode against each FLOCK entry of /proc/locks. ProcessName reads a
 * process's comm file.
 */
#include "channels/serial/comprt/LockHolders.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace comprt {

pid_t FlockHolder(const std::string& path) {
    struct stat device {};
    if (::stat(path.c_str(), &device) != 0) {
        return 0;
    }
    // "1: FLOCK  ADVISORY  WRITE 1234 00:1b:4 0 EOF"; a waiter's line has
    // "->" after the number and is not a holder.
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, where;
        long pid = 0;
        // A waiter's line has "->" where the kind is read, so the FLOCK test drops it along with
        // POSIX and other lock kinds.
        if (!(fields >> number >> kind >> mode >> access >> pid >> where) || kind != "FLOCK") {
            continue;
        }
        unsigned devMajor = 0, devMinor = 0;
        unsigned long inode = 0;
        // The where field is major:minor in hex and then the inode in decimal; the first line that
        // matches the stat of the path wins.
        if (std::sscanf(where.c_str(), "%x:%x:%lu", &devMajor, &devMinor, &inode) == 3 &&
            devMajor == major(device.st_dev) && devMinor == minor(device.st_dev) &&
            inode == device.st_ino && pid > 0) {
            return static_cast<pid_t>(pid);
        }
    }
    return 0;
}

std::string ProcessName(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    // When the process is missing the stream has failed, so the name stays empty.
    std::getline(comm, name);
    return name;
}

} // namespace comprt
