/*
 * Both readers share one scan of blanks, sign and digits, then apply the strtoul or strtol
 * saturation rules before cutting the result to 32 bits.
 */
#include "views/IntegerText.h"

#include <limits>

namespace views {
namespace {

struct Leading {
    bool Negative = false;
    bool Overflow = false;   // more than 64 bits of digits
    std::uint64_t Magnitude = 0;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

Leading ScanLeading(std::string_view text) {
    Leading n;
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        n.Negative = text[i++] == '-';
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const auto digit = static_cast<std::uint64_t>(text[i] - '0');
        // The check comes before the multiply, so Magnitude never wraps. After an overflow the
        // remaining digits are still consumed but ignored.
        if (n.Magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            n.Overflow = true;
        else
            n.Magnitude = n.Magnitude * 10 + digit;
    }
    return n;
}

} // namespace

std::uint32_t ReadUnsignedText(std::string_view text) {
    const Leading n = ScanLeading(text);
    // strtoul: an overflow gives ULONG_MAX whatever the sign; a negative
    // number is negated in unsigned arithmetic.
    std::uint64_t value = n.Overflow ? std::numeric_limits<std::uint64_t>::max() : n.Magnitude;
    if (!n.Overflow && n.Negative)
        value = 0 - value;
    return static_cast<std::uint32_t>(value);
}

std::int32_t ReadSignedText(std::string_view text) {
    const Leading n = ScanLeading(text);
    // strtol: saturates at LONG_MIN / LONG_MAX.
    constexpr std::uint64_t maxPositive = std::numeric_limits<std::int64_t>::max();
    std::int64_t value;
    if (n.Negative)
        value = n.Overflow || n.Magnitude > maxPositive + 1
                    ? std::numeric_limits<std::int64_t>::min()
                    : static_cast<std::int64_t>(0 - n.Magnitude);
    else
        value = n.Overflow || n.Magnitude > maxPositive ? std::numeric_limits<std::int64_t>::max()
                                                        : static_cast<std::int64_t>(n.Magnitude);
    // Keeps the low 32 bits: "4294967295" reads as -1. A saturated INT64_MAX also gives -1, while
    // INT64_MIN gives 0.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

} // namespace views
