// The main window's archive files: open, save as, a file named on the
// command line or dropped on the window.
#include "persistence/ArchiveFileError.h"
#include "persistence/ArchiveFileName.h"
#include "persistence/ArchiveFileReader.h"
#include "persistence/ArchiveFileWriter.h"
#include "ui/main/EditionTexts.h"
#include "ui/main/TMainForm.h"
#include "ui/views/TArchiveFrame.h"
#include "ui/views/TCalibrationFrame.h"
#include "ui/views/TCurrentParamsFrame.h"
#include "ui/views/TSetupParamsFrame.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

namespace {

// Shared by the open and save dialogs. The suffix is compared case-insensitively for dropped files
// and is appended by the save dialog when a name has none.
const QString ArchiveFilter = QStringLiteral("Файлы архива (*.arch)");
const QString ArchiveSuffix = QStringLiteral("arch");

std::filesystem::path ToPath(const QString& path) {
    // encodeName gives the file name in the local 8-bit encoding, so std::filesystem sees the same
    // name Qt would.
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// The first local .arch file among dropped items; empty when none.
QString DroppedArchive(const QMimeData* data) {
    // Null data or data without URLs yields an empty string.
    if (!data || !data->hasUrls())
        return {};
    // The first match wins. Dropping "notes.txt" and "a.ARCH" opens "a.ARCH"; remote URLs are
    // skipped.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() &&
            QFileInfo(url.toLocalFile()).suffix().compare(ArchiveSuffix, Qt::CaseInsensitive) == 0)
            return url.toLocalFile();
    return {};
}

} // namespace

// Shows each block in its view as soon as the reader has it, so that a
// failure later in the file leaves what was read on screen.
class TMainForm::FileViews final : public persistence::ArchiveFileListener {
public:
    explicit FileViews(TMainForm& form) : Form(form) {}
    void CurrentParamsRead(const RX58CurrentParams& p) override {
        // The current parameters also feed the ADC codes of the calibration frame, when there is
        // one.
        Form.CurrentParamsFrame->ShowCurrentParams(p);
        if (Form.CalibrationFrame)
            Form.CalibrationFrame->ShowAdcCodes(p);
    }
    void SetupParamsRead(const RX58SetupParams& p) override {
        Form.SetupParamsFrame->ShowSetupParams(p);
    }
    void CalibrationRead(const RX58Calibration& c) override {
        // The calibration is kept in the form even when no calibration frame exists.
        Form.CalibrationData = c;
        if (Form.CalibrationFrame)
            Form.CalibrationFrame->ShowCalibration(c);
    }
    void HourArchiveRead(const RX58Archive& list) override {
        Form.HourArchiveFrame->ShowHourArchive(list);
    }
    void DayArchiveRead(const RX58FullArchive& list) override {
        // The same list feeds two views, each given its own selector argument.
        Form.DayArchiveFrame->ShowFullArchive(list, 1);
        Form.DayTotalArchiveFrame->ShowFullArchive(list, 4);
    }
    void MonthArchiveRead(const RX58FullArchive& list) override {
        Form.MonthArchiveFrame->ShowFullArchive(list, 2);
        Form.MonthTotalArchiveFrame->ShowFullArchive(list, 5);
    }
    void JournalRead(const RX58Journal& list) override { Form.JournalFrame->ShowJournal(list); }

private:
    TMainForm& Form;
};

void TMainForm::ShowFileError(const QString& text) {
    // The box uses the window's current title as its own.
    QMessageBox box(QMessageBox::NoIcon, windowTitle(), text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("FileErrorBox"));
    box.exec();
}

bool TMainForm::FileOpenAccept(const QString& path) {
    // The listener lives only for this read.
    FileViews views(*this);
    try {
        // A thrown error is shown in a message box, and the window title stays unchanged. Blocks
        // already passed to the views stay on screen.
        persistence::ReadArchiveFile(ToPath(path), EditionInUse, ViewData, &views);
    } catch (const std::exception& e) {
        ShowFileError(QString::fromUtf8(e.what()));
        return false;
    }
    // The title changes only when the read succeeded.
    setWindowTitle(QString::fromUtf8(ui::OpenedCaptionPrefix) + QStringLiteral(" - ") +
                   QFileInfo(path).absoluteFilePath());
    return true;
}

QString TMainForm::FileSaveAsBeforeExecute() const {
    QString serial;
    if (const auto* edit = SetupParamsFrame->findChild<QLineEdit*>(QStringLiteral("SerialNum")))
        serial = edit->text();
    // The default name comes from the setup view's SerialNum field. When that field is not found,
    // it is built from an empty serial.
    return QString::fromStdString(persistence::DefaultArchiveFileName(serial.toStdString()));
}

bool TMainForm::FileSaveAsAccept(const QString& path) {
    try {
        // The parameters as the views hold them (monitoring may have
        // refreshed them, the user may have edited the setup); the lists as
        // the last read or opened file left them.
        CurrentParamsFrame->ReadCurrentParams(ViewData.CurrentParams);
        // Zero-filled, and passed on only when a calibration frame exists; otherwise the content
        // gets nullptr.
        RX58Calibration calibration{};
        if (CalibrationFrame)
            CalibrationFrame->ReadCalibration(calibration);
        SetupParamsFrame->ReadSetupParams(ViewData.SetupParams);
        persistence::WriteArchiveFile(
            ToPath(path), EditionInUse,
            persistence::ArchiveContentOf(ViewData, CalibrationFrame ? &calibration : nullptr));
    } catch (const std::exception& e) {
        ShowFileError(QString::fromUtf8(e.what()));
        return false;
    }
    // A saved file shows a different caption prefix from an opened one.
    setWindowTitle(QString::fromUtf8(ui::SavedCaptionPrefix) + QStringLiteral(" - ") +
                   QFileInfo(path).absoluteFilePath());
    return true;
}

void TMainForm::FileOpenExecute() {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Открыть файл архива"),
                                                      LastFolder, ArchiveFilter);
    if (path.isEmpty())
        return;
    // The folder is remembered even if opening then fails.
    LastFolder = QFileInfo(path).absolutePath();
    FileOpenAccept(path);
}

void TMainForm::FileSaveAsExecute() {
    QFileDialog dialog(this, QStringLiteral("Сохранить файл архива"), LastFolder, ArchiveFilter);
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(ArchiveSuffix);
    dialog.selectFile(FileSaveAsBeforeExecute());
    // Nothing happens if the dialog is cancelled or returns no file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    LastFolder = QFileInfo(path).absolutePath();
    FileSaveAsAccept(path);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    // The drag is accepted only when an archive is among its items, so dropEvent sees only such
    // drops.
    if (!DroppedArchive(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
    const QString path = DroppedArchive(event->mimeData());
    if (path.isEmpty())
        return;
    // The drop is accepted at once; the file itself is opened later, through the queued call
    // below.
    event->acceptProposedAction();
    // Opened after the drop has finished, so that a message box does not
    // run inside the drag's own event handling.
    QMetaObject::invokeMethod(
        this, [this, path] { FileOpenAccept(path); }, Qt::QueuedConnection);
}
