// The six archive tabs and the calibration tab, filled as after a read.
#include "ScreenRegistry.h"
#include "device/Rx58core.h"
#include "ui/views/TArchiveFrame.h"
#include "ui/views/TCalibrationFrame.h"

namespace {

// The size of the frames on the main window's tabs.
const QSize TabSize(813, 586);

// Routes the data by kind: hourly and journal each have their own list, daily and daily totals
// both take DayArchive, and every other kind falls to the default branch with MonthArchive. The
// kind is passed on to ShowFullArchive so that the frame can tell daily from daily totals, and
// monthly from monthly totals, on the same records.
std::unique_ptr<QWidget> ArchiveScreen(const screens::ScreenContext& context, int kind) {
    auto frame = std::make_unique<TArchiveFrame>(context.Ed);
    frame->SetArchiveKind(kind);
    const RX58Valve& data = context.Data;
    switch (kind) {
    case device::akHourly:
        frame->ShowHourArchive(data.HourArchive);
        break;
    case device::akJournal:
        frame->ShowJournal(data.Journal);
        break;
    case device::akDaily:
    case device::akDailyTotals:
        frame->ShowFullArchive(data.DayArchive, kind);
        break;
    // Reached by akMonthly and akMonthlyTotals from the registrations below, and by any other kind
    // that is not listed above.
    default:
        frame->ShowFullArchive(data.MonthArchive, kind);
        break;
    }
    return frame;
}

// Each archive screen passes TabSize, so it is rendered at the main window's tab size and not at
// its size hint.
const screens::ScreenRegistration Hourly{
    "archive-hourly",
    [](const screens::ScreenContext& c) { return ArchiveScreen(c, device::akHourly); }, TabSize};
const screens::ScreenRegistration Daily{
    "archive-daily",
    [](const screens::ScreenContext& c) { return ArchiveScreen(c, device::akDaily); }, TabSize};
const screens::ScreenRegistration Monthly{
    "archive-monthly",
    [](const screens::ScreenContext& c) { return ArchiveScreen(c, device::akMonthly); }, TabSize};
const screens::ScreenRegistration Journal{
    "archive-journal",
    [](const screens::ScreenContext& c) { return ArchiveScreen(c, device::akJournal); }, TabSize};
const screens::ScreenRegistration DailyTotals{
    "archive-daily-totals",
    [](const screens::ScreenContext& c) { return ArchiveScreen(c, device::akDailyTotals); },
    TabSize};
const screens::ScreenRegistration MonthlyTotals{
    "archive-monthly-totals",
    [](const screens::ScreenContext& c) { return ArchiveScreen(c, device::akMonthlyTotals); },
    TabSize};

// With no size given, main renders this frame at its size hint, but never smaller than 640 x 480.
// It shows the ADC codes held in the current-parameter record beside the calibration record.
const screens::ScreenRegistration Calibration{
    "calibration", [](const screens::ScreenContext& context) -> std::unique_ptr<QWidget> {
        auto frame = std::make_unique<TCalibrationFrame>();
        frame->ShowAdcCodes(context.Data.CurrentParams);
        frame->ShowCalibration(context.Calibration);
        return frame;
    }};

} // namespace
