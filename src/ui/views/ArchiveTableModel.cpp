/*
 * Presents views::ArchiveRows as a flat Qt table model: the rows object decides the columns, row
 * count and texts, and this model only converts them to QString when data() asks. Decoded texts
 * sit in a ring of CacheRows slots chosen by row modulo CacheRows, each slot remembering the row
 * it holds. Every change of contents runs between beginResetModel and endResetModel with the cache
 * forgotten in between, so a view re-reading after the reset never gets texts of the previous
 * list. Captions are converted once per kind.
 */
#include "ui/views/ArchiveTableModel.h"

namespace ui {

ArchiveTableModel::ArchiveTableModel(const Edition& edition, int kind, QObject* parent)
    : QAbstractTableModel(parent), Ed(&edition), RowSet(edition, kind) {
    for (const char* caption : RowSet.Captions())
        Captions.push_back(QString::fromUtf8(caption));
}

void ArchiveTableModel::SetKind(int kind) {
    beginResetModel();
    RowSet = views::ArchiveRows(*Ed, kind);
    Captions.clear();
    for (const char* caption : RowSet.Captions())
        Captions.push_back(QString::fromUtf8(caption));
    // Slot row numbers from the old kind would match rows of the new set, so they must be dropped
    // before views re-read.
    ForgetCache();
    endResetModel();
}

template <class Fill>
void ArchiveTableModel::Refill(Fill fill) {
    beginResetModel();
    fill();
    // Forgotten before endResetModel, because the views start asking for texts as soon as it is
    // emitted.
    ForgetCache();
    endResetModel();
}

void ArchiveTableModel::ForgetCache() {
    for (CachedRow& cached : Cache)
        cached.Row = -1;
}

void ArchiveTableModel::ShowHourArchive(const RX58Archive& list) {
    Refill([&] { RowSet.ShowHourArchive(list); });
}

void ArchiveTableModel::ShowFullArchive(const RX58FullArchive& list, int kind) {
    Refill([&] { RowSet.ShowFullArchive(list, kind); });
}

void ArchiveTableModel::ShowJournal(const RX58Journal& list) {
    Refill([&] { RowSet.ShowJournal(list); });
}

const std::vector<QString>& ArchiveTableModel::RowTexts(int row) const {
    // Row 300 lands in slot 300 % 128 = 44, the same slot as rows 44 and 172, so asking for those
    // in turn decodes each time. The returned reference points into the slot and is overwritten by
    // the next call for a row sharing it.
    CachedRow& cached = Cache[static_cast<std::size_t>(row) % CacheRows];
    if (cached.Row != row) {
        // Scratch is reused across calls, so decoding a row does not allocate a fresh vector of
        // strings each time.
        RowSet.RowTexts(static_cast<std::size_t>(row), Scratch);
        cached.Texts.resize(Scratch.size());
        for (std::size_t i = 0; i < Scratch.size(); ++i)
            cached.Texts[i] =
                QString::fromUtf8(Scratch[i].data(), static_cast<qsizetype>(Scratch[i].size()));
        cached.Row = row;
    }
    return cached.Texts;
}

QString ArchiveTableModel::TabSeparated(std::span<const std::size_t> rows) const {
    return QString::fromStdString(RowSet.TabSeparated(rows));
}

int ArchiveTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a child of a cell; the table is flat, so cells have none.
    return parent.isValid() ? 0 : static_cast<int>(RowSet.RowCount());
}

int ArchiveTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : RowSet.ColumnCount();
}

QVariant ArchiveTableModel::data(const QModelIndex& index, int role) const {
    // The tip shows a text in full where the user has narrowed its column.
    if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || !index.isValid() ||
        index.row() >= rowCount())
        return {};
    const auto& texts = RowTexts(index.row());
    const auto column = static_cast<std::size_t>(index.column());
    // A row with fewer texts than columns leaves the remaining cells empty.
    return column < texts.size() ? QVariant(texts[column]) : QVariant();
}

QVariant ArchiveTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal captions are given; the vertical header, hidden by the view, gets nothing.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        static_cast<std::size_t>(section) >= Captions.size())
        return {};
    return Captions[static_cast<std::size_t>(section)];
}

} // namespace ui
