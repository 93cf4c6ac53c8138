/*
 * Writes numbers into the controls through fmt and the device formatters, and reads control text
 * back without depending on the process locale. ReadNumber rebuilds the accepted leading number as
 * a clean full-stop string and hands it to strtod under a fixed C locale. ReadInteger and the date
 * texts use no locale at all.
 */
#include "views/NumberText.h"

#include "device/Sysutil.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>
#include <locale.h>

namespace views {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t SkipBlanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    return i;
}

// strtod in the "C" locale, whatever locale the process runs in.
double CLocaleStrtod(const std::string& clean) {
    // The locale is created once, on first use, and reused by every later call. strtod_l reads
    // with it whatever locale the process has set.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(clean.c_str(), nullptr, cLocale);
}

} // namespace

std::string FloatText(double value) {
    // The value is narrowed to float first, so digits a double holds beyond float precision never
    // reach the text. A non-finite float is written by fmt as inf or nan.
    const auto single = static_cast<float>(value);
    if (!std::isfinite(single)) {
        return fmt::format("{:g}", single);
    }
    // Nine significant digits always tell floats apart.
    for (int digits = 6; digits < 9; ++digits) {
        // Tries 6, 7 and then 8 significant digits and keeps the first text that from_chars reads
        // back as the same float. For example, 16777217 narrows to 16777216: "1.67772e+07" and
        // "1.677722e+07" miss, and "16777216" matches.
        std::string text = fmt::format("{:.{}g}", static_cast<double>(single), digits);
        float back = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), back);
        if (error == std::errc() && end == text.data() + text.size() && back == single) {
            return text;
        }
    }
    return fmt::format("{:.9g}", static_cast<double>(single));
}

std::string Fixed2Text(double value) {
    return device::FormatNumber(device::NumberFormat::Fixed2, value);
}

std::string Fixed3Text(double value) {
    return device::FormatNumber(device::NumberFormat::Fixed3, value);
}

std::string Fixed4Text(double value) {
    return device::FormatNumber(device::NumberFormat::Fixed4, value);
}

std::string Counter13_5Text(double value) {
    return device::FormatNumber(device::NumberFormat::Padded13_5, value);
}

std::string IntText(long long value) {
    return fmt::format("{}", value);
}

std::string Int5Text(long long value) {
    return fmt::format("{:05}", value);
}

double ReadNumber(std::string_view text) {
    std::string clean;
    std::size_t i = SkipBlanks(text);
    const auto at = [&](std::size_t k) { return k < text.size() ? text[k] : '\0'; };
    const auto isPoint = [](char c) { return c == '.' || c == ','; };
    if (at(i) == '+' || at(i) == '-') {
        clean += at(i++);
    }
    std::size_t digits = 0;
    while (IsDigit(at(i))) {
        clean += at(i++);
        ++digits;
    }
    // A comma counts as the point. The point needs a digit on at least one side, so "5." and ".5"
    // are kept, while a lone "." or "-." leaves digits at 0 and the text reads as 0.
    if (isPoint(at(i))) {
        std::size_t k = i + 1;
        std::size_t fraction = 0;
        while (IsDigit(at(k + fraction))) {
            ++fraction;
        }
        if (digits + fraction > 0) {
            clean += '.';
            clean.append(text.substr(k, fraction));
            digits += fraction;
            i = k + fraction;
        }
    }
    if (digits == 0) {
        return 0;
    }
    // An exponent counts only when digits follow it.
    if (at(i) == 'e' || at(i) == 'E') {
        // The exponent is copied only when at least one digit follows it, so "1e" and "1e+" read
        // as 1; the digits before it already form a valid number.
        std::size_t k = i + 1;
        if (at(k) == '+' || at(k) == '-') {
            ++k;
        }
        if (IsDigit(at(k))) {
            std::size_t end = k;
            while (IsDigit(at(end))) {
                ++end;
            }
            clean.append(text.substr(i, end - i));
        }
    }
    return CLocaleStrtod(clean);
}

std::int64_t ReadInteger(std::string_view text) {
    std::size_t i = SkipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::uint64_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        // There is no overflow check: the value wraps modulo 2^64. Negation is unsigned, so "-1"
        // gives 2^64 − 1, which the cast back turns into -1.
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    return static_cast<std::int64_t>(negative ? 0 - value : value);
}

std::string TimeText(double dateTime) {
    std::string text;
    device::AppendTimeHhNnSs(text, dateTime);
    return text;
}

std::string DateText(double dateTime) {
    const device::DateParts date = device::DecodeDate(dateTime);
    // Day first, then month, each zero-padded to two digits, and the year padded to four.
    return fmt::format("{:02}/{:02}/{:04}", date.Day, date.Month, date.Year);
}

std::string SeasonText(double dateTime) {
    const device::DateParts date = device::DecodeDate(dateTime);
    return fmt::format("{:02} / {:02}", date.Day, date.Month);
}

} // namespace views
