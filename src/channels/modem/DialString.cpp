/*
 * Turns a typed telephone number into a modem dial string: each character is upper-cased, layout
 * characters are skipped and dialable ones are kept. The first other character refuses the whole
 * number with a message quoting it. The result must also hold a digit, "*" or "#", and be no
 * longer than MaxDialableLength.
 */
#include "channels/modem/DialString.h"

#include "channels/modem/TtapiTexts.h"

#include <cctype>
#include <fmt/format.h>

namespace channels {

namespace {

constexpr std::string_view Layout = " \t()[]-.";
constexpr std::string_view Dialable = "0123456789+*#,WPT";

// The whole UTF-8 sequence that starts at `at`, for the message.
std::string CharacterAt(std::string_view text, std::size_t at) {
    // Continuation bytes (10xxxxxx) are gathered so that a refused multibyte character is quoted
    // whole rather than as one broken byte.
    std::size_t end = at + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        ++end;
    }
    return std::string(text.substr(at, end - at));
}

DialString Refused(std::string error) {
    DialString result;
    result.Error = std::move(error);
    return result;
}

} // namespace

DialString TranslateAddress(std::string_view number) {
    std::string dialable;
    for (std::size_t i = 0; i < number.size(); ++i) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(number[i])));
        if (Layout.find(c) != std::string_view::npos) {
            continue;
        }
        // A NUL byte is quoted as the two characters \0 instead of being put raw into the message.
        if (c == '\0' || Dialable.find(c) == std::string_view::npos) {
            return Refused(fmt::format("Недопустимый символ в номере телефона: «{}»",
                                       c == '\0' ? std::string("\\0") : CharacterAt(number, i)));
        }
        dialable.push_back(c);
    }
    // Pauses and modifiers alone, such as ",W", leave nothing to dial and are refused.
    if (dialable.find_first_of("0123456789*#") == std::string::npos) {
        return Refused(text::NoPhoneNumber);
    }
    if (dialable.size() > MaxDialableLength) {
        // A dialable string has room for 80 characters.
        return Refused(fmt::format(
            "Слишком длинный номер телефона: {} символов для набора, допустимо не больше 80",
            dialable.size()));
    }
    DialString result;
    result.Ok = true;
    result.Dialable = std::move(dialable);
    return result;
}

} // namespace channels
