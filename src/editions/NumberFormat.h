#pragma once

#include <cstdint>

namespace editions {

// Printf-style number formats used by the device's texts. Their output
// (made by device/Sysutil) is byte for byte that of the printf conversion
// named in the comment.
enum class NumberFormat : std::uint8_t {
    Fixed2,     // "%.2f"
    Fixed3,     // "%.3f"
    Fixed4,     // "%.4f"
    Padded9_3,  // "%09.3f"
    Padded13_3, // "%013.3f"
    Padded13_5, // "%013.5f"
    General,    // "%g"
};

} // namespace editions
