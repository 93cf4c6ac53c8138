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
    const Edition& edition = *line.edition;
    if (const std::string problem = persistence::WritableFileProblem(line.output);
        !problem.empty()) {
        io.err << ProgramName << ": " << problem << '\n';
        return ExitFailed;
    }
    DeviceReading reading;
    if (const int status = LoadArchive(line.file, edition, reading, io); status != ExitDone)
        return status;

    const report::DataSetViews views(edition, reading.Data,
                                     line.withCalibration ? &reading.Calibration : nullptr);
    ProgressReporter progress(io.err, io.errIsTerminal);
    auto lastShown = std::chrono::steady_clock::now();
    int lastPercent = -1;
    bool interrupted = false;
    const auto pump = [&](const report::ReportProgress& p) {
        if (io.interrupted && io.interrupted()) {
            interrupted = true;
            return false;
        }
        const int percent = p.Total ? static_cast<int>(p.Done * 100 / p.Total) : 100;
        const auto now = std::chrono::steady_clock::now();
        if (percent != lastPercent && now - lastShown > std::chrono::milliseconds(200)) {
            progress.Update(percent, std::string("Лист «") + report::SheetNames[p.Sheet - 1] + "»");
            lastShown = now;
            lastPercent = percent;
        }
        return true;
    };
    const auto write = [&](spreadsheet::TWorkbook& book) {
        spreadsheet::WriteXlsxFile(book, line.output);
    };

    report::ReportOutcome outcome;
    try {
        outcome = report::BuildReport(edition, reading.Data, views.Views(), write, pump, false);
    } catch (const spreadsheet::TExcelError& e) {
        progress.Finish();
        io.err << ProgramName << ": " << e.what();
        if (!e.Detail().empty())
            io.err << ": " << e.Detail();
        io.err << '\n';
        return ExitFailed;
    }
    progress.Finish();
    if (outcome.Cancelled) {
        io.err << ProgramName << ": " << (interrupted ? "прервано" : "отчёт не построен")
               << "; файл отчёта не записан\n";
        return interrupted ? ExitInterrupted : ExitFailed;
    }
    if (!outcome.Complete) {
        io.err << ProgramName << ": отчёт не построен: " << outcome.Error << '\n';
        return ExitFailed;
    }
    io.out << "Отчёт сохранён: " << line.output.string() << '\n';
    return ExitDone;
}

} // namespace cli
