#pragma once

#include <string>
#include <sys/types.h>

namespace comprt {

// "COM-порт не открыт" with the device path and, in words a user can act
// on, the reason the system gave for refusing it (errno).
std::string OpenFailureText(const std::string& path, int error);

// The reason the system gave for refusing the device at `path` (errno), in
// words a user can act on ("такого порта нет", the group to join …).
std::string OpenFailureReason(const std::string& path, int error);

// "COM-порт не открыт" with the device path and a reason of our own.
std::string OpenFailureText(const std::string& path, const std::string& reason);

// Why a port in use cannot be opened: "порт занят (процесс 1234, minicom)"
// where the holder is known (0: it is not), "порт занят другой программой"
// otherwise.
std::string BusyReason(pid_t holder);

} // namespace comprt
