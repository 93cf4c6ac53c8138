#pragma once

#include "device/Rx58Valve.h"
#include "editions/Edition.h"

#include <QWidget>
#include <vector>

namespace ui {
class ArchiveTableModel;
class ArchiveTableView;
} // namespace ui
class QTableView;
class TArchiveViewSwitch;

// One frame class for the six archive tabs: hourly, daily and monthly
// archives (kinds 0, 1, 2), the journal (3), the daily and monthly totals
// (4, 5). It is told its kind once and is refilled whole by each Show call.
// Rows are decoded only as they are painted, so a long list shows at once.
class TArchiveFrame : public QWidget {
    Q_OBJECT

public:
    explicit TArchiveFrame(const Edition& edition, QWidget* parent = nullptr);

    // Sets the columns of `kind` (see device::ArchiveKind), sized to their
    // captions and to the texts their formats make.
    void SetArchiveKind(int kind);
    int GetArchiveKind() const;

    // Each shows one row per record that the decoder accepts, in list order,
    // and sizes the columns to fit their captions and texts. The frame keeps
    // its own copy of the list.
    void ShowHourArchive(const RX58Archive& list);
    void ShowFullArchive(const RX58FullArchive& list, int kind);
    void ShowJournal(const RX58Journal& list);

    // Replaces `widths` with the current width of every column in pixels,
    // in column order (the user may have resized them).
    void GetColumnWidths(std::vector<int>& widths) const;

    // Puts the selected rows, after the caption line, on the clipboard as
    // tab-separated text.
    void CopySelection();

    QTableView* ListView() const;
    ui::ArchiveTableModel* Model() const { return TableModel; }
    // The table / chart switch above the table.
    TArchiveViewSwitch* ViewSwitch() const { return Switch; }

private:
    void FitColumns();

    ui::ArchiveTableView* TableView;
    ui::ArchiveTableModel* TableModel;
    TArchiveViewSwitch* Switch;
};
