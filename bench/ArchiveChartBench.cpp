// Archive chart: 65 535 hourly records of the hourly view, Q1 and t1 ticked.
// Reading the series (dates and the values of every number column) from the
// view's rows; handing the rows to a shown chart until it is painted; and a
// zoom step (the wheel's) until the chart is painted again, at the whole
// range and zoomed in to a week.
//
//     build/default/bench/rx58_bench_archive_chart [--smoke]
//
// Runs on the offscreen platform; the frame is 813 x 586 pixels as on the
// main window's tab.

#include "BenchData.h"
#include "BenchSupport.h"
#include "PaintWatcher.h"
#include "device/Rx58core.h"
#include "ui/charts/TArchiveChartView.h"
#include "ui/charts/TArchiveViewSwitch.h"
#include "ui/views/ArchiveTableModel.h"
#include "ui/views/TArchiveFrame.h"
#include "views/ArchiveSeries.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

using bench::PaintWatcher;
using bench::WaitForPaint;

// An hourly tab on the screen with its chart showing Q1 and t1.
struct ShownChart {
    ShownChart() : Frame(EditionV3) {
        Frame.SetArchiveKind(device::akHourly);
        Frame.resize(813, 586);
        Frame.ShowHourArchive(bench::LongestHourArchive(EditionV3));
        Frame.show();
        for (int i = 0; i < 1000 && !(Frame.windowHandle() && Frame.windowHandle()->isExposed());
             ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        Frame.ViewSwitch()->ShowChart();
        Chart = Frame.ViewSwitch()->Chart();
        std::vector<int> columns;
        for (const auto& c : views::ChartColumns(EditionV3, device::akHourly))
            if (c.Caption == "Q1" || c.Caption == "t1 (°C)")
                columns.push_back(c.Column);
        Chart->SetCheckedColumns(columns);
        Chart->ChartView()->viewport()->installEventFilter(&Watcher);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    TArchiveFrame Frame;
    TArchiveChartView* Chart = nullptr;
    PaintWatcher Watcher;
};

void BM_BuildSeries(benchmark::State& state) {
    views::ArchiveRows rows(EditionV3, device::akHourly);
    rows.ShowHourArchive(bench::LongestHourArchive(EditionV3));
    std::vector<int> columns;
    for (const auto& c : views::ChartColumns(EditionV3, device::akHourly))
        columns.push_back(c.Column);
    views::ArchiveSeries series;
    for (auto _ : state)
        series.Build(rows, columns);
    state.counters["points"] = static_cast<double>(series.PointCount());
    state.counters["columns"] = static_cast<double>(columns.size());
}
BENCHMARK(BM_BuildSeries)->Unit(benchmark::kMillisecond);

void BM_ShowRowsToPaint(benchmark::State& state) {
    ShownChart shown;
    const views::ArchiveRows& rows = shown.Frame.Model()->Rows();
    for (auto _ : state) {
        const auto start = Clock::now();
        shown.Chart->ShowRows(rows);
        WaitForPaint(shown.Watcher);
        state.SetIterationTime(Seconds(start));
    }
}
BENCHMARK(BM_ShowRowsToPaint)->UseManualTime()->Unit(benchmark::kMillisecond);

// One wheel step in and one out around the middle, each until painted;
// `days` is the width of the range zoomed about (0: the whole range).
void BM_ZoomStepToPaint(benchmark::State& state) {
    ShownChart shown;
    QDateTimeAxis* axis =
        qobject_cast<QDateTimeAxis*>(shown.Chart->Chart()->axes(Qt::Horizontal).at(0));
    if (state.range(0) > 0)
        axis->setRange(axis->max().addDays(-state.range(0)), axis->max());
    shown.Chart->RedrawNow();
    WaitForPaint(shown.Watcher);
    std::size_t drawn = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (double factor : {0.8, 1.25}) {
            const qint64 from = axis->min().toMSecsSinceEpoch(),
                         to = axis->max().toMSecsSinceEpoch();
            const qint64 middle = from + (to - from) / 2;
            axis->setRange(QDateTime::fromMSecsSinceEpoch(
                               middle - static_cast<qint64>((middle - from) * factor)),
                           QDateTime::fromMSecsSinceEpoch(
                               middle + static_cast<qint64>((to - middle) * factor)));
            WaitForPaint(shown.Watcher);
        }
        state.SetIterationTime(Seconds(start) / 2);
        drawn = 0;
        for (std::size_t n : shown.Chart->DrawnPointCounts())
            drawn += n;
    }
    state.counters["points_drawn"] = static_cast<double>(drawn);
}
BENCHMARK(BM_ZoomStepToPaint)
    ->ArgName("days")
    ->Arg(0)
    ->Arg(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    return bench::Main(argc, argv);
}
