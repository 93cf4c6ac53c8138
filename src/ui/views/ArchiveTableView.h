#pragma once

#include <QTableView>

namespace ui {

// The table of an archive view: read-only, whole rows selected, grid
// lines, no row numbers, rows one text line high. Ctrl+C (and "Копировать"
// in its context menu) asks for the selected rows to be copied.
class ArchiveTableView : public QTableView {
    Q_OBJECT

public:
    explicit ArchiveTableView(QWidget* parent = nullptr);

signals:
    void CopyRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace ui
