/*
 * Sets up the archive table's look and sends both ways of copying to one signal: a widget-scoped
 * action carries the Copy shortcut and the context-menu entry, and keyPressEvent catches the Copy
 * key sequence as well. Either way only CopyRequested is emitted; the listener builds the
 * clipboard text.
 */
#include "ui/views/ArchiveTableView.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>

namespace ui {

ArchiveTableView::ArchiveTableView(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // A minimum of zero lets the fixed row height follow the font even below the style's usual
    // minimum section size.
    rows->setMinimumSectionSize(0);
    rows->setDefaultSectionSize(fontMetrics().height() + 4);

    QHeaderView* columns = horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    // Columns keep the widths set for them; none takes up the remaining space.
    columns->setStretchLastSection(false);
    columns->setHighlightSections(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto* copy = new QAction(QStringLiteral("Копировать"), this);
    copy->setObjectName(QStringLiteral("CopyAction"));
    copy->setShortcut(QKeySequence::Copy);
    // Only while the table has focus, so Ctrl+C in other widgets of the window keeps its own
    // meaning.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &ArchiveTableView::CopyRequested);
    addAction(copy);
    // A right click shows the widget's actions, here the single copy entry.
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void ArchiveTableView::keyPressEvent(QKeyEvent* event) {
    // The table's own Ctrl+C copies the current cell alone.
    if (event->matches(QKeySequence::Copy)) {
        emit CopyRequested();
        // Accepted and returned here, so the base class never sees the Copy sequence.
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace ui
