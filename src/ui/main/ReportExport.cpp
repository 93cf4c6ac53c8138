/*
 * Builds the spreadsheet report of what the main window's views show and opens it with the
 * desktop's program. ExportReport collects the shown texts of the current and setup views, the
 * calibration edits when that tab exists, and the archive frames' column widths. It passes these
 * with the window's data to report::BuildReport, along with two callbacks: one that writes the
 * finished workbook to ReportFilePath's path and one that repaints the window and moves the
 * status-bar progress bar. A static flag stops a second export from starting while events are
 * processed during the first.
 */
#include "ui/main/ReportExport.h"

#include "device/Rx58core.h"
#include "export/ExcelExport.h"
#include "export/ReportViewSources.h"
#include "export/XlsxFile.h"
#include "ui/main/TMainForm.h"
#include "ui/views/TArchiveFrame.h"
#include "ui/views/TCalibrationFrame.h"
#include "ui/views/TCurrentParamsFrame.h"
#include "ui/views/TSetupParamsFrame.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QUrl>

namespace ui {
namespace {

// The shortest gap, in milliseconds, between two repaints from the progress callback. Calls that
// come sooner only return true.
constexpr int PaintIntervalMs = 50;

// The calibration edits as they stand.
views::CalibrationTexts CalibrationEditTexts(const TCalibrationFrame& frame) {
    views::CalibrationTexts texts;
    // Slot i follows CalibrationEdits[i]. An edit not found by its name leaves its slot
    // default-constructed.
    for (int i = 0; i < views::CalibrationEditCount; ++i)
        if (const auto* edit =
                frame.findChild<QLineEdit*>(QString::fromLatin1(views::CalibrationEdits[i].Name)))
            texts[static_cast<std::size_t>(i)] = edit->text().toStdString();
    return texts;
}

// Sets the busy cursor for the whole application for its lifetime. It restores the cursor on every
// way out of its scope, a thrown exception included.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// A modal critical box over the window, titled like it. It is named so that it can be found among
// the window's children while it is open.
void ShowError(TMainForm& form, const QString& text) {
    QMessageBox box(QMessageBox::Critical, form.windowTitle(), text, QMessageBox::Ok, &form);
    box.setObjectName(QStringLiteral("ReportErrorBox"));
    box.exec();
}

} // namespace

// The folder falls back in turn from documents to cache to the temporary folder. It falls back
// when a location is empty or mkpath cannot create it. The name is the save dialog's offer with a
// trailing ".arch" replaced: "meter.arch" gives "meter.xlsx", and "meter" gives "meter.xlsx" too.
QString ReportFilePath(const TMainForm& form) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        folder = QDir::tempPath();
    QString name = form.FileSaveAsBeforeExecute();
    if (name.endsWith(QStringLiteral(".arch")))
        name.chop(5);
    return QDir(folder).filePath(name + QStringLiteral(".xlsx"));
}

QString ExportReport(TMainForm& form) {
    // The window handles its queued events while the report is built: an
    // export asked for meanwhile starts nothing.
    static bool running = false;
    // An empty result means no file was written, the same as for a failure.
    if (running)
        return {};
    running = true;
    // Clears the flag on every return and on an exception, so a failed export does not block later
    // ones.
    struct Done {
        ~Done() { running = false; }
    } done;

    const Edition& edition = form.GetEdition();
    const report::CurrentViewTexts current(form.GetCurrentParamsFrame()->ShownTexts());
    const report::SetupViewValues setup(form.GetSetupParamsFrame()->CurrentValues());
    std::unique_ptr<report::CalibrationViewTexts> calibration;
    // Without the calibration tab the views carry a null calibration pointer.
    if (const TCalibrationFrame* frame = form.GetCalibrationFrame())
        calibration = std::make_unique<report::CalibrationViewTexts>(CalibrationEditTexts(*frame));
    report::ReportViews views{&current, &setup, calibration.get(), {}};
    // Widths are stored at the index of each archive's kind value. The journal's widths are not
    // collected.
    for (int kind : {device::akHourly, device::akDaily, device::akMonthly, device::akDailyTotals,
                     device::akMonthlyTotals})
        if (const TArchiveFrame* frame = form.GetArchiveFrame(kind))
            frame->GetColumnWidths(views.ColumnWidths[static_cast<std::size_t>(kind)]);

    const QString path = ReportFilePath(form);
    // Found by the object name CreateStatusBar gives it. When it is not found, progress is skipped
    // but repainting still runs.
    auto* progress = form.findChild<QProgressBar*>(QStringLiteral("ProgressBar"));
    QElapsedTimer sincePaint;
    sincePaint.start();
    // Keeps the window painted and the progress shown; input waits, so the
    // report cannot be started twice or the data changed under it.
    const auto pump = [&](const report::ReportProgress& p) {
        // With Done 30 of Total 120 the bar shows 30*100/120 = 25. A Total of 0 skips the bar, so
        // there is no division by zero.
        if (sincePaint.elapsed() >= PaintIntervalMs) {
            if (progress && p.Total > 0)
                progress->setValue(static_cast<int>(p.Done * 100 / p.Total));
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sincePaint.restart();
        }
        return true;
    };
    // BuildReport calls this with the finished workbook; the path was fixed before building began.
    const auto write = [&](spreadsheet::TWorkbook& book) {
        spreadsheet::WriteXlsxFile(book, path.toStdString());
    };

    report::ReportOutcome outcome;
    {
        BusyCursor busy;
        try {
            // A spreadsheet::TExcelError thrown while building or writing ends here: the bar is
            // reset and the message is shown with its detail on a second line.
            outcome = report::BuildReport(edition, form.GetViewData(), views, write, pump);
        } catch (const spreadsheet::TExcelError& e) {
            if (progress)
                progress->setValue(0);
            QString text = QString::fromStdString(e.what());
            if (!e.Detail().empty())
                text += QStringLiteral("\n") + QString::fromStdString(e.Detail());
            ShowError(form, text);
            return {};
        }
        if (progress)
            progress->setValue(0);
    }
    // A cancelled report opens nothing and returns empty.
    if (outcome.Cancelled)
        return {};
    // When no program opens the file, the user is told where it was saved, with native separators.
    // The path is still returned because the file exists.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        QMessageBox box(QMessageBox::Information, form.windowTitle(),
                        QStringLiteral("Отчёт сохранён в файле\n%1\nПрограмма для его открытия не "
                                       "найдена.")
                            .arg(QDir::toNativeSeparators(path)),
                        QMessageBox::Ok, &form);
        box.setObjectName(QStringLiteral("ReportSavedBox"));
        box.exec();
    }
    return path;
}

} // namespace ui
