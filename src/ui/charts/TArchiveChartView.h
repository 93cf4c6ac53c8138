#pragma once

#include "views/ArchiveRows.h"
#include "views/ArchiveSeries.h"

#include <QWidget>
#include <optional>
#include <vector>

class QChart;
class QChartView;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTimer;
class QValueAxis;

// The chart beside an archive table: the columns ticked in the list on the
// left drawn over the records' dates. Zoom with the wheel or by dragging a
// box, step back with the right button, pan with the arrow keys; hovering
// shows the texts of the nearest record exactly as the table has them.
// What is drawn is reduced to the plot's width and redrawn whenever the
// range shown changes; the hover reads the record itself, never the drawing.
class TArchiveChartView : public QWidget {
    Q_OBJECT

public:
    TArchiveChartView(const Edition& edition, int kind, QWidget* parent = nullptr);
    ~TArchiveChartView() override;

    // Takes the rows the table shows (a copy) and redraws the whole range.
    void ShowRows(const views::ArchiveRows& rows);

    // Ticks exactly the given view columns (the others are unticked).
    void SetCheckedColumns(const std::vector<int>& columns);
    std::vector<int> CheckedColumns() const;

    // The hover line for the record nearest to `msecs` (the date axis's
    // value): the record's date and the ticked columns' texts.
    QString HoverText(qint64 msecs);

    // Writes the chart as PNG or SVG, chosen by the file's suffix; false
    // with `error` set when the file cannot be written.
    bool SaveChart(const QString& path, QString& error);

    const views::ArchiveSeries& Series() const { return SeriesData; }
    QChart* Chart() const { return ChartWidget; }
    QChartView* ChartView() const { return ChartViewWidget; }
    // Points drawn for each ticked column on the last redraw.
    std::vector<std::size_t> DrawnPointCounts() const;

    // Shows the whole date range again.
    void ResetZoom();
    // Redraws now what a change of range schedules.
    void RedrawNow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Line {
        int Index; // into Columns and the series alike
        QString Caption;
        std::vector<QLineSeries*> Runs;
        std::size_t Drawn = 0;
    };

    void BuildSeries();
    void RebuildLines();
    void ScheduleRedraw();
    void Redraw();
    void UpdateHover(const QPoint& viewportPos);
    void SaveChartAs();
    void ZoomAround(double factor, double centreMsecs);
    QString DateFormat() const;
    static QString HoverHint();

    const Edition* Ed;
    int ViewKind;
    std::optional<views::ArchiveRows> RowSet;
    std::vector<views::ChartColumn> Columns;
    views::ArchiveSeries SeriesData;
    std::vector<Line> Lines;
    std::vector<std::string> Texts;
    bool Redrawing = false;
    bool Resetting = false;
    // Whether the whole range shows, as after ResetZoom, not a zoomed part.
    bool WholeRange = true;

    QListWidget* ColumnList;
    QChart* ChartWidget;
    QChartView* ChartViewWidget;
    QDateTimeAxis* AxisX;
    QValueAxis* AxisY;
    QLabel* HoverLabel;
    QPushButton* ResetButton;
    QPushButton* SaveButton;
    QTimer* RedrawTimer;
};
