#pragma once

#include "export/Workbook.h"

#include <filesystem>

// Writes an in-memory workbook as an .xlsx file with libxlsxwriter in its
// constant-memory mode: each sheet is written row by row from its blocks
// and ranges, so memory stays at one row of cells whatever the sheet holds.
//
// How the workbook's contents map onto the file:
// - texts are text cells whatever the number format ("@" only marks the
//   cells as text for later typing), numbers are numbers, booleans booleans;
// - a cell with attributes but no value is written as a formatted blank;
// - a number no cell can hold (NaN, infinity) shows as #N/A;
// - widths are in characters of the default font, as the program sets them.

namespace spreadsheet {

// Writes `workbook` to `target` through a temporary file beside it, which
// replaces the target only when complete, so a failure (or a row source
// raising TExportCancelled) leaves any earlier file as it was. A target
// that exists and is not a regular file (a folder, a device, a pipe) is
// refused (the program's one rule for the files it writes); a symbolic
// link is written through. Throws std::runtime_error
// naming the reason; TExportCancelled passes through.
void WriteXlsxFile(TWorkbook& workbook, const std::filesystem::path& target);

} // namespace spreadsheet
