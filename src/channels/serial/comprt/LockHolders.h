#pragma once

#include <string>
#include <sys/types.h>

namespace comprt {

// The process that holds an exclusive flock on the device at `path`, as
// the kernel lists it in /proc/locks; 0 when none is listed (or the list
// cannot be read).
pid_t FlockHolder(const std::string& path);

// The short name the kernel keeps for a process ("minicom"); "" when the
// process is gone or cannot be looked at.
std::string ProcessName(pid_t pid);

} // namespace comprt
