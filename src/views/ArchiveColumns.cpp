/*
 * Supplies the archive and journal views with column captions and with sample texts used to size
 * columns. Captions come from the edition's column table for the view kind, or from the fixed
 * journal captions. Width samples come from formatting extreme or typical values with the same
 * device formatting functions. Which values are formatted depends on the column's cell kind and
 * its field's encoding.
 */
#include "views/ArchiveColumns.h"

#include "device/Rx58core.h"
#include "device/Sysutil.h"

#include <iterator>

using editions::ArchiveCell;
using editions::ArchiveEncoding;
using editions::CellKind;

namespace views {
namespace {

std::string Number(device::NumberFormat format, double value) {
    return device::FormatNumber(format, value);
}

// Encodes a fixed sample date. Monthly and monthly-totals kinds show it as month and year; the
// others show day, month and year, and the hourly kind adds an hour suffix.
std::string DateText(int kind) {
    double date = 0;
    device::TryEncodeDate(2088, 8, 28, date);
    std::string text;
    if (kind == device::akMonthly || kind == device::akMonthlyTotals) {
        device::AppendDateMmYy(text, date);
    } else {
        device::AppendDateDdMmYy(text, date);
        if (kind == device::akHourly)
            text += "  24 ч";
    }
    return text;
}

void AddNumberSamples(const Edition& edition, const ArchiveCell& cell,
                      std::vector<std::string>& out) {
    // A signed 16-bit hundredths field gets both of its ends as samples, because the negative end
    // carries a sign and the positive end does not.
    switch (edition.Archive->Fields[cell.Field].Enc) {
    case ArchiveEncoding::S16_100: // -327.68 .. 327.67
        out.push_back(Number(cell.Format, -327.68));
        out.push_back(Number(cell.Format, 327.67));
        break;
    case ArchiveEncoding::U16_1000: // 0 .. 65.535
        out.push_back(Number(cell.Format, 65.535));
        break;
    default: // a float: what a counter of a few years or a flow usually shows
        out.push_back(Number(cell.Format, -8888.888));
        out.push_back(Number(cell.Format, 88888.888));
        break;
    }
}

void AddSchemeSamples(const Edition& edition, std::vector<std::string>& out) {
    const auto& enums = *edition.Enums;
    std::vector<std::string> first{"???"}, second{"???"};
    for (const char* s : enums.Lists[editions::enScheme1])
        first.emplace_back(s);
    for (const char* s : enums.Lists[editions::enScheme2])
        second.emplace_back(s);
    for (const auto& a : first)
        for (const auto& b : second)
            out.push_back(a + " / " + b);
}

void AddCellSamples(const Edition& edition, int kind, const ArchiveCell& cell,
                    std::vector<std::string>& out) {
    const auto encoding = edition.Archive->Fields[cell.Field].Enc;
    switch (cell.Kind) {
    case CellKind::Date:
        out.push_back(DateText(kind));
        break;
    case CellKind::Number:
        AddNumberSamples(edition, cell, out);
        break;
    case CellKind::Difference:
        out.push_back(Number(cell.Format, -8888.888));
        out.push_back(Number(cell.Format, 88888.888));
        break;
    case CellKind::Scheme:
        AddSchemeSamples(edition, out);
        break;
    case CellKind::Bits:
        // All sixteen bits set and none set give the two extremes of the bit string.
        out.push_back(device::FormatBitString(0xFFFF, edition.Enums->NsBits));
        out.push_back(device::FormatBitString(0, edition.Enums->NsBits));
        break;
    case CellKind::Minutes:
        // A 16-bit counter is bounded; a 32-bit total is shown as a few
        // years of minutes usually are.
        out.push_back(
            device::FormatHoursMinutes(encoding == ArchiveEncoding::U32 ? 888888 : 65535));
        break;
    }
}

std::string DateTimeText() {
    double date = 0, time = 0;
    device::TryEncodeDate(2088, 8, 28, date);
    device::TryEncodeTime(23, 58, 58, 0, time);
    std::string text;
    device::AppendDateDdMmYy(text, date);
    text += ' ';
    device::AppendTimeHhNnSs(text, time);
    return text;
}

// Journal column 0 is a date and time or the invalid-time text, column 1 a parameter name, and
// columns 2 and 3 values. Any other column gets no samples.
void AddJournalSamples(const Edition& edition, int column, std::vector<std::string>& out) {
    switch (column) {
    case 0:
        out.push_back(DateTimeText());
        out.emplace_back(device::InvalidTimeText);
        break;
    case 1:
        out.emplace_back(editions::UnknownJournalParameter);
        for (const auto& code : edition.JournalCodes)
            out.emplace_back(code.Text);
        break;
    case 2:
    case 3:
        // Values are free: the usual widths of a counter reading, a date and
        // time and a time counter; the view measures the rows themselves.
        out.push_back(Number(device::NumberFormat::Padded13_3, 88888.888));
        out.push_back(DateTimeText());
        out.emplace_back("888-сут 23:58"); // a time counter of days, hours and minutes
        out.emplace_back(device::InvalidTimeText);
        break;
    default:
        break;
    }
}

} // namespace

std::vector<const char*> ColumnCaptions(const Edition& edition, int kind) {
    std::vector<const char*> captions;
    // The journal's captions are the fixed JournalColumns list rather than anything from the
    // archive tables.
    if (kind == device::akJournal) {
        captions.assign(std::begin(editions::JournalColumns), std::end(editions::JournalColumns));
        return captions;
    }
    for (const auto& column : device::ArchiveColumns(edition, kind))
        captions.push_back(column.Caption);
    return captions;
}

std::vector<std::string> ColumnWidthSamples(const Edition& edition, int kind, int column) {
    std::vector<std::string> samples;
    // A negative column, or one past the last column, gets no samples.
    if (column < 0)
        return samples;
    if (kind == device::akJournal) {
        AddJournalSamples(edition, column, samples);
        return samples;
    }
    const auto columns = device::ArchiveColumns(edition, kind);
    if (static_cast<std::size_t>(column) >= columns.size())
        return samples;
    // The column names a cell by index, and that cell in the edition's cell table decides the
    // samples.
    const auto cell = columns[static_cast<std::size_t>(column)].Cell;
    AddCellSamples(edition, kind, edition.Cells->Cells[cell], samples);
    return samples;
}

} // namespace views
