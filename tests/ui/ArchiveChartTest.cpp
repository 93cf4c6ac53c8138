/*
 * Exercises the archive chart inside TArchiveFrame: which archive kinds offer it and which columns
 * it lists, how an erased record splits the drawn line, saving to PNG and SVG, and hovering that
 * finds the exact record even when the drawing is reduced. Hours builds synthetic hourly records
 * through MakeFullArchiveRecord for a given edition, and the tests pass them to the frame. MsecsOf
 * turns a series date into axis milliseconds so that tests can aim hovers and mouse moves at a
 * record's time. OpenChart and DrawnRuns reach the chart's widgets and series by object name and
 * by series type.
 */
#include "device/ArchiveRecord.h"
#include "device/Rx58core.h"
#include "support/TempFolder.h"
#include "ui/charts/TArchiveChartView.h"
#include "ui/charts/TArchiveViewSwitch.h"
#include "ui/views/TArchiveFrame.h"
#include "views/ArchiveSeries.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QMouseEvent>
#include <QSvgRenderer>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace editions;

namespace {

// Every test repeats over both editions, because their record layouts and column sets differ.
const Edition* const BothEditions[] = {&EditionV3, &EditionV2};

// Hourly records from 1 March 2024 00..01 on, Q1 = 100 + i % 10, with a
// spike at `spike`; records listed in `refused` are erased.
RX58Archive Hours(const Edition& e, int count, int spike, std::vector<int> refused = {}) {
    RX58Archive list;
    for (int i = 0; i < count; ++i) {
        // The day advances every 24 records and wraps into the next month after 28 days, so every
        // date is valid in any month; i = 700 gives 700 / 24 = 29, month 4, day 2, hour 700 % 24 =
        // 4.
        const device::ArchiveValue values[] = {{afYear, 24},
                                               {afMonth, 3.0 + i / 24 / 28},
                                               {afDay, 1.0 + (i / 24) % 28},
                                               {afHour, double(i % 24)},
                                               {afQ1, i == spike ? 5000.0 : 100.0 + i % 10},
                                               {afSchemes, 0x12}};
        auto r = device::MakeFullArchiveRecord(e, values);
        // Overwriting the first four bytes with 0xFF marks the record as erased, so it becomes
        // neither a table row nor a chart point.
        if (std::find(refused.begin(), refused.end(), i) != refused.end())
            for (std::size_t k = 0; k < 4; ++k)
                r[k] = 0xFF;
        // Only the edition's hourly record size is copied from the full record buffer into the
        // list.
        list.emplace_back(r.data(), static_cast<std::size_t>(e.HourlyRecordBytes()));
    }
    return list;
}

// Where a record's date lies on the date axis: local time, as the table reads.
qint64 MsecsOf(double days) {
    // The date is a day count from 30 December 1899, with the time of day as the fraction; 45352.5
    // floors to 45352, which is 1 March 2024, plus 0.5 × 86400 = 43200 s, giving 12:00. Rounding
    // the seconds keeps a fraction such as 0.99999 from losing a second.
    const double whole = std::floor(days);
    return QDateTime(QDate(1899, 12, 30).addDays(static_cast<qint64>(whole)), QTime(0, 0))
        .addSecs(std::lround((days - whole) * 86400))
        .toMSecsSinceEpoch();
}

// The chart of a frame after pressing its "График" button.
TArchiveChartView* OpenChart(TArchiveFrame& frame) {
    // A missing or hidden chart button yields null, and this is how the journal kind shows it has
    // no chart; isVisibleTo works before the frame is shown on screen.
    auto* button = frame.findChild<QToolButton*>(QStringLiteral("ChartModeButton"));
    if (!button || !button->isVisibleTo(&frame))
        return nullptr;
    button->click();
    // The chart view is looked up by object name only after the click.
    return frame.findChild<TArchiveChartView*>(QStringLiteral("ArchiveChart"));
}

// Runs of the lines that hold points.
int DrawnRuns(const QChart* chart) {
    int runs = 0;
    // Only line series that hold points count, so a record gap that splits the data shows up as
    // one more run.
    for (auto* s : chart->series())
        if (auto* line = qobject_cast<QLineSeries*>(s); line && line->count() > 0)
            ++runs;
    return runs;
}

} // namespace

TEST(ArchiveChart, EachArchiveKindOffersItsNumberColumnsTheJournalNone) {
    for (const Edition* e : BothEditions) {
        // Kinds 0 to 5 cover every archive kind, the journal included.
        for (int kind = 0; kind <= 5; ++kind) {
            TArchiveFrame frame(*e);
            frame.SetArchiveKind(kind);
            TArchiveChartView* chart = OpenChart(frame);
            if (kind == device::akJournal) {
                EXPECT_EQ(chart, nullptr);
                continue;
            }
            ASSERT_NE(chart, nullptr) << kind;
            const auto* list = chart->findChild<QListWidget*>(QStringLiteral("ChartColumnList"));
            ASSERT_NE(list, nullptr);
            // The list must offer views::ChartColumns captions in the same order, with Q1 first.
            const auto expected = views::ChartColumns(*e, kind);
            ASSERT_EQ(list->count(), static_cast<int>(expected.size()));
            for (int i = 0; i < list->count(); ++i)
                EXPECT_EQ(list->item(i)->text().toStdString(),
                          expected[static_cast<std::size_t>(i)].Caption);
            EXPECT_EQ(list->item(0)->text(), QStringLiteral("Q1"));

            // Back to the table: it is the table that shows again.
            frame.findChild<QToolButton*>(QStringLiteral("TableModeButton"))->click();
            // After the table button, the switch must no longer report the chart as shown.
            EXPECT_FALSE(frame.ViewSwitch()->ChartShown());
        }
    }
}

TEST(ArchiveChart, RefusedRecordLeavesAGapAndNewRowsRedraw) {
    for (const Edition* e : BothEditions) {
        TArchiveFrame frame(*e);
        frame.SetArchiveKind(device::akHourly);
        frame.resize(800, 500);
        frame.ShowHourArchive(Hours(*e, 6, -1, {3}));
        TArchiveChartView* chart = OpenChart(frame);
        ASSERT_NE(chart, nullptr);
        frame.show();
        // Drawing is forced at once, so the counts below come from the current data.
        chart->RedrawNow();
        // Record 3 is erased, so 5 of the 6 records become points and the line breaks around it
        // into two runs, records 0–2 and 4–5.
        EXPECT_EQ(chart->Series().PointCount(), 5u);
        EXPECT_EQ(DrawnRuns(chart->Chart()), 2);
        EXPECT_EQ(chart->DrawnPointCounts(), std::vector<std::size_t>{5});

        // A new read while the chart shows refills it.
        frame.ShowHourArchive(Hours(*e, 8, -1));
        chart->RedrawNow();
        EXPECT_EQ(chart->Series().PointCount(), 8u);
        EXPECT_EQ(DrawnRuns(chart->Chart()), 1);
    }
}

TEST(ArchiveChart, SavesPngAndSvgAndReportsAnUnwritableFile) {
    TempFolder folder;
    TArchiveFrame frame(EditionV3);
    frame.SetArchiveKind(device::akHourly);
    frame.resize(700, 450);
    // Two days of records with a spike at record 30 give the saved image a nontrivial plot.
    frame.ShowHourArchive(Hours(EditionV3, 48, 30));
    TArchiveChartView* chart = OpenChart(frame);
    ASSERT_NE(chart, nullptr);
    frame.show();

    QString error;
    const QString png = QString::fromStdString((folder / "chart.png").string());
    ASSERT_TRUE(chart->SaveChart(png, error)) << error.toStdString();
    QImage image;
    // Loading as PNG proves that the file holds a real image, and the width check rules out an
    // empty render.
    ASSERT_TRUE(image.load(png, "PNG"));
    EXPECT_GT(image.width(), 100);

    const QString svg = QString::fromStdString((folder / "chart.svg").string());
    ASSERT_TRUE(chart->SaveChart(svg, error)) << error.toStdString();
    // The SVG must both parse in the renderer and contain an svg element in its text.
    QSvgRenderer renderer(svg);
    EXPECT_TRUE(renderer.isValid());
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("<svg"));

    // The missing subfolder is never created, so writing fails for both formats and the error must
    // start with the fixed write-failure text.
    for (const char* name : {"missing/chart.png", "missing/chart.svg"}) {
        // The error is cleared first so that the prefix check sees only this call's message.
        error.clear();
        EXPECT_FALSE(chart->SaveChart(QString::fromStdString((folder / name).string()), error))
            << name;
        EXPECT_TRUE(error.startsWith(QStringLiteral("Не удалось записать файл"))) << name;
    }
}

// With far more records than pixels the drawing is reduced, yet hovering
// over a record shows that record's own texts from the table.
TEST(ArchiveChart, HoverShowsTheRecordItselfWhenDrawingIsReduced) {
    for (const Edition* e : BothEditions) {
        TArchiveFrame frame(*e);
        frame.SetArchiveKind(device::akHourly);
        frame.resize(600, 400);
        // 3000 records on a 600 px wide frame are far more than the pixels, so the drawing must be
        // reduced.
        const int count = 3000;
        frame.ShowHourArchive(Hours(*e, count, 1234));
        TArchiveChartView* chart = OpenChart(frame);
        ASSERT_NE(chart, nullptr);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        chart->RedrawNow();
        // Fewer than half of the records drawn proves that the reduction really happened.
        ASSERT_LT(chart->DrawnPointCounts().at(0), static_cast<std::size_t>(count) / 2);
        const QTableView* table = frame.ListView();

        // At the whole range the spike's neighbours are not drawn, yet the
        // hover finds each of them.
        for (std::size_t point : {std::size_t{1233}, std::size_t{1235}}) {
            // RowOf maps a series point to its table row; column 1 holds Q1 and column 0 the date.
            const auto row = static_cast<int>(chart->Series().RowOf(point));
            const QString q1 = table->model()->index(row, 1).data().toString();
            // The hover is aimed ten minutes (600000 ms) past the record, and its Q1 text must
            // match the table's own formatting of that cell.
            EXPECT_TRUE(chart->HoverText(MsecsOf(chart->Series().Dates()[point]) + 600'000)
                            .contains(QStringLiteral("Q1: ") + q1));
        }

        // Zoom to a day and a half around the spike, then hover over records one by one.
        const auto& series = chart->Series();
        auto* line = qobject_cast<QLineSeries*>(chart->Chart()->series().at(0));
        auto* axis = qobject_cast<QDateTimeAxis*>(chart->Chart()->axes(Qt::Horizontal).at(0));
        // Points 1220 to 1256 span 36 hours, a day and a half, with the spike at 1234 inside.
        axis->setRange(QDateTime::fromMSecsSinceEpoch(MsecsOf(series.Dates()[1220])),
                       QDateTime::fromMSecsSinceEpoch(MsecsOf(series.Dates()[1256])));
        // The redraw after the range change makes the drawing match the zoomed range.
        chart->RedrawNow();
        // Points 1233 and 1239 are ordinary records, and 1234 is the spike with Q1 of 5000.
        for (std::size_t point : {std::size_t{1233}, std::size_t{1234}, std::size_t{1239}}) {
            const auto row = static_cast<int>(series.RowOf(point));
            const QString q1 = table->model()->index(row, 1).data().toString();
            const QString date = table->model()->index(row, 0).data().toString();
            const qint64 msecs = MsecsOf(series.Dates()[point]);
            // Ten minutes off the record still finds it.
            EXPECT_TRUE(chart->HoverText(msecs + 600'000).startsWith(date));

            // Through the mouse: move over the record's place on the plot.
            const QPointF valuePos(static_cast<double>(msecs), 100.0);
            // The value point is mapped to chart coordinates on the line's axes, then to the
            // scene, then to viewport coordinates.
            const QPointF chartPos = chart->Chart()->mapToPosition(valuePos, line);
            const QPoint viewPos =
                chart->ChartView()->mapFromScene(chart->Chart()->mapToScene(chartPos));
            QMouseEvent move(QEvent::MouseMove, viewPos,
                             chart->ChartView()->viewport()->mapToGlobal(viewPos), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            // sendEvent delivers the move synchronously, so the hover label is updated when it
            // returns.
            QApplication::sendEvent(chart->ChartView()->viewport(), &move);
            const auto* label = chart->findChild<QLabel*>(QStringLiteral("ChartHoverLabel"));
            ASSERT_NE(label, nullptr);
            EXPECT_TRUE(label->text().startsWith(date)) << label->text().toStdString();
            EXPECT_TRUE(label->text().contains(QStringLiteral("Q1: ") + q1))
                << label->text().toStdString() << " / " << q1.toStdString();
        }
    }
}
