/*
 * Builds the spreadsheet report from an archive file. It checks that the output can be written,
 * loads the archive, then lets report::BuildReport walk the sheets. During the build, the pump
 * callback polls for Ctrl-C and throttles the progress bar. The exit status tells a finished
 * report from an interrupted one, a cancelled one, an incomplete one or a spreadsheet error.
 */
#include "cli/ExportCommand.h"

#include "cli/Commands.h"
#include "cli/Progress.h"
#include "export/ExcelExport.h"
#include "export/ReportViewSources.h"
#include "export/XlsxFile.h"
#include "persistence/WritableFile.h"

#include <chrono>

namespace cli {

int RunExport(const CommandLine& line, CliIo& io) {
    const Edition& edition = *line.DeviceEdition;
    // The output path is checked before the archive is loaded, so a bad `-o` fails before any
    // reading work.
    if (const std::string problem = persistence::WritableFileProblem(line.Output);
        !problem.empty()) {
        io.Err << ProgramName << ": " << problem << '\n';
        return ExitFailed;
    }
    DeviceReading reading;
    if (const int status = LoadArchive(line.File, edition, reading, io); status != ExitDone)
        return status;

    // Calibration values reach the views only with `--calibration`; otherwise a null pointer is
    // passed.
    const report::DataSetViews views(edition, reading.Data,
                                     line.WithCalibration ? &reading.Calibration : nullptr);
    ProgressReporter progress(io.Err, io.ErrIsTerminal);
    auto lastShown = std::chrono::steady_clock::now();
    int lastPercent = -1;
    bool interrupted = false;
    // Returning false cancels the build. `interrupted` records that the cancel came from the user
    // rather than from the builder itself.
    const auto pump = [&](const report::ReportProgress& p) {
        if (io.Interrupted && io.Interrupted()) {
            interrupted = true;
            return false;
        }
        // For example, Done 37 of Total 50 gives 74. A Total of 0 counts as 100 rather than
        // dividing by zero.
        const int percent = p.Total ? static_cast<int>(p.Done * 100 / p.Total) : 100;
        const auto now = std::chrono::steady_clock::now();
        // Redraws only when the figure changed and more than 200 ms have passed, so a fast build
        // does not flood the error stream.
        if (percent != lastPercent && now - lastShown > std::chrono::milliseconds(200)) {
            // p.Sheet counts from 1, hence the - 1 into SheetNames.
            progress.Update(percent, std::string("Лист «") + report::SheetNames[p.Sheet - 1] + "»");
            lastShown = now;
            lastPercent = percent;
        }
        return true;
    };
    const auto write = [&](spreadsheet::TWorkbook& book) {
        spreadsheet::WriteXlsxFile(book, line.Output);
    };

    report::ReportOutcome outcome;
    try {
        outcome = report::BuildReport(edition, reading.Data, views.Views(), write, pump, false);
    } catch (const spreadsheet::TExcelError& e) {
        // The bar's line is ended first, so the error message starts on a line of its own.
        progress.Finish();
        io.Err << ProgramName << ": " << e.what();
        if (!e.Detail().empty())
            io.Err << ": " << e.Detail();
        io.Err << '\n';
        return ExitFailed;
    }
    progress.Finish();
    if (outcome.Cancelled) {
        io.Err << ProgramName << ": " << (interrupted ? "прервано" : "отчёт не построен")
               << "; файл отчёта не записан\n";
        return interrupted ? ExitInterrupted : ExitFailed;
    }
    if (!outcome.Complete) {
        io.Err << ProgramName << ": отчёт не построен: " << outcome.Error << '\n';
        return ExitFailed;
    }
    io.Out << "Отчёт сохранён: " << line.Output.string() << '\n';
    return ExitDone;
}

} // namespace cli
