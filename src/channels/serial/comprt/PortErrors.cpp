/*
 * Turns a refused open of a serial device into a message. The errno picks a fixed Russian reason:
 * a permission error looks up the group that owns the device, and a busy port looks up the flock
 * holder's PID and name. OpenFailureText puts the common prefix and the path in front of the
 * reason.
 */
#include "channels/serial/comprt/PortErrors.h"

#include "channels/core/ChanelTexts.h"
#include "channels/serial/comprt/LockHolders.h"
#include "platform/OsError.h"

#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <vector>

namespace comprt {

namespace {

// Name of the group that owns the device (the one a user must be in to use
// it), "dialout" when it cannot be told.
std::string OwningGroup(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        // 4096 bytes is a fixed room for the group record; when getgrgid_r fails or finds no
        // group, the fallback name is used.
        std::vector<char> buffer(4096);
        group entry{};
        group* found = nullptr;
        if (::getgrgid_r(info.st_gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->gr_name) {
            return found->gr_name;
        }
    }
    return "dialout";
}

} // namespace

std::string OpenFailureReason(const std::string& path, int error) {
    switch (error) {
    case ENOENT:
        return "такого порта нет";
    case EACCES:
    case EPERM:
        return "нет прав доступа; пользователь должен входить в группу «" + OwningGroup(path) + "»";
    case EBUSY:
        // FlockHolder answers 0 when no holder is listed, and BusyReason turns that into the
        // generic text.
        return BusyReason(FlockHolder(path));
    case ENXIO:
    case ENODEV:
        return "устройство отсутствует или отключено";
    case ENOTTY:
        return "это не последовательный порт";
    default:
        // Any other errno is shown as the platform's text for it.
        return platform::ErrnoText(error);
    }
}

std::string BusyReason(pid_t holder) {
    if (holder <= 0) {
        return "порт занят другой программой";
    }
    const std::string name = ProcessName(holder);
    // The name part is left out when the process has gone between the two lookups or its comm
    // cannot be read.
    return "порт занят (процесс " + std::to_string(holder) + (name.empty() ? "" : ", " + name) +
           ")";
}

std::string OpenFailureText(const std::string& path, int error) {
    return OpenFailureText(path, OpenFailureReason(path, error));
}

std::string OpenFailureText(const std::string& path, const std::string& reason) {
    return std::string(channels::text::PortNotOpen) + ": " + path + ": " + reason;
}

} // namespace comprt
