#pragma once

#include "channels/serial/comprt/PortNames.h"

#include <chrono>
#include <string>
#include <vector>

namespace channels {

// A data-modem line as the dialer uses it.
struct ModemLineConfig {
    std::string Name;
    std::string Device;
    std::string Init;
    std::chrono::milliseconds GuardTime{1000};

    bool operator==(const ModemLineConfig&) const = default;
};

// A serial port that may carry a modem: its name in the port list, and its device.
struct SerialPortEntry {
    std::string Name;
    std::string Device;
};

// Every serial port present (not the fallback names of the port list: a
// modem line must exist), named as the port list names it.
std::vector<SerialPortEntry> SerialModemPorts(const comprt::PortRoots& roots = {});

// The lines offered: every serial port, in the order given, then the
// user's lines in their order. A user's line with the name of a port takes
// that port's place (so a port gets its init string); its guard time is
// kept within 20 ms..5 s. Anything past 255 lines is left out.
std::vector<ModemLineConfig> ModemLines(const std::vector<SerialPortEntry>& ports,
                                        const std::vector<ModemLineConfig>& userLines);

inline constexpr std::size_t MaxModemLines = 255;

} // namespace channels
