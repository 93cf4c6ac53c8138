/*
 * Holds one archive or journal list for a view and turns rows into texts on demand.
 * ShowHourArchive, ShowFullArchive and ShowJournal each call Clear, copy the list and Index it, so
 * only records the decoder accepts become rows. RowTexts decodes a single record per call, and
 * WidthSampleRows and TabSeparated pick and render rows for column sizing and for copying. A view
 * built for the journal kind takes only journals, and an archive or totals view takes only archive
 * lists.
 */
#include "views/ArchiveRows.h"

#include "views/ArchiveColumns.h"

namespace views {
namespace {

bool IsArchiveKind(int kind) {
    return kind >= device::akHourly && kind <= device::akMonthlyTotals && kind != device::akJournal;
}

bool IsTotalsKind(int kind) {
    return kind == device::akDailyTotals || kind == device::akMonthlyTotals;
}

void AppendLine(const std::vector<std::string>& texts, std::string& out) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i != 0)
            out += '\t';
        out += texts[i];
    }
    out += '\n';
}

} // namespace

ArchiveRows::ArchiveRows(const Edition& edition, int kind)
    : Ed(&edition), ViewKind(kind), CaptionTexts(ColumnCaptions(edition, kind)),
      ArchiveDecoder(edition), JournalDecoder(edition) {}

// RowRecords stays empty while every record so far has been accepted. At the first refusal it is
// filled with the earlier indices, then gets each later accepted index. For example, with records
// 0, 1 and 3 accepted and 2 refused, ShownRows ends at 3 and RowRecords at [0, 1, 3].
template <class List, class Accepts>
void ArchiveRows::Index(const List& list, Accepts accepts) {
    RowRecords.clear();
    // shrink_to_fit releases the memory of the previous list's mapping.
    RowRecords.shrink_to_fit();
    ShownRows = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!accepts(list[i])) {
            if (RowRecords.empty() && ShownRows == i) {
                // The first refused record: from here on rows and records differ.
                RowRecords.reserve(list.size() - 1);
                for (std::size_t j = 0; j < i; ++j)
                    RowRecords.push_back(static_cast<std::uint32_t>(j));
            }
            continue;
        }
        if (ShownRows != i)
            RowRecords.push_back(static_cast<std::uint32_t>(i));
        ++ShownRows;
    }
    RowRecords.shrink_to_fit();
}

void ArchiveRows::Clear() {
    ListSource = Source::None;
    HourlyList.clear();
    FullList.clear();
    JournalList.clear();
    RowRecords.clear();
    ShownRows = 0;
    DecodedRows = 0;
}

void ArchiveRows::ShowHourArchive(const RX58Archive& list) {
    Clear();
    // A view of another kind stays empty after Clear.
    if (!IsArchiveKind(ViewKind))
        return;
    ListSource = Source::Hourly;
    DecodeKind = device::akHourly;
    HourlyList.assign(list.begin(), list.end());
    Index(HourlyList, [this](const ArchiveStruct& r) {
        // Records are tested and decoded as hourly ones whatever the view kind. Row then lays out
        // the texts for ViewKind.
        return ArchiveDecoder.Decodes(r.data(), r.size(), device::akHourly);
    });
}

void ArchiveRows::ShowFullArchive(const RX58FullArchive& list, int kind) {
    Clear();
    if (!IsArchiveKind(ViewKind) || !IsArchiveKind(kind))
        return;
    ListSource = Source::Full;
    DecodeKind = kind;
    FullList.assign(list.begin(), list.end());
    Index(FullList, [this, kind](const FullArchiveStruct& r) {
        return ArchiveDecoder.Decodes(r.data(), r.size(), kind);
    });
}

void ArchiveRows::ShowJournal(const RX58Journal& list) {
    Clear();
    if (ViewKind != device::akJournal)
        return;
    ListSource = Source::Journal;
    JournalList.assign(list.begin(), list.end());
    Index(JournalList, [](const JournalStruct& r) {
        return RX58_namespace::JournalDecodeStruct::Decodes(r.data(), r.size());
    });
}

void ArchiveRows::RowTexts(std::size_t row, std::vector<std::string>& texts) {
    if (row >= ShownRows) {
        texts.clear();
        return;
    }
    const std::size_t record = RecordOfRow(row);
    // DecodedRows counts every decode since the last Clear.
    ++DecodedRows;
    switch (ListSource) {
    case Source::Hourly:
        ArchiveDecoder.Decode(HourlyList[record], DecodeKind);
        ArchiveDecoder.Row(ViewKind, texts);
        break;
    case Source::Full:
        // Totals kinds use DecodeFull, and the daily and monthly kinds use Decode.
        if (IsTotalsKind(DecodeKind))
            ArchiveDecoder.DecodeFull(FullList[record], DecodeKind);
        else
            ArchiveDecoder.Decode(FullList[record], DecodeKind);
        ArchiveDecoder.Row(ViewKind, texts);
        break;
    case Source::Journal:
        JournalDecoder.Decode(JournalList[record]);
        JournalDecoder.Row(texts);
        break;
    case Source::None:
        texts.clear();
        break;
    }
}

// Returns the first perEnd and the last perEnd rows without repeating any. For example, 10 rows
// with perEnd 4 give 0–3 and 6–9, while 6 rows give 0–5. A journal of at most JournalWidthRows
// rows is sampled whole.
std::vector<std::size_t> ArchiveRows::WidthSampleRows(std::size_t perEnd) const {
    std::vector<std::size_t> rows;
    if (ListSource == Source::Journal && ShownRows <= JournalWidthRows)
        perEnd = ShownRows;
    const std::size_t head = std::min(ShownRows, perEnd);
    const std::size_t tailStart = std::max(head, ShownRows > perEnd ? ShownRows - perEnd : 0);
    for (std::size_t i = 0; i < head; ++i)
        rows.push_back(i);
    for (std::size_t i = tailStart; i < ShownRows; ++i)
        rows.push_back(i);
    return rows;
}

// Renders the caption line and then each listed row, one tab-separated line each. Rows past the
// end are skipped, and texts is reused as the buffer for every row.
std::string ArchiveRows::TabSeparated(std::span<const std::size_t> rows) {
    std::string out;
    std::vector<std::string> texts(CaptionTexts.begin(), CaptionTexts.end());
    AppendLine(texts, out);
    for (std::size_t row : rows) {
        if (row >= ShownRows)
            continue;
        RowTexts(row, texts);
        AppendLine(texts, out);
    }
    return out;
}

} // namespace views
