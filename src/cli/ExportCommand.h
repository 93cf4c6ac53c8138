#pragma once

#include "cli/CommandLine.h"
#include "cli/DeviceSession.h"

namespace cli {

// rx58cli export FILE.arch -o REPORT.xlsx [--calibration]: the report the
// window builds after opening the file, written to REPORT.xlsx through a
// temporary file, so a failure never leaves half a workbook there.
int RunExport(const CommandLine& line, CliIo& io);

} // namespace cli
