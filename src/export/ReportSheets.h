#pragma once

#include "export/ExcelExport.h"
#include "export/ExcelReport.h"

#include <memory>

// How each kind of report sheet is filled through the wrapper; BuildReport
// calls these in sheet order.

namespace report::detail {

// Counts the records done and calls the pump; a pump that says stop raises
// TExportCancelled, wherever the report is (building or writing).
class ProgressCounter {
public:
    ProgressCounter(ReportPump pump, std::size_t total) : PumpHandler(std::move(pump)) {
        Progress.Total = total;
    }
    void StartSheet(int sheet) {
        Progress.Sheet = sheet;
        Pump();
    }
    void RecordDone(int sheet) {
        Progress.Sheet = sheet;
        ++Progress.Done;
        Pump();
    }

private:
    void Pump() {
        if (PumpHandler && !PumpHandler(Progress))
            throw spreadsheet::TExportCancelled();
    }

    ReportPump PumpHandler;
    ReportProgress Progress;
};

struct ReportRun {
    spreadsheet::TExcelExport& X;
    const Edition& Ed;
    std::shared_ptr<const RX58Valve> Data;
    const ReportViews& Views;
    std::shared_ptr<ProgressCounter> Progress;
};

// Row 1, columns 1..columns: bold, not italic, no underline, centred
// (3, 4), `width` characters wide; then the current cell back at A1.
void FormatHeaderRow(spreadsheet::TExcelExport& x, int columns, double width);

void FillCurrentParamsSheet(ReportRun& run);
void FillSetupParamsSheet(ReportRun& run);
// Sheets 3..7.
void FillArchiveSheet(ReportRun& run, int sheet);
void FillJournalSheet(ReportRun& run);

// The archive kind of sheets 3..7 (0, 1, 4, 2, 5).
int ArchiveKindOfSheet(int sheet);
// Records the archive and journal sheets of `data` hold, all together.
std::size_t ReportRecordCount(const RX58Valve& data);

} // namespace report::detail
