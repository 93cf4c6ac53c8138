#pragma once

#include "editions/Edition.h"
#include "editions/Rx58Records.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The setup-parameter view as plain data: every control of each edition
// (name, caption, kind, format, item list, place) and the values the
// controls hold. The Show rules fill the values from a record, the Read
// rules build a record from them. The Qt frame binds its widgets to these
// values; the report reads the same values, so it shows what the view shows.

namespace views {

enum class SetupControlKind : std::uint8_t {
    Edit,         // single-line text
    List,         // select-only drop-down list
    EditableList, // drop-down list that also takes typed text (pulse weights)
    Spin,         // spin box with a range
    TimePicker,   // time of day
    DatePicker,   // calendar date
    SeasonPicker, // day and month, shown "dd / MM"
};

// How an edit (or an editable list) shows its number.
enum class SetupTextFormat : std::uint8_t {
    None,
    Serial,  // "%05d"
    Integer, // "%d"
    Fixed2,  // "%.2f"
    Fixed3,  // "%.3f"
    Float,   // the 32-bit float's shortest round-tripping text
};

// Where the control's value lives in RX58SetupParams.
struct SetupField {
    editions::FieldType Type;
    std::uint16_t Offset;
};

struct SetupControl {
    const char* Name;    // object name, the field's name
    const char* Caption; // the label to the right of the control
    SetupControlKind Kind;
    SetupTextFormat Format;
    editions::EnumId Items; // lists: their item texts; enCount for none
    std::int8_t Min, Max;   // spin boxes
    std::uint8_t Page;      // 0 the frame itself, 1.. the pages of PageControl1
    std::uint8_t Column;    // within the page, left to right
    std::uint8_t Row;       // within the column; a skipped row parts two groups
    std::uint8_t Span;      // columns the control stretches over, its caption after them
    std::uint16_t Width;    // the control's width in pixels at the frame's base font
    SetupField Field;
};

// The edition's controls in tab order. The version-2 edition has no page
// control, no t/P/W limits, no dP_min and none of the four limit reactions.
std::span<const SetupControl> SetupParamsControls(const Edition& edition);
// Captions of the pages of PageControl1, page 1 first; empty without pages.
std::span<const char* const> SetupParamsPages(const Edition& edition);
// Index of a control in SetupParamsControls, or -1.
int FindSetupControl(const Edition& edition, std::string_view name);
// The items of a list: the edition's enumeration texts in code order.
editions::TextList SetupControlItems(const Edition& edition, const SetupControl& control);
// The number of rows a list's drop-down shows: its item count, at most 40.
int SetupDropDownRows(const Edition& edition, const SetupControl& control);

// What one control holds. Which member counts depends on the kind.
struct SetupControlValue {
    std::string Text;    // Edit, EditableList: the text
    int Index = -1;      // List: the selected item, -1 for none
    int Number = 0;      // Spin: the value, within the range
    double DateTime = 0; // pickers: the date (whole days) or the time of day (fraction)

    bool operator==(const SetupControlValue&) const = default;
};

struct SetupParamsValues {
    const Edition* Ed = nullptr;
    std::vector<SetupControlValue> Values; // parallel to SetupParamsControls(*Ed)

    SetupControlValue* Find(std::string_view name);
    const SetupControlValue* Find(std::string_view name) const;
    // The text the control shows: the edit's text, the selected item ("" for
    // none), the spin value, "hh:nn:ss", "dd/mm/yyyy" or "dd / MM".
    std::string ShownText(std::string_view name) const;
};

// The controls as they stand after start-up: empty edits, no selection,
// spin boxes at their initial values (0 and 1), pickers at day 0.
SetupParamsValues InitialSetupParamsValues(const Edition& edition);

// Show: every control from the record. SerialNum "%05d", NetAddress "%d";
// a code at or beyond its list's item count selects nothing; the float
// fields as their shortest round-tripping text; Kprev with three decimals
// (the register holds thousandths); spin values kept within their ranges.
SetupParamsValues ShowSetupParamsValues(const Edition& edition, const RX58SetupParams& record);

// Read: a record from the controls. Numbers by ReadNumber; SerialNum and
// NetAddress by ReadInteger kept to 16 and 8 bits; a list without selection
// gives code 0; a field without a control is 0; ArchiveResetPending false.
RX58SetupParams ReadSetupParamsValues(const SetupParamsValues& values);

// The whole days of a date-time value and its time of day, as the pickers
// hold them.
double DatePart(double dateTime);
double TimeOfDayPart(double dateTime);

} // namespace views
