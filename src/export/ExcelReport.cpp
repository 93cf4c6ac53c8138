/*
 * Builds the eight-sheet report through one TExcelExport. It connects, gives the presenter to the
 * application, hides it, adds the workbook, names the sheets and fills each one. It then makes the
 * application visible, which hands the workbook to the presenter. Failures while filling become
 * part of the outcome, and a cancellation ends the build without presenting.
 */
#include "export/ExcelReport.h"

#include "export/ReportSheets.h"

namespace report {

using spreadsheet::TExcelExport;
using spreadsheet::TExportCancelled;

ReportOutcome BuildReport(const Edition& edition, const RX58Valve& data, const ReportViews& views,
                          spreadsheet::TPresenter presenter, ReportPump pump,
                          bool presentIncomplete) {
    TExcelExport x;
    x.Connect();
    spreadsheet::ExcelApp()->SetPresenter(std::move(presenter));
    x.SetVisible(false);

    // The run reads this shared snapshot, so later changes to `data` do not reach the report.
    auto copy = std::make_shared<const RX58Valve>(data);
    auto progress = std::make_shared<detail::ProgressCounter>(std::move(pump),
                                                              detail::ReportRecordCount(*copy));
    detail::ReportRun run{x, edition, copy, views, progress};
    ReportOutcome outcome;
    try {
        if (!x.AddWorkbook(SheetCount))
            throw std::runtime_error("no workbook");
        for (int sheet = 1; sheet <= SheetCount; ++sheet)
            x.SetSheetName(sheet, SheetNames[sheet - 1]);
        for (int sheet = 1; sheet <= SheetCount; ++sheet) {
            x.SelectSheet(sheet);
            progress->StartSheet(sheet);
            // Sheet 1 gets current parameters, sheet 2 setup parameters and the last sheet the
            // journal; sheets 3..7 are archives, each told its sheet number.
            if (sheet == 1)
                detail::FillCurrentParamsSheet(run);
            else if (sheet == 2)
                detail::FillSetupParamsSheet(run);
            else if (sheet == SheetCount)
                detail::FillJournalSheet(run);
            else
                detail::FillArchiveSheet(run, sheet);
        }
        outcome.Complete = true;
    } catch (const TExportCancelled&) {
        outcome.Cancelled = true;
        // A cancelled build never presents anything.
        return outcome;
    } catch (const spreadsheet::TExcelError& e) {
        outcome.Error = e.Detail().empty() ? e.what() : std::string(e.what()) + ": " + e.Detail();
    } catch (const std::exception& e) {
        outcome.Error = e.what();
    }
    // What was written is shown even when the build ended early.
    if (!outcome.Complete && !presentIncomplete)
        return outcome;
    try {
        x.SetVisible(true);
    } catch (const TExportCancelled&) {
        // Cancellation while presenting turns a complete outcome into a cancelled one. Other
        // errors here leave as exceptions.
        outcome.Complete = false;
        outcome.Cancelled = true;
    }
    return outcome;
}

} // namespace report
