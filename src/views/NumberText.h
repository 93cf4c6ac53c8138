#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How the views write numbers into their controls and read a control's
// text back. Locale-independent: a full stop is always the decimal point,
// whatever locale the GUI toolkit installed.

namespace views {

// A 32-bit float field as the shortest "%g"-style text that reads back to
// the same float: "%g" itself wherever that round-trips (0.01, 10, 0.25),
// more digits only where six are not enough (0.1234567, 16777217), so a
// value the user never touched is written back unchanged.
std::string FloatText(double value);

// "%.2f", "%.3f", "%.4f", "%013.5f" of the value.
std::string Fixed2Text(double value);
std::string Fixed3Text(double value);
std::string Fixed4Text(double value);
std::string Counter13_5Text(double value);

// "%d" and "%05d".
std::string IntText(long long value);
std::string Int5Text(long long value);

// The number a control's text stands for: an empty text gives 0; otherwise
// every comma counts as a full stop and the longest leading decimal number
// (optional sign, digits, optional point and fraction, optional exponent)
// is taken, 0 when the text does not start with one. Leading blanks are
// skipped. "1,5" gives 1.5, "12.5abc" 12.5, "abc" 0, "-.5e1x" -5.
double ReadNumber(std::string_view text);

// The leading decimal integer of a text (optional sign, then digits; 0 when
// there is none), wrapped to 64 bits; the caller keeps the bits its field
// holds: "70000" kept to 16 bits is 4464, "-1" kept to 8 bits is 255.
std::int64_t ReadInteger(std::string_view text);

// Date-time values (days since 30 December 1899) as the parameter views
// show them: "hh:nn:ss", "dd/mm/yyyy", and the seasons' "dd / MM".
std::string TimeText(double dateTime);
std::string DateText(double dateTime);
std::string SeasonText(double dateTime);

} // namespace views
