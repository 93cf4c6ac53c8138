/*
 * Checks how views::ArchiveSeries and its helpers turn the number columns of ArchiveRows into
 * chart points. The tests cover which columns each kind offers, how the shown date texts parse
 * back to date values, and how refused records break the line. Build reads the texts of each row,
 * so a point's value equals what its table row shows. DecimateForDrawing thins one series for a
 * width in pixels into runs split at the breaks. Nearest maps a date back to the nearest point.
 */
#include "views/ArchiveSeries.h"

#include "device/ArchiveRecord.h"
#include "device/Rx58core.h"
#include "device/Sysutil.h"
#include "views/ArchiveRows.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace editions;
using device::ArchiveValue;
using views::ArchiveRows;
using views::ArchiveSeries;

namespace {

std::vector<std::string> Captions(const std::vector<views::ChartColumn>& columns) {
    std::vector<std::string> out;
    for (const auto& c : columns)
        out.push_back(c.Caption);
    return out;
}

bool Has(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// A date is the day value from TryEncodeDate plus the hour as a fraction of a day; a date that
// does not exist fails the test.
double Date(int y, int m, int d, int hour = 0) {
    double v = 0;
    EXPECT_TRUE(device::TryEncodeDate(y, m, d, v));
    return v + hour / 24.0;
}

// An hourly record of 5 March 2024, hour byte `hour` (shown as hour + 1).
FullArchiveStruct HourRecord(const Edition& e, int hour, double q1, double m1) {
    // The day byte is 5 here; some tests later rewrite byte 2 to move the record to another day.
    return device::MakeFullArchiveRecord(e, std::vector<ArchiveValue>{{afYear, 24},
                                                                      {afMonth, 3},
                                                                      {afDay, 5},
                                                                      {afHour, double(hour)},
                                                                      {afQ1, q1},
                                                                      {afM1, m1},
                                                                      {afSchemes, 0x12}});
}

// The first HourlyRecordBytes bytes of each full record form its hourly record.
RX58Archive Hourly(const Edition& e, const RX58FullArchive& full) {
    RX58Archive out;
    for (const auto& r : full)
        out.emplace_back(r.data(), static_cast<std::size_t>(e.HourlyRecordBytes()));
    return out;
}

// Returns the table column index behind a chart caption; a missing caption fails the test and
// returns 0.
int ColumnOf(const Edition& e, int kind, const std::string& caption) {
    for (const auto& c : views::ChartColumns(e, kind))
        if (c.Caption == caption)
            return c.Column;
    ADD_FAILURE() << "no chart column " << caption;
    return 0;
}

} // namespace

TEST(ArchiveSeries, OffersTheNumberColumnsOfEachKindAndEdition) {
    for (const Edition* e : {&EditionV3, &EditionV2}) {
        for (int kind : {device::akHourly, device::akDaily, device::akMonthly}) {
            const auto captions = Captions(views::ChartColumns(*e, kind));
            for (const char* c : {"Q1", "M1 (т)", "M4 (т)", "V1 (м3)", "V5 (м3)", "t1 (°C)",
                                  "t4 (°C)", "P1 (кгс/см2)", "P4 (кгс/см2)"})
                EXPECT_TRUE(Has(captions, c)) << c;
            // Texts that are no numbers are not offered.
            for (const char* c : {"Дата", "Схема ТС", "НС 1", "Тшт.ТС1"})
                EXPECT_FALSE(Has(captions, c)) << c;
            // Only the V3 edition offers the dM1 column.
            EXPECT_EQ(Has(captions, "dM1 (т)"), e == &EditionV3);
        }
        for (int kind : {device::akDailyTotals, device::akMonthlyTotals}) {
            const auto captions = Captions(views::ChartColumns(*e, kind));
            EXPECT_TRUE(Has(captions, "Q1"));
            EXPECT_TRUE(Has(captions, "V5 (м3)"));
            EXPECT_FALSE(Has(captions, "Тф.ТС2"));
            EXPECT_EQ(Has(captions, "dV2 (м3)"), e == &EditionV3);
        }
        // The journal has no number columns, so none is offered.
        EXPECT_TRUE(views::ChartColumns(*e, device::akJournal).empty());
    }
}

TEST(ArchiveSeries, ReadsTheDatesTheTableShows) {
    struct Case {
        const char* Text;
        bool Ok;
        double Expected;
    } const cases[] = {
        {"05/03/24", true, Date(2024, 3, 5)},
        {"05/03/24  14 ч", true, Date(2024, 3, 5, 14)},
        {"05/03/24  24 ч", true, Date(2024, 3, 6)},
        {"03/24", true, Date(2024, 3, 1)},
        {"", false, 0},
        {"05.03.24", false, 0},
        {"5/03/24", false, 0},
        {"31/02/24", false, 0},
        {"05/03/24  00 ч", false, 0},
        {"05/03/24  25 ч", false, 0},
        {"05/03/24 14 ч", false, 0},
        {"13/24", false, 0},
    };
    // Hour 24 rolls over to midnight of the next day. Refused are hours 00 and 25, a single space
    // before the hour, a one-digit day, dots, and dates that do not exist.
    for (const auto& c : cases) {
        double date = -1;
        EXPECT_EQ(views::ParseChartDate(c.Text, date), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_DOUBLE_EQ(date, c.Expected) << c.Text;
        }
    }
}

// A refused record between two others breaks the line there; its
// neighbours keep the very values their table rows show.
TEST(ArchiveSeries, RefusedRecordsLeaveAGapAndValuesMatchTheTable) {
    for (const Edition* e : {&EditionV3, &EditionV2}) {
        RX58FullArchive full{HourRecord(*e, 0, 1.25, 10), HourRecord(*e, 1, 2.5, 20),
                             HourRecord(*e, 2, 99, 99), HourRecord(*e, 3, 3.75, 30)};
        // Bytes 0..3 set to 0xFF erase the third record; its values of 99 must appear nowhere.
        for (std::size_t k = 0; k < 4; ++k)
            full[2][k] = 0xFF; // an erased record
        ArchiveRows rows(*e, device::akHourly);
        rows.ShowHourArchive(Hourly(*e, full));
        const int q1 = ColumnOf(*e, device::akHourly, "Q1");
        const int m1 = ColumnOf(*e, device::akHourly, "M1 (т)");
        ArchiveSeries series;
        const int columns[] = {q1, m1};
        series.Build(rows, columns);

        // Four records with one refused give three points, and the break falls before point 2, the
        // record after the gap.
        ASSERT_EQ(series.PointCount(), 3u);
        EXPECT_FALSE(series.BreakBefore(0));
        EXPECT_FALSE(series.BreakBefore(1));
        EXPECT_TRUE(series.BreakBefore(2));
        // Hour byte 0 shows as hour 1, so the first point is 01:00 of 5 March, and the last, hour
        // byte 3, is 04:00.
        EXPECT_DOUBLE_EQ(series.Dates()[0], Date(2024, 3, 5, 1));
        EXPECT_DOUBLE_EQ(series.Dates()[2], Date(2024, 3, 5, 4));
        std::vector<std::string> texts;
        for (std::size_t p = 0; p < series.PointCount(); ++p) {
            rows.RowTexts(series.RowOf(p), texts);
            // Exact equality is required: each value is the number read back from the row's text.
            EXPECT_EQ(std::stod(texts[static_cast<std::size_t>(q1)]), series.Values(0)[p]);
            EXPECT_EQ(std::stod(texts[static_cast<std::size_t>(m1)]), series.Values(1)[p]);
        }
        EXPECT_EQ(series.Values(0)[2], 3.75);

        // Drawn, the gap splits the line in two runs and no zero appears.
        const auto runs = views::DecimateForDrawing(series, 0, series.Dates().front(),
                                                    series.Dates().back(), 400);
        // The break splits the points into a run of two and a run of one; none of the drawn Y
        // values may be 0.
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_EQ(runs[0].size(), 2u);
        EXPECT_EQ(runs[1].size(), 1u);
        for (const auto& run : runs)
            for (const auto& p : run)
                EXPECT_NE(p.Y, 0.0);
    }
}

// A long hourly archive reduced to a few hundred pixels keeps every spike
// and dip, draws a bounded number of points, and the record a hover finds
// still has its own value, not the drawing's.
TEST(ArchiveSeries, DecimationKeepsExtremesAndHoverFindsTheRecord) {
    const Edition& e = EditionV3;
    RX58FullArchive full;
    const int count = 5000;
    for (int i = 0; i < count; ++i) {
        // Values cycle through 100..109, except a spike of 5000 at i = 1234 and a dip of 1 at i =
        // 3210.
        double q = 100 + (i % 10);
        if (i == 1234)
            q = 5000; // a spike
        if (i == 3210)
            q = 1; // a dip
        // Dates rise by one hour per record. For i = 1234, 1234 / 24 = 51 gives day 1 + 51 % 28 =
        // 24, month 1 + (51 / 28) % 12 = 2 and hour byte 10.
        auto r = device::MakeFullArchiveRecord(
            e, std::vector<ArchiveValue>{{afYear, 24},
                                         {afMonth, 1.0 + (i / 24 / 28) % 12},
                                         {afDay, 1.0 + (i / 24) % 28},
                                         {afHour, double(i % 24)},
                                         {afQ1, q},
                                         {afSchemes, 0x12}});
        full.push_back(r);
    }
    ArchiveRows rows(e, device::akHourly);
    rows.ShowHourArchive(Hourly(e, full));
    const int columns[] = {ColumnOf(e, device::akHourly, "Q1")};
    ArchiveSeries series;
    series.Build(rows, columns);
    ASSERT_EQ(series.PointCount(), static_cast<std::size_t>(count));

    const int pixels = 200;
    const auto& dates = series.Dates();
    const auto runs = views::DecimateForDrawing(series, 0, dates.front(), dates.back(), pixels);
    ASSERT_EQ(runs.size(), 1u);
    // Thinning 5000 points must stay within four points per pixel over 201 pixel columns.
    EXPECT_LE(runs[0].size(), static_cast<std::size_t>(4 * (pixels + 1)));
    double low = 1e9, high = -1e9;
    for (const auto& p : runs[0]) {
        low = std::min(low, p.Y);
        high = std::max(high, p.Y);
    }
    // The spike and the dip must both survive thinning exactly.
    EXPECT_EQ(high, 5000);
    EXPECT_EQ(low, 1);
    EXPECT_TRUE(std::is_sorted(runs[0].begin(), runs[0].end(),
                               [](const auto& a, const auto& b) { return a.X < b.X; }));

    // Hovering a record that the drawing dropped still finds it.
    for (std::size_t point : {std::size_t{1233}, std::size_t{1235}, std::size_t{4001}}) {
        // A tenth of an hour past a point is nearer to it than to the next point, an hour later.
        const double at = dates[point] + 0.1 / 24; // six minutes past it
        EXPECT_EQ(series.Nearest(at), point);
        // Points 1233, 1235 and 4001 are ordinary records, so each keeps its own value, 100 +
        // point % 10.
        EXPECT_EQ(series.Values(0)[series.Nearest(at)], 100.0 + static_cast<double>(point % 10));
    }

    // Zoomed in to a day, every record of it is drawn as it is.
    const auto day = views::DecimateForDrawing(series, 0, dates[1224], dates[1247], 1000);
    ASSERT_EQ(day.size(), 1u);
    // The day's 24 records, plus one record beyond each edge so the line reaches both edges.
    EXPECT_EQ(day[0].size(), 24u + 2u); // with one record beyond each edge
    // The run starts at point 1223, the one before the edge, so the spike at 1234 sits at position
    // 11.
    EXPECT_EQ(day[0][11].Y, 5000);
}

// A device lists its newest record first: zoomed in, the line still runs
// to both edges from the records next to them, and from no others.
TEST(ArchiveSeries, NewestFirstListsDrawToTheEdgesOfAZoom) {
    const Edition& e = EditionV3;
    RX58FullArchive full;
    // Records go newest first: full[0] is i = 99 and full[99] is i = 0, with hour byte i % 24 and
    // Q1 of 100 + i.
    for (int i = 99; i >= 0; --i)
        full.push_back(HourRecord(e, i % 24, 100.0 + i, 1));
    for (int i = 0; i < 100; ++i) // days 5, 6, 7, 8, 9 of March
        full[static_cast<std::size_t>(99 - i)][2] = static_cast<std::uint8_t>(5 + i / 24);
    ArchiveRows rows(e, device::akHourly);
    rows.ShowHourArchive(Hourly(e, full));
    const int columns[] = {ColumnOf(e, device::akHourly, "Q1")};
    ArchiveSeries series;
    series.Build(rows, columns);
    ASSERT_EQ(series.PointCount(), 100u);
    const auto& dates = series.Dates();
    // Point 0 is the newest record, so dates fall along the series.
    ASSERT_GT(dates[0], dates[99]);

    // Hours 40..60 of the 100 (points 59..39, newest first).
    const auto runs = views::DecimateForDrawing(series, 0, dates[59], dates[39], 1000);
    ASSERT_EQ(runs.size(), 1u);
    // One neighbour beyond each edge is added, points 38 and 60, and no other point.
    ASSERT_EQ(runs[0].size(), 21u + 2u);
    // The run keeps point order, so it begins at point 38, beyond the later edge, and ends at
    // point 60.
    EXPECT_DOUBLE_EQ(runs[0].front().X, dates[38]);
    EXPECT_DOUBLE_EQ(runs[0].back().X, dates[60]);
}
