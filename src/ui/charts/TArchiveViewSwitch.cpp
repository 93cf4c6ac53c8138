/*
 * Stacks an archive table and, on demand, a chart of the same rows, with a bar of two checkable
 * buttons choosing which one shows. The chart is created on the first ShowChart and dropped
 * whenever SetKind changes the kind. RowsChanged keeps only a pointer to the table's rows and
 * marks the chart stale, and the rows are copied into the chart only when ShowChart finds it
 * stale. While the bar is hidden ShowChart does nothing, so the table stays in front.
 */
#include "ui/charts/TArchiveViewSwitch.h"

#include "device/Rx58core.h"
#include "ui/charts/TArchiveChartView.h"
#include "views/ArchiveSeries.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

TArchiveViewSwitch::TArchiveViewSwitch(const Edition& edition, QWidget* table, QWidget* parent)
    : QWidget(parent), Ed(&edition), Bar(new QWidget(this)), TableButton(new QToolButton(Bar)),
      ChartButton(new QToolButton(Bar)), Stack(new QStackedWidget(this)), Table(table) {
    TableButton->setObjectName(QStringLiteral("TableModeButton"));
    ChartButton->setObjectName(QStringLiteral("ChartModeButton"));
    TableButton->setText(QStringLiteral("Таблица"));
    ChartButton->setText(QStringLiteral("График"));
    auto* group = new QButtonGroup(this);
    for (QToolButton* b : {TableButton, ChartButton}) {
        b->setCheckable(true);
        b->setAutoRaise(true);
        group->addButton(b);
    }
    // The button group makes the two buttons exclusive; the table shows first.
    TableButton->setChecked(true);
    auto* barLayout = new QHBoxLayout(Bar);
    barLayout->setContentsMargins(2, 1, 2, 1);
    barLayout->setSpacing(2);
    barLayout->addWidget(TableButton);
    barLayout->addWidget(ChartButton);
    barLayout->addStretch(1);

    Stack->addWidget(table);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Bar);
    layout->addWidget(Stack, 1);
    // Hidden until SetKind finds chart columns for the kind.
    Bar->hide();

    connect(TableButton, &QToolButton::clicked, this, &TArchiveViewSwitch::ShowTable);
    connect(ChartButton, &QToolButton::clicked, this, &TArchiveViewSwitch::ShowChart);
}

void TArchiveViewSwitch::SetKind(int kind) {
    // The table is put in front first, so it is the stack's current widget when the chart is
    // deleted.
    ShowTable();
    ViewKind = kind;
    delete ChartWidget;
    ChartWidget = nullptr;
    ChartStale = true;
    Bar->setVisible(!views::ChartColumns(*Ed, kind).empty());
}

void TArchiveViewSwitch::RowsChanged(const views::ArchiveRows& rows) {
    RowSet = &rows;
    ChartStale = true;
    if (ChartShown())
        ShowChart();
}

void TArchiveViewSwitch::ShowTable() {
    TableButton->setChecked(true);
    Stack->setCurrentWidget(Table);
}

void TArchiveViewSwitch::ShowChart() {
    // isVisibleTo checks against this widget, so the test holds before the window is shown.
    if (!Bar->isVisibleTo(this))
        return;
    ChartButton->setChecked(true);
    if (!ChartWidget) {
        ChartWidget = new TArchiveChartView(*Ed, ViewKind, Stack);
        ChartWidget->setObjectName(QStringLiteral("ArchiveChart"));
        Stack->addWidget(ChartWidget);
    }
    Stack->setCurrentWidget(ChartWidget);
    // Without rows the chart stays stale, and it is filled once rows arrive while it shows.
    if (ChartStale && RowSet) {
        // Reading a long list takes a moment: say so.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ChartWidget->ShowRows(*RowSet);
        QApplication::restoreOverrideCursor();
        ChartStale = false;
    }
}

bool TArchiveViewSwitch::ChartShown() const {
    return ChartWidget && Stack->currentWidget() == ChartWidget;
}
