#pragma once

#include "editions/Edition.h"

#include <string>
#include <vector>

// The columns of the six archive views (hourly, daily, monthly archive,
// journal, daily and monthly totals) and how wide their texts can get.
// The column tables themselves are edition data; this gives the view's
// side of them.

namespace views {

// Captions of view `kind` in column order: 56 (42) for the archive kinds,
// 30 (26) for the totals kinds, 4 for the journal; none for another kind.
std::vector<const char*> ColumnCaptions(const Edition& edition, int kind);

// Texts at least as wide as what the column's cells show. For a cell whose
// field is bounded (16-bit temperatures and pressures, schemes, bit
// strings, 16-bit time counters, dates, journal parameters) these are the
// widest texts the format can make of it; for an unbounded one (32-bit
// floats, 32-bit counters, journal values) the usual width of the format,
// which the view widens further by the rows it samples. Widths come from
// these, the caption and a bounded number of rows, so a long list is never
// scanned whole to size a column.
std::vector<std::string> ColumnWidthSamples(const Edition& edition, int kind, int column);

} // namespace views
