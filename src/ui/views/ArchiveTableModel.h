#pragma once

#include "views/ArchiveRows.h"

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace ui {

// The table model of an archive or journal view. It keeps the list and the
// index of the records that decode (views::ArchiveRows) and decodes a row
// only when the view asks for its texts, which is when the row is painted.
// A painted row asks once per visible cell, so the texts of the last rows
// decoded are kept in a small cache of fixed size: memory does not grow
// with the list.
class ArchiveTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    ArchiveTableModel(const Edition& edition, int kind, QObject* parent = nullptr);

    int Kind() const { return RowSet.Kind(); }
    const views::ArchiveRows& Rows() const { return RowSet; }
    // Replaces the columns with those of `kind`; the rows are emptied.
    void SetKind(int kind);

    void ShowHourArchive(const RX58Archive& list);
    void ShowFullArchive(const RX58FullArchive& list, int kind);
    void ShowJournal(const RX58Journal& list);

    // The texts of a row, decoded now or taken from the cache.
    const std::vector<QString>& RowTexts(int row) const;
    // The caption line and the given rows as tab-separated lines.
    QString TabSeparated(std::span<const std::size_t> rows) const;
    // Rows whose texts the column widths take into account.
    std::vector<std::size_t> WidthSampleRows() const { return RowSet.WidthSampleRows(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    struct CachedRow {
        int Row = -1;
        std::vector<QString> Texts;
    };
    // Several pages of rows fit, so scrolling back and forth by a page
    // decodes each row once.
    static constexpr std::size_t CacheRows = 128;

    template <class Fill>
    void Refill(Fill fill);
    void ForgetCache();

    const Edition* Ed;
    mutable views::ArchiveRows RowSet;
    std::vector<QString> Captions;
    mutable std::array<CachedRow, CacheRows> Cache;
    mutable std::vector<std::string> Scratch;
};

} // namespace ui
