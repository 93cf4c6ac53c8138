#pragma once

#include "device/Rx58Valve.h"
#include "device/Rx58core.h"
#include "editions/Edition.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The rows of one archive or journal view: its own copy of the list it was
// handed, which of the records the decoder accepts, and the texts of any
// row made on demand. Handing it a list decodes nothing: only the rows that
// are looked at are decoded, so a list of tens of thousands of records
// shows at once. The decoder keeps nothing from one record to the next, so
// a row decoded alone reads exactly as it would in a pass over the list.

namespace views {

class ArchiveRows {
public:
    ArchiveRows(const Edition& edition, int kind);

    const Edition& GetEdition() const { return *Ed; }
    int Kind() const { return ViewKind; }
    const std::vector<const char*>& Captions() const { return CaptionTexts; }
    int ColumnCount() const { return static_cast<int>(CaptionTexts.size()); }

    // Each replaces the rows with the records of `list` that the decoder
    // accepts, in list order: hourly records decoded as kind 0, daily and
    // monthly records with the kind given (the view's own), journal records
    // by the journal decoder. A list that does not fit the view's columns
    // (a journal for an archive view, or the other way round) shows no rows.
    void ShowHourArchive(const RX58Archive& list);
    void ShowFullArchive(const RX58FullArchive& list, int kind);
    void ShowJournal(const RX58Journal& list);
    void Clear();

    std::size_t RowCount() const { return ShownRows; }
    // The position in the list of the record that row `row` shows.
    std::size_t RecordOfRow(std::size_t row) const {
        return RowRecords.empty() ? row : RowRecords[row];
    }
    // The texts of row `row` in column order (none past the last row);
    // `texts` is resized and its strings reused.
    void RowTexts(std::size_t row, std::vector<std::string>& texts);

    // How many rows have been decoded since the list was handed over: a
    // view decodes what it paints, not the whole list.
    std::size_t RowsDecoded() const { return DecodedRows; }

    // The rows a width estimate reads: the first and the last `perEnd`
    // (the newest and the oldest records, which hold the largest and the
    // smallest totals). A journal's value texts follow no format, so a
    // journal of up to JournalWidthRows rows is read whole (it has four
    // short columns and decodes fast).
    static constexpr std::size_t JournalWidthRows = 4096;
    std::vector<std::size_t> WidthSampleRows(std::size_t perEnd = 32) const;

    // The caption line and the given rows as lines of tab-separated texts,
    // each line ending in a line feed.
    std::string TabSeparated(std::span<const std::size_t> rows);

private:
    enum class Source { None, Hourly, Full, Journal };

    template <class List, class Accepts>
    void Index(const List& list, Accepts accepts);

    const Edition* Ed;
    int ViewKind;
    std::vector<const char*> CaptionTexts;

    Source ListSource = Source::None;
    int DecodeKind = 0;
    RX58Archive HourlyList;
    RX58FullArchive FullList;
    RX58Journal JournalList;
    std::size_t ShownRows = 0;
    std::size_t DecodedRows = 0;
    // The record of each row; empty while every record of the list shows,
    // as is usual, so the index costs nothing then.
    std::vector<std::uint32_t> RowRecords;

    RX58_namespace::ArchiveDecodeStruct ArchiveDecoder;
    RX58_namespace::JournalDecodeStruct JournalDecoder;
};

} // namespace views
