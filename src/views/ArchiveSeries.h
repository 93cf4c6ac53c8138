#pragma once

#include "editions/Edition.h"
#include "views/ArchiveRows.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The numbers an archive chart draws: for each row of an archive view its
// date and the values of the chosen columns, read from the very texts the
// table shows, so the chart and the table never disagree. Records the
// decoder refuses are no rows; where they lay between two rows the line
// breaks there instead of running through a made-up value.

namespace views {

struct ChartColumn {
    int Column;          // the view's column
    std::string Caption; // as the table's header reads
};

// The columns of view `kind` that hold numbers (counters, flows,
// temperatures, pressures, differences); none for the journal.
std::vector<ChartColumn> ChartColumns(const Edition& edition, int kind);

// The date-time value (days, as the decoder's dates) of a date text the
// table shows: "dd/mm/yy" (daily), "dd/mm/yy  HH ч" (hourly: the end of hour
// HH, so "24 ч" is the next midnight) or "mm/yy" (monthly). False for any
// other text.
bool ParseChartDate(const std::string& text, double& date);

class ArchiveSeries {
public:
    // Reads every row of `rows` once: its date and the values of `columns`
    // (view columns). A cell without a number (a difference of an unknown
    // scheme) is a gap too.
    void Build(ArchiveRows& rows, std::span<const int> columns);

    std::size_t PointCount() const { return PointDates.size(); }
    std::size_t SeriesCount() const { return SeriesValues.size(); }
    const std::vector<double>& Dates() const { return PointDates; }
    // Values of series `series` per point; NaN where the cell holds none.
    const std::vector<double>& Values(std::size_t series) const { return SeriesValues[series]; }
    // Whether the line breaks before point `point`: refused records lay
    // between it and the one before.
    bool BreakBefore(std::size_t point) const { return Breaks[point] != 0; }
    // The view's row that point `point` was read from: its texts are what a
    // hover shows.
    std::size_t RowOf(std::size_t point) const { return PointRows[point]; }

    // The point whose date is nearest to `date` (the earlier on a tie);
    // PointCount() when there is none.
    std::size_t Nearest(double date) const;

private:
    std::vector<double> PointDates;
    std::vector<std::vector<double>> SeriesValues;
    std::vector<std::uint8_t> Breaks;
    std::vector<std::uint32_t> PointRows;
};

// What is drawn of one series between two dates at a given width: each
// pixel's points are reduced to their first, lowest, highest and last, in
// date order, so spikes and dips stay visible however many records there
// are. A run ends at a break or a missing value; runs hold at least one point.
struct DrawPoint {
    double X;
    double Y;
};
using DrawRun = std::vector<DrawPoint>;

std::vector<DrawRun> DecimateForDrawing(const ArchiveSeries& series, std::size_t seriesIndex,
                                        double fromDate, double toDate, int pixels);

} // namespace views
