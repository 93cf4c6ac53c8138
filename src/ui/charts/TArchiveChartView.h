#pragma once

#include "views/ArchiveRows.h"
#include "views/ArchiveSeries.h"

#include <QWidget>

#include <memory>
#include <vector>

class QChart;
class QChartView;
class QDateTimeAxis;
class QListWidget;
class QLabel;
class QValueAxis;

// The chart beside an archive table: the columns ticked in the list on the
// left drawn over the records' dates. Zoom with the wheel or by dragging a
// box, pan with the right button or the arrow keys; hovering shows the
// values of the nearest record. The chart is filled from the same rows as
// the table and redrawn, reduced to the plot's width, whenever the range
// shown changes.
class TArchiveChartView : public QWidget {
    Q_OBJECT

public:
    TArchiveChartView(const Edition& edition, int kind, QWidget* parent = nullptr);
    ~TArchiveChartView() override;

    // Takes the rows the table shows (a copy) and redraws.
    void ShowRows(const views::ArchiveRows& rows);
};
