/*
 * Decodes one raw archive record into display texts. Decode checks the record's shape and date,
 * splits the scheme field into two codes and formats the period cells; DecodeFull adds the totals
 * cells when the record is long enough. FormatCell formats each cell by its CellKind from the
 * edition's cell table and reads the record through GetArchiveField. Date, Scheme1 and Scheme2 are
 * set in Decode before any cell is formatted, because FormatCell reads them. Row then copies the
 * cell texts in a view's column order.
 */
#include "device/ArchiveDecodeStruct.h"

#include "device/ArchiveRecord.h"
#include "device/Sysutil.h"

#include <cmath>

using editions::ArchiveCell;
using editions::CellKind;

namespace device {

std::span<const editions::ArchiveColumn> ArchiveColumns(const Edition& edition, int kind) {
    // Hourly, daily and monthly views share the archive columns and the two totals kinds share the
    // totals columns; the journal kind and any other value get an empty span.
    switch (kind) {
    case akHourly:
    case akDaily:
    case akMonthly:
        return edition.Cells->ArchiveColumns;
    case akDailyTotals:
    case akMonthlyTotals:
        return edition.Cells->TotalsColumns;
    default:
        return {};
    }
}

std::string NsBitCaption(const Edition& edition, int word, int bit) {
    std::string caption(1, BitName(bit));
    caption += '.';
    const auto& enums = *edition.Enums;
    // NsWords bounds the word index and the edition's NsBits bounds the bit index.
    if (word >= 0 && word < editions::NsWords && bit >= 0 && bit < enums.NsBits)
        caption += enums.NsTexts[word][bit];
    return caption;
}

} // namespace device

namespace RX58_namespace {
namespace {

bool IsArchiveKind(int kind) {
    // Accepts 0 to 5 except the journal kind 3.
    return kind >= device::akHourly && kind <= device::akMonthlyTotals && kind != device::akJournal;
}

void CopyRow(std::span<const editions::ArchiveColumn> columns, const std::string* cells,
             std::vector<std::string>& row) {
    // The row takes the column count; each column names the index of the cell it copies, and
    // assign reuses the row string's buffer.
    row.resize(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i)
        row[i].assign(cells[columns[i].Cell]);
}

} // namespace

ArchiveDecodeStruct::ArchiveDecodeStruct(const Edition& edition) : Ed(&edition) {}

bool ArchiveDecodeStruct::Decode(const ArchiveStruct& record, int kind) {
    return Decode(record.data(), record.size(), kind);
}

bool ArchiveDecodeStruct::Decode(const FullArchiveStruct& record, int kind) {
    return Decode(record.data(), record.size(), kind);
}

bool ArchiveDecodeStruct::DecodeFull(const FullArchiveStruct& record, int kind) {
    return DecodeFull(record.data(), record.size(), kind);
}

bool ArchiveDecodeStruct::Decode(const std::uint8_t* record, std::size_t length, int kind) {
    // Clearing, rather than replacing, keeps each string's capacity for the next record.
    for (std::string& cell : CellTexts)
        cell.clear();
    Differences.fill(0);
    Date = 0;
    const auto& table = *Ed->Cells;
    if (!HasRecordShape(record, length, kind))
        return false;

    // The year byte is an offset from 2000: bytes 24, 3 and 15 give 15 March 2024.
    if (!device::TryEncodeDate(2000 + record[0], record[1], record[2], Date)) {
        const bool zeros = record[0] == 0 && record[1] == 0 && record[2] == 0 && record[3] == 0;
        // When the date fails, cell 0 explains why. A head that is not blank gives the
        // invalid-time text. A blank head whose first four bytes are zero gives a skipped page,
        // and any other blank head an erased page.
        CellTexts[0] = !IsBlankRecordHead(record) ? device::InvalidTimeText
                       : zeros                    ? device::SkippedPageText
                                                  : device::ErasedPageText;
        return false;
    }
    const double schemes = device::GetArchiveField(*Ed, record, length, editions::afSchemes);
    // The low nibble is the first heat system's scheme code and the rest is the second's: a field
    // value of 0x23 gives Scheme1 3 and Scheme2 2.
    Scheme1 = static_cast<unsigned>(schemes) & 0x0F;
    Scheme2 = static_cast<unsigned>(schemes) >> 4;
    // Only the first PeriodCells entries of the table are formatted here; the later cells stay
    // empty until DecodeFull.
    for (int i = 0; i < table.PeriodCells; ++i)
        FormatCell(table.Cells[static_cast<std::size_t>(i)], record, length, kind,
                   CellTexts[static_cast<std::size_t>(i)]);
    return true;
}

bool ArchiveDecodeStruct::HasRecordShape(const std::uint8_t* record, std::size_t length,
                                         int kind) const {
    return record != nullptr && length >= static_cast<std::size_t>(Ed->HourlyRecordBytes()) &&
           IsArchiveKind(kind);
}

bool ArchiveDecodeStruct::Decodes(const std::uint8_t* record, std::size_t length, int kind) const {
    return HasRecordShape(record, length, kind) &&
           device::IsValidDate(2000 + record[0], record[1], record[2]);
}

bool ArchiveDecodeStruct::DecodeFull(const std::uint8_t* record, std::size_t length, int kind) {
    if (!Decode(record, length, kind))
        return false;
    // A record long enough for Decode but shorter than a full record still counts as decoded, with
    // its totals cells left empty.
    if (length < static_cast<std::size_t>(Ed->FullRecordBytes()))
        return true;
    const auto& table = *Ed->Cells;
    // Starts where Decode stopped, so no cell is formatted twice; Date and the scheme codes are
    // the values Decode has just set.
    for (std::size_t i = static_cast<std::size_t>(table.PeriodCells); i < table.Cells.size(); ++i)
        FormatCell(table.Cells[i], record, length, kind, CellTexts[i]);
    return true;
}

void ArchiveDecodeStruct::FormatCell(const ArchiveCell& cell, const std::uint8_t* record,
                                     std::size_t length, int kind, std::string& out) {
    const auto& enums = *Ed->Enums;
    const auto value = [&](editions::ArchiveField f) {
        return device::GetArchiveField(*Ed, record, length, f);
    };
    switch (cell.Kind) {
    case CellKind::Date:
        // Monthly kinds show month and year only; the hourly kind adds the hour byte plus one, so
        // hour byte 0 shows as 01.
        if (kind == device::akMonthly || kind == device::akMonthlyTotals) {
            device::AppendDateMmYy(out, Date);
        } else {
            device::AppendDateDdMmYy(out, Date);
            if (kind == device::akHourly) {
                out += "  ";
                device::AppendTwoDigits(out, record[3] + 1);
                out += " ч";
            }
        }
        break;
    case CellKind::Number:
        device::AppendNumber(out, cell.Format, value(cell.Field));
        break;
    case CellKind::Difference: {
        // An unknown scheme code says nothing about the flows: no text.
        const bool first = cell.HeatSystem == 1;
        const unsigned code = first ? Scheme1 : Scheme2;
        const auto list = enums.Lists[first ? editions::enScheme1 : editions::enScheme2];
        const std::uint32_t withDifferences =
            first ? enums.Scheme1Differences : enums.Scheme2Differences;
        if (code >= list.size())
            break;
        // Bit `code` of the mask says whether that scheme has a difference. With a mask of 0b0100,
        // code 2 gives Field minus Field2 and code 1 gives 0.
        const double d =
            (withDifferences >> code) & 1u ? value(cell.Field) - value(cell.Field2) : 0.0;
        // Records the value for readers of Differences; the out-of-range break above leaves the
        // slot at the 0 that Decode set.
        Differences[cell.Slot] = d;
        device::AppendNumber(out, cell.Format, d);
        break;
    }
    case CellKind::Scheme: {
        const char* s1 = editions::EnumText(enums.Lists[editions::enScheme1], Scheme1);
        const char* s2 = editions::EnumText(enums.Lists[editions::enScheme2], Scheme2);
        out += s1 ? s1 : "???";
        out += " / ";
        out += s2 ? s2 : "???";
        break;
    }
    case CellKind::Bits:
        // The field value is cut to 32 bits and written with the edition's count of bits.
        device::AppendBitString(out, static_cast<std::uint32_t>(value(cell.Field)), enums.NsBits);
        break;
    case CellKind::Minutes:
        device::AppendHoursMinutes(out, static_cast<long long>(value(cell.Field)));
        break;
    }
}

void ArchiveDecodeStruct::Row(int kind, std::vector<std::string>& row) const {
    // Row reads texts from the last Decode; a kind with no columns leaves the row empty.
    CopyRow(device::ArchiveColumns(*Ed, kind), CellTexts.data(), row);
}

} // namespace RX58_namespace
