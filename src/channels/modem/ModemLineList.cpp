/*
 * Builds the list of modem lines the dialer offers. SerialModemPorts turns each port name that
 * comprt::FoundPortNames reports into a name and a device path. ModemLines merges those ports with
 * the user's lines. Ports come first with default settings, skipping any with an empty name or
 * device and any repeated name. A user's line with a matching name takes that entry's place, any
 * other is appended, and the result is cut to MaxModemLines.
 */
#include "channels/modem/ModemLineList.h"

#include "channels/serial/comprt/ComList.h"

#include <algorithm>

namespace channels {

namespace {

constexpr std::chrono::milliseconds ShortestGuard{20};
constexpr std::chrono::milliseconds LongestGuard{5000};

// The returned pointer is used at once, before the next push_back can move the vector's storage.
ModemLineConfig* Named(std::vector<ModemLineConfig>& lines, const std::string& name) {
    for (ModemLineConfig& line : lines) {
        if (line.Name == name) {
            return &line;
        }
    }
    return nullptr;
}

} // namespace

std::vector<SerialPortEntry> SerialModemPorts(const comprt::PortRoots& roots) {
    std::vector<SerialPortEntry> ports;
    for (const std::string& name : comprt::FoundPortNames(roots)) {
        ports.push_back({name, comprt::DevicePath(name, roots.Dev)});
    }
    return ports;
}

std::vector<ModemLineConfig> ModemLines(const std::vector<SerialPortEntry>& ports,
                                        const std::vector<ModemLineConfig>& userLines) {
    std::vector<ModemLineConfig> lines;
    for (const SerialPortEntry& port : ports) {
        if (!port.Name.empty() && !port.Device.empty() && !Named(lines, port.Name)) {
            ModemLineConfig line;
            line.Name = port.Name;
            line.Device = port.Device;
            lines.push_back(line);
        }
    }
    for (ModemLineConfig line : userLines) {
        // A user line's GuardTime of 5 ms becomes 20 ms, and one of 10000 ms becomes 5000 ms.
        line.GuardTime = std::clamp(line.GuardTime, ShortestGuard, LongestGuard);
        if (ModemLineConfig* port = Named(lines, line.Name)) {
            *port = line;
        } else {
            lines.push_back(line);
        }
    }
    // Ports are placed first, so trimming drops user lines appended at the end before any port.
    if (lines.size() > MaxModemLines) {
        lines.resize(MaxModemLines);
    }
    return lines;
}

} // namespace channels
