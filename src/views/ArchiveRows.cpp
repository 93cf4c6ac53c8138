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
    : edition_(&edition), kind_(kind), captions_(ColumnCaptions(edition, kind)),
      archiveDecoder_(edition), journalDecoder_(edition) {}

template <class List, class Accepts>
void ArchiveRows::Index(const List& list, Accepts accepts) {
    rowRecords_.clear();
    rowRecords_.shrink_to_fit();
    rowCount_ = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!accepts(list[i])) {
            if (rowRecords_.empty() && rowCount_ == i) {
                // The first refused record: from here on rows and records differ.
                rowRecords_.reserve(list.size() - 1);
                for (std::size_t j = 0; j < i; ++j)
                    rowRecords_.push_back(static_cast<std::uint32_t>(j));
            }
            continue;
        }
        if (rowCount_ != i)
            rowRecords_.push_back(static_cast<std::uint32_t>(i));
        ++rowCount_;
    }
    rowRecords_.shrink_to_fit();
}

void ArchiveRows::Clear() {
    source_ = Source::None;
    hourly_.clear();
    full_.clear();
    journal_.clear();
    rowRecords_.clear();
    rowCount_ = 0;
    rowsDecoded_ = 0;
}

void ArchiveRows::ShowHourArchive(const RX58Archive& list) {
    Clear();
    if (!IsArchiveKind(kind_))
        return;
    source_ = Source::Hourly;
    decodeKind_ = device::akHourly;
    hourly_.assign(list.begin(), list.end());
    Index(hourly_, [this](const ArchiveStruct& r) {
        return archiveDecoder_.Decodes(r.data(), r.size(), device::akHourly);
    });
}

void ArchiveRows::ShowFullArchive(const RX58FullArchive& list, int kind) {
    Clear();
    if (!IsArchiveKind(kind_) || !IsArchiveKind(kind))
        return;
    source_ = Source::Full;
    decodeKind_ = kind;
    full_.assign(list.begin(), list.end());
    Index(full_, [this, kind](const FullArchiveStruct& r) {
        return archiveDecoder_.Decodes(r.data(), r.size(), kind);
    });
}

void ArchiveRows::ShowJournal(const RX58Journal& list) {
    Clear();
    if (kind_ != device::akJournal)
        return;
    source_ = Source::Journal;
    journal_.assign(list.begin(), list.end());
    Index(journal_, [](const JournalStruct& r) {
        return RX58_namespace::JournalDecodeStruct::Decodes(r.data(), r.size());
    });
}

void ArchiveRows::RowTexts(std::size_t row, std::vector<std::string>& texts) {
    if (row >= rowCount_) {
        texts.clear();
        return;
    }
    const std::size_t record = RecordOfRow(row);
    ++rowsDecoded_;
    switch (source_) {
    case Source::Hourly:
        archiveDecoder_.Decode(hourly_[record], decodeKind_);
        archiveDecoder_.Row(kind_, texts);
        break;
    case Source::Full:
        if (IsTotalsKind(decodeKind_))
            archiveDecoder_.DecodeFull(full_[record], decodeKind_);
        else
            archiveDecoder_.Decode(full_[record], decodeKind_);
        archiveDecoder_.Row(kind_, texts);
        break;
    case Source::Journal:
        journalDecoder_.Decode(journal_[record]);
        journalDecoder_.Row(texts);
        break;
    case Source::None:
        texts.clear();
        break;
    }
}

std::vector<std::size_t> ArchiveRows::WidthSampleRows(std::size_t perEnd) const {
    std::vector<std::size_t> rows;
    if (source_ == Source::Journal && rowCount_ <= JournalWidthRows)
        perEnd = rowCount_;
    const std::size_t head = std::min(rowCount_, perEnd);
    const std::size_t tailStart = std::max(head, rowCount_ > perEnd ? rowCount_ - perEnd : 0);
    for (std::size_t i = 0; i < head; ++i)
        rows.push_back(i);
    for (std::size_t i = tailStart; i < rowCount_; ++i)
        rows.push_back(i);
    return rows;
}

std::string ArchiveRows::TabSeparated(std::span<const std::size_t> rows) {
    std::string out;
    std::vector<std::string> texts(captions_.begin(), captions_.end());
    AppendLine(texts, out);
    for (std::size_t row : rows) {
        if (row >= rowCount_)
            continue;
        RowTexts(row, texts);
        AppendLine(texts, out);
    }
    return out;
}

} // namespace views
