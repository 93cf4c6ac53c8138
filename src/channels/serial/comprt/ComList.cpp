/*
 * Finds the serial ports by scanning sysfs and /dev under the given roots, without opening any
 * device. SerialDevices lists the kernel tty names that have a driver, and StableNames maps kernel
 * names to by-id links. OfferedName then picks the name shown for each device. ComList adds the
 * COM1 to COM20 fallback when nothing is found and builds the line-feed-joined text from the final
 * list.
 */
#include "channels/serial/comprt/ComList.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <system_error>
#include <vector>

namespace comprt {

namespace fs = std::filesystem;

namespace {

// The first line of a small sysfs attribute, or "" when it cannot be read.
std::string ReadAttribute(const fs::path& file) {
    // Any open failure, such as a missing file or no permission, reads as the empty string.
    std::FILE* stream = std::fopen(file.c_str(), "rb");
    if (!stream) {
        return {};
    }
    // At most 64 bytes are read; a longer value is cut there before the first line break is looked
    // for.
    std::vector<char> buffer(64);
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), stream);
    std::fclose(stream);
    std::string text(buffer.data(), got);
    return text.substr(0, text.find_first_of("\r\n"));
}

// Kernel names of the serial devices present.
std::vector<std::string> SerialDevices(const fs::path& sys) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error_code overload, a missing or unreadable folder yields no entries instead of
    // throwing.
    for (const auto& entry : fs::directory_iterator(sys / "class" / "tty", error)) {
        const std::string name = entry.path().filename().string();
        if (!fs::exists(entry.path() / "device" / "driver", error)) {
            continue; // virtual consoles, pseudo-terminals
        }
        if (name.rfind("ttyS", 0) == 0 && ReadAttribute(entry.path() / "type") == "0") {
            continue; // a legacy port entry without a UART behind it
        }
        names.push_back(name);
    }
    // Sorting before the cap keeps the first 256 names in natural order.
    std::sort(names.begin(), names.end(), NaturalLess);
    if (names.size() > static_cast<std::size_t>(ComList::MaxNames)) {
        names.resize(ComList::MaxNames);
    }
    return names;
}

// Kernel name -> the first (in natural order) stable by-id link to it.
std::map<std::string, std::string> StableNames(const fs::path& dev) {
    std::vector<fs::path> links;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dev / "serial" / "by-id", error)) {
        if (entry.is_symlink(error)) {
            links.push_back(entry.path());
        }
    }
    // Combined with emplace, which keeps the first value for a key, a device with several by-id
    // links maps to the naturally least one.
    std::sort(links.begin(), links.end(), [](const fs::path& a, const fs::path& b) {
        return NaturalLess(a.filename().string(), b.filename().string());
    });
    std::map<std::string, std::string> stable;
    for (const auto& link : links) {
        // A link that cannot be read is skipped. Only the target's file name is kept, as the key
        // that matches a kernel name such as ttyUSB0.
        const fs::path target = fs::read_symlink(link, error);
        if (!error) {
            stable.emplace(target.filename().string(), link.string());
        }
    }
    return stable;
}

std::string OfferedName(const std::string& kernelName, const fs::path& dev,
                        const std::map<std::string, std::string>& stable) {
    if (const auto found = stable.find(kernelName); found != stable.end()) {
        return found->second;
    }
    // Accepts only ttyS followed by one to nine digits, a count that stays well inside stoul's
    // range. For example, ttyS0 gives COM1 and ttyS12 gives COM13; ttyS alone or ttySx falls
    // through to the /dev path.
    if (kernelName.rfind("ttyS", 0) == 0 && kernelName.size() > 4 &&
        kernelName.find_first_not_of("0123456789", 4) == std::string::npos &&
        kernelName.size() <= 4 + 9) {
        return "COM" + std::to_string(std::stoul(kernelName.substr(4)) + 1);
    }
    return (dev / kernelName).string();
}

} // namespace

std::vector<std::string> FoundPortNames(const PortRoots& roots) {
    const std::map<std::string, std::string> stable = StableNames(roots.Dev);
    std::vector<std::string> names;
    for (const std::string& name : SerialDevices(roots.Sys)) {
        names.push_back(OfferedName(name, roots.Dev, stable));
    }
    return names;
}

// Joined is built after the fallback, so Text always matches Names.
ComList::ComList(const PortRoots& roots) : Items(FoundPortNames(roots)) {
    if (Items.empty()) {
        for (int n = 1; n <= FallbackCount; ++n) {
            Items.push_back("COM" + std::to_string(n));
        }
    }
    for (const std::string& name : Items) {
        Joined += name;
        Joined += '\n';
    }
}

} // namespace comprt

// A function-local static is initialised once, even with concurrent first calls, and lives until
// the program ends.
const comprt::ComList& ComPortList() {
    static const comprt::ComList list;
    return list;
}
