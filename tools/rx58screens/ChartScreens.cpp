// The "График" view of the archive tabs, filled as after a read.
#include "ScreenRegistry.h"
#include "device/Rx58core.h"
#include "ui/charts/TArchiveChartView.h"
#include "ui/charts/TArchiveViewSwitch.h"
#include "ui/views/TArchiveFrame.h"
#include "views/ArchiveSeries.h"

#include <string>

namespace {

// The size of the frames on the main window's tabs.
const QSize TabSize(813, 586);

// Finds the column by exact caption text, unit suffix included, among the chart columns of this
// edition and kind. It gives -1 when no column has that caption.
int ChartColumn(const Edition& edition, int kind, const std::string& caption) {
    for (const auto& c : views::ChartColumns(edition, kind))
        if (c.Caption == caption)
            return c.Column;
    return -1;
}

// Fills the frame with the same routing as the plain archive screens: monthly and monthly totals
// take MonthArchive. It then switches the frame to its chart and ticks the columns named by
// `captions`.
std::unique_ptr<QWidget> ChartScreen(const screens::ScreenContext& context, int kind,
                                     std::initializer_list<const char*> captions) {
    auto frame = std::make_unique<TArchiveFrame>(context.Ed);
    frame->SetArchiveKind(kind);
    if (kind == device::akHourly)
        frame->ShowHourArchive(context.Data.HourArchive);
    else if (kind == device::akDaily || kind == device::akDailyTotals)
        frame->ShowFullArchive(context.Data.DayArchive, kind);
    else
        frame->ShowFullArchive(context.Data.MonthArchive, kind);
    frame->ViewSwitch()->ShowChart();
    std::vector<int> columns;
    for (const char* caption : captions)
        if (int c = ChartColumn(context.Ed, kind, caption); c >= 0)
            columns.push_back(c);
    // The list may be empty when no caption matches, and it keeps the order of `captions`.
    frame->ViewSwitch()->Chart()->SetCheckedColumns(columns);
    return frame;
}

const screens::ScreenRegistration HourlyChart{
    "chart-hourly",
    [](const screens::ScreenContext& c) {
        // These strings must equal the ChartColumns captions character for character, including
        // the degree sign and the unit in brackets.
        return ChartScreen(c, device::akHourly, {"t1 (°C)", "t2 (°C)"});
    },
    TabSize};
const screens::ScreenRegistration DailyChart{
    "chart-daily",
    [](const screens::ScreenContext& c) {
        return ChartScreen(c, device::akDaily, {"Q1", "M1 (т)", "M2 (т)"});
    },
    TabSize};
const screens::ScreenRegistration MonthlyTotalsChart{
    "chart-monthly-totals",
    [](const screens::ScreenContext& c) {
        return ChartScreen(c, device::akMonthlyTotals, {"V1 (м3)", "V2 (м3)"});
    },
    TabSize};

} // namespace
