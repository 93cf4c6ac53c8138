/*
 * Drives the main window's Excel export end to end, with HOME pointed at a temporary folder and
 * file URLs caught instead of reaching the desktop. The fixture resets the export's shared state
 * before and after each test. It points HOME and the settings store at the folder, and builds the
 * window last so that it sees both; TearDown undoes this in reverse. One test opens an archive,
 * exports it and reads the saved workbook back with an outside reader. The other makes the
 * spreadsheet start fail and answers the message box that appears.
 */
#include "ReportFixture.h"
#include "XlsxReadBack.h"
#include "export/ExcelExport.h"
#include "persistence/ArchiveFileWriter.h"
#include "persistence/SettingsStore.h"
#include "support/TempFolder.h"
#include "ui/main/ReportExport.h"
#include "ui/main/TMainForm.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>
#include <cstdlib>
#include <gtest/gtest.h>

// "Экспорт в Excel" in the window: the report of what the views show, saved
// beside the user's documents under the default archive name and handed to
// the desktop to open; a start that fails shows its message.
namespace {

using exporttest::Cell;
using exporttest::ReadBack;

// Takes the files the window asks the desktop to open.
class OpenCatcher : public QObject {
    Q_OBJECT
public slots:
    // setUrlHandler names this slot by string, so its name and its const QUrl& parameter must stay
    // as they are; each call records the URL's local path.
    void open(const QUrl& url) { Opened.push_back(url.toLocalFile()); }

public:
    QStringList Opened;
};

class ReportWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        spreadsheet::ResetExcelStateForTests();
        // Kept so that TearDown can restore HOME; an unset HOME is kept as the empty string.
        oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
        ::setenv("HOME", folder.Path().c_str(), 1);
        // From here on, every file URL the window hands to QDesktopServices goes to catcher.open
        // instead of a desktop program.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        store = std::make_unique<persistence::SettingsStore>(folder / "RX58Manager.reg");
        // Built after HOME and the store are set, so anything the window reads while it is
        // constructed comes from the temporary folder.
        window = std::make_unique<TMainForm>(EditionV3, TMainForm::Options{*store, {}});
    }
    void TearDown() override {
        // The window is destroyed first, while the catcher still handles file URLs.
        window.reset();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        ::setenv("HOME", oldHome.c_str(), 1);
        spreadsheet::ResetExcelStateForTests();
    }

    TempFolder folder;
    std::string oldHome;
    OpenCatcher catcher;
    std::unique_ptr<persistence::SettingsStore> store;
    std::unique_ptr<TMainForm> window;
};

TEST_F(ReportWindowTest, TheReportOfTheOpenedFileIsSavedAndOpened) {
    RX58Valve data = exporttest::SmallDataSet(EditionV3);
    data.SetupParams.SerialNum = 42;
    data.CurrentParams.Q1 = 12.5;
    const auto archive = folder / "data.arch";
    // The archive is written with the program's own writer and then opened through the window, so
    // the export works from what the views show.
    persistence::WriteArchiveFile(archive, EditionV3, persistence::ArchiveContentOf(data, nullptr));
    ASSERT_TRUE(window->FileOpenAccept(QString::fromStdString(archive.string())));

    window->ExcelExportExecute();
    // Exactly one file was handed to the desktop to open.
    ASSERT_EQ(catcher.Opened.size(), 1);
    const QString path = catcher.Opened.front();
    EXPECT_TRUE(path.startsWith(QString::fromStdString((folder / "Documents").string())))
        << path.toStdString();
    // The file name carries the serial number set above, 42, padded to five digits.
    EXPECT_TRUE(path.contains(QStringLiteral("0000_YTK36_00042_"))) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral(".xlsx")));
    // The wait cursor shown during the export must be gone once the export returns.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The 10 is passed to the reader script as its row limit.
    const auto book = ReadBack(path.toStdString(), 10);
    ASSERT_EQ(book["sheets"].size(), 8u);
    EXPECT_EQ(Cell(book["sheets"][0], 2, 2)["v"], 12.5);
    EXPECT_EQ(Cell(book["sheets"][1], 2, 2)["v"], 42);
    EXPECT_EQ(Cell(book["sheets"][2], 2, 1)["v"], "05/03/24  14 ч");
    // The widths come from the window's own columns.
    EXPECT_GT(book["sheets"][2]["widths"]["1"].get<double>(), 5.0);
}

TEST_F(ReportWindowTest, AStartThatFailsShowsItsMessageAndWritesNothing) {
    // Every attempt to start the spreadsheet application now throws.
    spreadsheet::SetApplicationFactory(
        []() -> std::shared_ptr<spreadsheet::TSpreadsheetApplication> {
            throw std::runtime_error("no spreadsheet");
        });
    QString seen;
    QTimer poll;
    // The message box is modal, so ExcelExportExecute does not return until the box closes. The
    // timer fires inside the box's event loop, records the box's text and accepts it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen = box->text();
            box->accept();
        }
    });
    poll.start(20);
    window->ExcelExportExecute();
    // The fixed start-error text, a newline, then the thrown exception's text.
    EXPECT_EQ(seen, QStringLiteral("Ошибка запуска сервера Excel\nno spreadsheet"));
    EXPECT_TRUE(catcher.Opened.isEmpty());
    // The Documents folder may exist, but it must hold nothing.
    EXPECT_FALSE(std::filesystem::exists(folder / "Documents") &&
                 !std::filesystem::is_empty(folder / "Documents"));
}

} // namespace

#include "ReportWindowUiTest.moc"
