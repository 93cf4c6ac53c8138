/*
 * Turns a data set's JSON into readable text. WriteTextDump writes the head, the three records as
 * name = value lines and every list in full. WriteSummary writes the head, a few current values
 * and each list cut to one row and eight columns. Each float goes through FieldText, which tries
 * the current or setup view's format for the field, then its register's scale, and finally the
 * shortest form through NumberText.
 */
#include "cli/TextDump.h"

#include "views/CurrentParamsTexts.h"
#include "views/NumberText.h"
#include "views/SetupParamsValues.h"

#include <fmt/format.h>
#include <optional>

namespace cli {
namespace {

// Most device values are 32-bit floats: a reader wants 50.37, not the
// double 50.370000000000005 that the JSON keeps at full precision. A value
// that is no float is shown in full.
std::string NumberText(double value) {
    // A value that survives narrowing to float exactly (such as one widened from a float) prints
    // as the float's shortest text. A double such as 0.1 does not survive, and prints as the
    // double.
    const auto single = static_cast<float>(value);
    if (static_cast<double>(single) == value)
        return fmt::format("{}", single);
    return fmt::format("{}", value);
}

// Declared ahead because FieldText falls back on it before its definition.
std::string ValueText(const Json& value);

// The current view's format of a box, if the field has one.
std::optional<std::string> CurrentText(const Edition& edition, const std::string& name,
                                       double value) {
    const views::CurrentBox* box = views::FindCurrentBox(edition, name);
    if (!box)
        return std::nullopt;
    switch (box->Format) {
    case views::CurrentBoxFormat::Counter:
        return views::Counter13_5Text(value);
    case views::CurrentBoxFormat::Flow:
        return views::Fixed4Text(value);
    case views::CurrentBoxFormat::Temperature:
        return views::Fixed2Text(value);
    case views::CurrentBoxFormat::Pressure:
        return views::Fixed3Text(value);
    // Minutes has no view format here, so such a field falls through to its register's scale.
    case views::CurrentBoxFormat::Minutes:
        break;
    }
    return std::nullopt;
}

// The setup view's format of a control, if the field has one.
std::optional<std::string> SetupText(const Edition& edition, const std::string& name,
                                     double value) {
    // A negative index means the setup view has no control of that name.
    const int index = views::FindSetupControl(edition, name);
    if (index < 0)
        return std::nullopt;
    switch (views::SetupParamsControls(edition)[static_cast<std::size_t>(index)].Format) {
    case views::SetupTextFormat::Fixed2:
        return views::Fixed2Text(value);
    case views::SetupTextFormat::Fixed3:
        return views::Fixed3Text(value);
    case views::SetupTextFormat::Float:
        return views::FloatText(value);
    default:
        return std::nullopt;
    }
}

// A field no view shows: the decimals its register carries.
std::optional<std::string> ScaledText(editions::RegisterMap map, const std::string& name,
                                      double value) {
    // A linear search by name where the first field of that name decides; encodings other than the
    // /100 and /1000 ones give no text.
    for (const editions::RegisterField& f : map) {
        if (name != f.Name)
            continue;
        switch (f.Enc) {
        case editions::Encoding::S16_100:
        case editions::Encoding::U16_100:
            return views::Fixed2Text(value);
        case editions::Encoding::S16_1000:
        case editions::Encoding::U16_1000:
            return views::Fixed3Text(value);
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::string FieldText(const Edition& edition, RecordKind kind, const std::string& name,
                      const Json& value) {
    // Integers, strings, booleans and other non-floats skip the view formats entirely.
    if (!value.is_number_float())
        return ValueText(value);
    const double number = value.get<double>();
    std::optional<std::string> text;
    if (kind == RecordKind::Current)
        text = CurrentText(edition, name, number);
    else if (kind == RecordKind::Setup)
        text = SetupText(edition, name, number);
    // Calibration (Other) floats never take a view or register format and end in NumberText.
    if (!text && kind != RecordKind::Other)
        text = ScaledText(kind == RecordKind::Current ? edition.CurrentMap : edition.SetupMap, name,
                          number);
    return text ? *text : ValueText(value);
}

std::string ValueText(const Json& value) {
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number_float())
        return NumberText(value.get<double>());
    // Anything that is not a string or a float, such as an integer or an array, is written by
    // DumpJson.
    return DumpJson(value, -1);
}

std::string Joined(const std::vector<std::string>& cells) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i)
            line += " | ";
        line += cells[i];
    }
    return line;
}

void WriteHead(std::ostream& out, const Json& json) {
    out << "Редакция: " << ValueText(json["edition"]) << '\n';
    out << "Идентификация:";
    for (const Json& b : json["identification"])
        out << ' ' << ValueText(b);
    out << '\n';
}

// A list with its captions; at most `rowLimit` rows of at most
// `columnLimit` columns.
void WriteList(std::ostream& out, const Edition& edition, const Json& json, const ViewList& list,
               std::size_t rowLimit, std::size_t columnLimit) {
    // The title and row count are written even for an empty list, which then returns without
    // captions.
    const Json& rows = json[list.Key];
    out << '\n' << list.Title << " (записей: " << rows.size() << ")\n";
    if (rows.empty())
        return;
    // Example with columnLimit 8: a row of 10 cells keeps its first 8 and gains a ninth cell
    // "...", so the cut is visible.
    const auto cut = [columnLimit](std::vector<std::string> cells) {
        if (cells.size() > columnLimit) {
            cells.resize(columnLimit);
            cells.emplace_back("...");
        }
        return cells;
    };
    out << "  " << Joined(cut(ViewCaptions(edition, list.Kind))) << '\n';
    std::size_t shown = 0;
    for (const Json& row : rows) {
        // The counter is compared before it grows: with rowLimit 1 the first row prints and the
        // second breaks, and Everything is never reached.
        if (shown++ == rowLimit)
            break;
        out << "  " << Joined(cut(row.get<std::vector<std::string>>())) << '\n';
    }
}

// The largest size_t, so WriteList never cuts rows or columns.
constexpr std::size_t Everything = static_cast<std::size_t>(-1);

} // namespace

void WriteFields(std::ostream& out, const Edition& edition, RecordKind kind, const Json& record,
                 const char* indent) {
    // Fields come out in the order record.items() yields them.
    for (const auto& [name, value] : record.items())
        out << indent << name << " = " << FieldText(edition, kind, name, value) << '\n';
}

void WriteTextDump(std::ostream& out, const Edition& edition, const Json& json) {
    WriteHead(out, json);
    out << "\nТекущие параметры\n";
    WriteFields(out, edition, RecordKind::Current, json["current"]);
    out << "\nНастроечные параметры\n";
    WriteFields(out, edition, RecordKind::Setup, json["setup"]);
    out << "\nКалибровочные параметры\n";
    WriteFields(out, edition, RecordKind::Other, json["calibration"]);
    for (const ViewList& list : ViewLists)
        WriteList(out, edition, json, list, Everything, Everything);
}

void WriteSummary(std::ostream& out, const Edition& edition, const Json& json) {
    WriteHead(out, json);
    const Json& current = json["current"];
    const Json& setup = json["setup"];
    out << "Заводской номер: " << ValueText(setup["SerialNum"]) << '\n';
    out << "Часы прибора: " << ValueText(current["Date"]) << ' ' << ValueText(current["Time"])
        << '\n';
    out << "Текущие параметры:";
    // A name is listed only when the current record has it, so a record without one of these names
    // just leaves it out.
    for (const char* name : {"Q1", "M1", "V1", "t1", "t2", "P1"})
        if (current.contains(name))
            out << ' ' << name << '='
                << FieldText(edition, RecordKind::Current, name, current[name]);
    out << '\n';
    for (const ViewList& list : ViewLists)
        WriteList(out, edition, json, list, 1, 8);
}

} // namespace cli
