#pragma once

#include "editions/Edition.h"
#include "views/ArchiveRows.h"

#include <QWidget>

class QStackedWidget;
class QToolButton;
class TArchiveChartView;

// The "Таблица" / "График" switch of an archive tab: the table, or a chart
// of the same rows. The chart is made the first time it is asked for and
// refilled only while it shows, so a tab whose chart nobody opens costs
// nothing. The journal has no chart: its switch stays hidden.
class TArchiveViewSwitch : public QWidget {
    Q_OBJECT

public:
    TArchiveViewSwitch(const Edition& edition, QWidget* table, QWidget* parent = nullptr);

    // The tab's kind changed: the table shows, any chart is dropped.
    void SetKind(int kind);
    // The table's rows were replaced; `rows` stays valid as long as the table.
    void RowsChanged(const views::ArchiveRows& rows);

    void ShowTable();
    void ShowChart();
    bool ChartShown() const;
    // The chart, or null before it is first shown.
    TArchiveChartView* Chart() const { return ChartWidget; }

private:
    const Edition* Ed;
    int ViewKind = -1;
    const views::ArchiveRows* RowSet = nullptr;
    bool ChartStale = true;
    QWidget* Bar;
    QToolButton* TableButton;
    QToolButton* ChartButton;
    QStackedWidget* Stack;
    QWidget* Table;
    TArchiveChartView* ChartWidget = nullptr;
};
