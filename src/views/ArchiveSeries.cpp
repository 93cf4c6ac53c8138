/*
 * Turns the texts an archive view shows into chart data, then thins that data for drawing. Build
 * asks ArchiveRows for each row's texts. It parses the first cell with ParseChartDate and each
 * chosen column with CellNumber, and it marks where the line must break. DecimateForDrawing then
 * reduces one series: each stretch of consecutive points in one pixel becomes its first, lowest,
 * highest and last, split into runs at breaks, gaps and skipped points. ChartColumns picks which
 * view columns hold numbers, and Nearest maps a date back to a point.
 */
#include "views/ArchiveSeries.h"

#include "device/Rx58core.h"
#include "device/Sysutil.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

using editions::CellKind;

namespace views {
namespace {

// Marks a cell with no number; DecimateForDrawing tests it with isnan and ends the run there.
constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();

// The size test comes before any digit is read, so text[at + 1] is never read past the end, and
// value is left untouched on failure; "07" gives 7.
bool TwoDigits(const std::string& text, std::size_t at, int& value) {
    if (at + 2 > text.size() || text[at] < '0' || text[at] > '9' || text[at + 1] < '0' ||
        text[at + 1] > '9')
        return false;
    value = (text[at] - '0') * 10 + (text[at + 1] - '0');
    return true;
}

// The number a cell text shows ("000012.345", "-1.5000"); NaN for none.
double CellNumber(const std::string& text) {
    // Leading spaces are skipped here because from_chars does not skip them. "  -1.5" reads -1.5,
    // while "", "   " or "abc" give NaN. Text after the number is ignored, so "12.5 x" reads 12.5.
    const char* first = text.data();
    const char* last = first + text.size();
    while (first != last && *first == ' ')
        ++first;
    double value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || first == last)
        return NoValue;
    return value;
}

} // namespace

// Column is the position in the ArchiveColumns list, which is the view's column. A column whose
// cell index lies outside the edition's cell table is left out rather than read.
std::vector<ChartColumn> ChartColumns(const Edition& edition, int kind) {
    std::vector<ChartColumn> out;
    const auto columns = device::ArchiveColumns(edition, kind);
    const auto& cells = edition.Cells->Cells;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].Cell >= cells.size())
            continue;
        const CellKind cellKind = cells[columns[i].Cell].Kind;
        if (cellKind == CellKind::Number || cellKind == CellKind::Difference)
            out.push_back({static_cast<int>(i), columns[i].Caption});
    }
    return out;
}

// Years are taken as 2000 + yy. A monthly "03/24" encodes the first of the month. An hourly
// "05/03/24  07 ч" adds 7/24 of a day to the date, so "24 ч" lands on the next midnight.
bool ParseChartDate(const std::string& text, double& date) {
    int a = 0, b = 0, c = 0;
    if (text.size() == 5) { // mm/yy
        if (!TwoDigits(text, 0, a) || text[2] != '/' || !TwoDigits(text, 3, b))
            return false;
        return device::TryEncodeDate(2000 + b, a, 1, date);
    }
    if (text.size() < 8 || !TwoDigits(text, 0, a) || text[2] != '/' || !TwoDigits(text, 3, b) ||
        text[5] != '/' || !TwoDigits(text, 6, c))
        return false;
    if (!device::TryEncodeDate(2000 + c, b, a, date))
        return false;
    if (text.size() == 8)
        return true;
    // "  HH ч"
    int hour = 0;
    // The compare from position 12 to the end matches only when the rest of the text is exactly "
    // ч", so anything after it fails; hours outside 1..24 fail too.
    if (text.compare(8, 2, "  ") != 0 || !TwoDigits(text, 10, hour) ||
        text.compare(12, std::string::npos, " ч") != 0 || hour < 1 || hour > 24)
        return false;
    date += hour / 24.0;
    return true;
}

// Every output is cleared first, and SeriesValues gets one vector per column, so all vectors stay
// indexed by point alongside PointDates.
void ArchiveSeries::Build(ArchiveRows& rows, std::span<const int> columns) {
    const std::size_t count = rows.RowCount();
    PointDates.clear();
    Breaks.clear();
    PointRows.clear();
    SeriesValues.assign(columns.size(), {});
    PointDates.reserve(count);
    Breaks.reserve(count);
    PointRows.reserve(count);
    for (auto& v : SeriesValues)
        v.reserve(count);

    std::vector<std::string> texts;
    bool breakPending = false;
    std::size_t previousRecord = 0;
    for (std::size_t row = 0; row < count; ++row) {
        const std::size_t record = rows.RecordOfRow(row);
        // RecordOfRow gives list positions. If row 3 shows record 6 and row 4 shows record 9, then
        // records 7 and 8 were refused, and the next point breaks.
        const bool refusedBefore = row != 0 && record != previousRecord + 1;
        previousRecord = record;
        rows.RowTexts(row, texts);
        double date = 0;
        if (texts.empty() || !ParseChartDate(texts[0], date)) {
            breakPending = true; // a row without a readable date has no place on the axis
            continue;
        }
        // The first point never breaks, even when rows before it had no date. A dateless row
        // between points breaks the line just as a refused record does.
        Breaks.push_back(!PointDates.empty() && (breakPending || refusedBefore) ? 1 : 0);
        breakPending = false;
        PointDates.push_back(date);
        PointRows.push_back(static_cast<std::uint32_t>(row));
        for (std::size_t s = 0; s < columns.size(); ++s) {
            const auto c = static_cast<std::size_t>(columns[s]);
            // A column index past the row's texts yields NaN, a gap like an unreadable cell.
            SeriesValues[s].push_back(c < texts.size() ? CellNumber(texts[c]) : NoValue);
        }
    }
}

std::size_t ArchiveSeries::Nearest(double date) const {
    if (PointDates.empty())
        return 0;
    // Dates are not always ascending (a device's clock may have been set
    // back), so the nearest is searched, not bisected.
    std::size_t best = 0;
    // Strict < keeps the earlier point on a tie; with no points at all the result is 0.
    double bestDistance = std::abs(PointDates[0] - date);
    for (std::size_t i = 1; i < PointDates.size(); ++i) {
        const double d = std::abs(PointDates[i] - date);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

std::vector<DrawRun> DecimateForDrawing(const ArchiveSeries& series, std::size_t seriesIndex,
                                        double fromDate, double toDate, int pixels) {
    std::vector<DrawRun> runs;
    const auto& dates = series.Dates();
    const auto& values = series.Values(seriesIndex);
    if (dates.empty() || pixels <= 0 || !(toDate > fromDate))
        return runs;
    // Pixels per day. From 0 to 10 over 100 pixels gives 10, so a date of 2.35 falls in bucket 23;
    // dates outside the range are clamped into the edge buckets.
    const double perPixel = static_cast<double>(pixels) / (toDate - fromDate);

    // The reduction of the current pixel: indices of its first, lowest,
    // highest and last points.
    long long bucket = std::numeric_limits<long long>::min();
    std::size_t first = 0, low = 0, high = 0, last = 0;
    bool open = false;
    long long breakBucket = std::numeric_limits<long long>::min();

    const auto flush = [&] {
        if (!open)
            return;
        // The picks are sorted by index and duplicates are dropped. With first=5, low=7, high=5
        // and last=8, points 5, 7 and 8 are added, so a pixel with a single point adds it once.
        std::size_t picks[] = {first, low, high, last};
        std::sort(std::begin(picks), std::end(picks));
        DrawRun& run = runs.back();
        for (std::size_t k = 0; k < 4; ++k) {
            if (k != 0 && picks[k] == picks[k - 1])
                continue;
            run.push_back({dates[picks[k]], values[picks[k]]});
        }
        open = false;
    };
    // Closes the current pixel and removes a run left with no point, such as one opened by a break
    // and followed only by missing values.
    const auto endRun = [&] {
        flush();
        if (!runs.empty() && runs.back().empty())
            runs.pop_back();
    };

    // Outside the range only the points next to it are kept, so the line
    // runs to the edges whichever way the list is ordered (a device lists
    // its newest record first); leaving out others breaks the line there.
    const auto side = [&](std::size_t j) {
        return dates[j] < fromDate ? -1 : dates[j] > toDate ? 1 : 0;
    };
    const auto nextTo = [&](std::size_t j, std::size_t k) {
        return side(k) == 0 || side(k) != side(j);
    };
    bool skipped = false;
    for (std::size_t i = 0; i < dates.size(); ++i) {
        const double x = dates[i];
        // An outside point is kept only if a list neighbour lies inside the range or on its other
        // side. Dropping points sets skipped, so the next kept point opens a new run.
        if (side(i) != 0 &&
            !((i > 0 && nextTo(i, i - 1)) || (i + 1 < dates.size() && nextTo(i, i + 1)))) {
            skipped = true;
            continue;
        }
        const long long b = static_cast<long long>(
            std::floor((std::clamp(x, fromDate, toDate) - fromDate) * perPixel));
        const bool missing = std::isnan(values[i]);
        // At most one break per pixel: breaks narrower than a pixel that
        // crowd together would otherwise make one run per record.
        if ((series.BreakBefore(i) || missing || skipped) && b != breakBucket) {
            endRun();
            runs.emplace_back();
            breakBucket = b;
        }
        skipped = false;
        if (missing)
            continue;
        if (runs.empty())
            runs.emplace_back();
        // A new bucket flushes the previous pixel's picks into the current run and starts a fresh
        // set at i. Otherwise i becomes last and may replace low or high.
        if (!open || b != bucket) {
            flush();
            bucket = b;
            first = low = high = last = i;
            open = true;
            continue;
        }
        last = i;
        if (values[i] < values[low])
            low = i;
        if (values[i] > values[high])
            high = i;
    }
    // Flushes the final pixel, which no later bucket change would close.
    endRun();
    return runs;
}

} // namespace views
