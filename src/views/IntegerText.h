#pragma once

#include <cstdint>
#include <string_view>

// How an integer edit's text reads back as a number: the leading decimal
// integer, as the C conversions "%u" and "%d" take it. Blanks before the
// number are skipped and a sign is allowed (also for "%u", which wraps a
// negative number round, so "-5" reads as 4294967291); text that does not
// start with a number, and an empty text, read as 0. A number too long for
// the conversion saturates as strtoul/strtol do before it is cut to 32 bits.

namespace views {

std::uint32_t ReadUnsignedText(std::string_view text); // "%u"
std::int32_t ReadSignedText(std::string_view text);    // "%d"

} // namespace views
