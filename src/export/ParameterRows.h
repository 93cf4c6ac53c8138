#pragma once

#include "editions/Edition.h"

#include <cstdint>
#include <span>
#include <string>

// The rows of the two parameter sheets: each a caption and the control of
// its view that gives the value, with the kind of value written.

namespace report {

enum class ValueKind : std::uint8_t {
    Number,     // the control's text read as a number ("12,5" is 12.5, "---" is 0)
    Text,       // the control's text as it stands
    Integer,    // a spin box's value
    Conditions, // the checked abnormal situations of one group, one per line
};

struct ParameterRow {
    const char* Caption;
    const char* Control;
    ValueKind Kind;
    int Group = 0; // Conditions: 1..5
};

// Sheet 1: 61 rows (51 in the version-2 edition).
std::span<const ParameterRow> CurrentParameterRows(const Edition& edition);
// Sheet 2: 90 rows (64), then the calibration rows when there is a
// calibration view.
std::span<const ParameterRow> SetupParameterRows(const Edition& edition);
std::span<const ParameterRow> CalibrationParameterRows();

// The conditions of `mask` in group 1..5: for each set bit, on a line of
// its own, its one-character mark (1..9, A..E), a full stop, a blank and
// its text ("1. Неисправность ПТ1\nC. P1<P_min1"); "" for no bit.
std::string ConditionList(const Edition& edition, int group, std::uint32_t mask);

} // namespace report
