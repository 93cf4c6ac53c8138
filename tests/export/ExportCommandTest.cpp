/*
 * Runs the command-line tool's export subcommand end to end. Each test writes an archive file from
 * the fixture's small data set, runs the tool through RunTool, and checks the exit status, the
 * messages and the workbook that is read back. Excel state is reset around every test, and each
 * test gets its own temporary folder and report path. The failure tests check that no report is
 * left behind, or that an earlier one is kept as it was. The last test has LibreOffice convert the
 * report when it is installed.
 */
#include "ReportFixture.h"
#include "XlsxReadBack.h"
#include "cli/RunTool.h"
#include "export/ExcelExport.h"
#include "persistence/ArchiveFileWriter.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>

// rx58cli export: the report of an archive file as the window makes it
// after opening the file, written whole or not at all; and a real
// spreadsheet program opening one.
namespace {

using clitest::RunTool;
using exporttest::Cell;
using exporttest::ReadBack;

class ExportCommandTest : public ::testing::Test {
protected:
    // Reset on both sides, so state such as an application factory that one test installs cannot
    // reach the next test.
    void SetUp() override { spreadsheet::ResetExcelStateForTests(); }
    void TearDown() override { spreadsheet::ResetExcelStateForTests(); }

    // Writes the small data set as an archive file with three known values: serial number 42, Q1
    // of 12.5 and a calibration R100 of 777. The tests look for these values in the report.
    std::string ArchiveFile(const Edition& edition) {
        RX58Valve data = exporttest::SmallDataSet(edition);
        data.SetupParams.SerialNum = 42;
        data.CurrentParams.Q1 = 12.5;
        RX58Calibration calibration{};
        calibration.R100 = 777;
        // The edition's name goes into the file name, so files for both editions can sit side by
        // side in one folder.
        const auto file = folder / ("data" + std::string(edition.Name) + ".arch");
        persistence::WriteArchiveFile(file, edition,
                                      persistence::ArchiveContentOf(data, &calibration));
        return file.string();
    }

    TempFolder folder;
    // Every run in a test writes to this one path, so each export replaces the previous report.
    std::string report = (folder / "report.xlsx").string();
};

TEST_F(ExportCommandTest, BuildsTheWindowsReportOfAFileForBothEditions) {
    // Two editions times two calibration settings gives four exports into the same report path.
    for (const Edition* edition : {&EditionV3, &EditionV2}) {
        for (const bool calibration : {false, true}) {
            SCOPED_TRACE(std::string(edition->Name) + (calibration ? " with calibration" : ""));
            // "--edition" is given before the subcommand, as a global option.
            std::vector<std::string> words = {"--edition",           edition->Name, "export",
                                              ArchiveFile(*edition), "-o",          report};
            if (calibration)
                words.push_back("--calibration");
            const auto outcome = RunTool(words);
            ASSERT_EQ(outcome.Status, 0) << outcome.Err;
            // On success the tool prints the report's path on standard output.
            EXPECT_NE(outcome.Out.find(report), std::string::npos);
            const auto book = ReadBack(report, 300);
            ASSERT_EQ(book["sheets"].size(), 8u);
            const auto& current = book["sheets"][0];
            EXPECT_EQ(Cell(current, 2, 1)["v"], "Q1");
            EXPECT_EQ(Cell(current, 2, 2)["v"], 12.5); // "0000012.50000" read back
            const auto& setup = book["sheets"][1];
            EXPECT_EQ(Cell(setup, 2, 2)["v"], 42); // shown "00042"
            // The setup sheet has one header row, then the edition's setup rows, then 10
            // calibration rows when requested. For example, version 2 with calibration has 74 rows
            // filling rows 2 to 75, and row 76 must be empty.
            const int rows = (edition == &EditionV3 ? 90 : 64) + (calibration ? 10 : 0);
            EXPECT_NE(Cell(setup, rows + 1, 1)["v"], nullptr);
            EXPECT_EQ(Cell(setup, rows + 2, 1)["v"], nullptr);
            if (calibration) {
                // The calibration rows are the last 10, so the first of them (R100) sits at rows -
                // 8. For version 2 with calibration that is row 66.
                EXPECT_EQ(Cell(setup, rows - 8, 1)["v"], "R100");
                EXPECT_EQ(Cell(setup, rows - 8, 2)["v"], 777);
            }
            const auto& hourly = book["sheets"][2];
            EXPECT_EQ(Cell(hourly, 2, 1)["v"], "05/03/24  14 ч");
            EXPECT_EQ(Cell(hourly, 2, 2)["v"], 12.5);
            // Widths as the window's columns would have them, divided by 5.
            EXPECT_GT(hourly["widths"]["1"].get<double>(), exporttest::StoredWidth(14 * 7 / 5));
        }
    }
}

// A file that the reader rejects makes the tool exit with 1, print the header-reading error, and
// create no report.
TEST_F(ExportCommandTest, AFileTheReaderRefusesLeavesNoReport) {
    const std::string damaged = (folder / "damaged.arch").string();
    std::ofstream(damaged) << "not an archive";
    const auto outcome = RunTool({"export", damaged, "-o", report});
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_NE(outcome.Err.find("Ошибка при чтении заголовка"), std::string::npos) << outcome.Err;
    EXPECT_FALSE(std::filesystem::exists(report));

    // A version-2 file for the version-3 edition is refused the same way,
    // and an earlier report stays as it was.
    std::ofstream(report) << "earlier";
    // No "--edition" is given here, so the tool uses its default edition, and a version-2 file is
    // refused.
    const auto other = RunTool({"export", ArchiveFile(EditionV2), "-o", report});
    EXPECT_EQ(other.Status, 1);
    EXPECT_NE(other.Err.find("Неизвестная версия прибора"), std::string::npos) << other.Err;
    EXPECT_EQ(ReadWholeFile(report), "earlier");
    // The folder holds only the damaged file, the earlier report and the version-2 archive, so the
    // failed export left no other file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 3);
}

TEST_F(ExportCommandTest, ATargetThatIsNoRegularFileIsRefused) {
    // A directory sits where the report should go, so the file cannot be created there.
    std::filesystem::create_directory(report);
    const auto outcome = RunTool({"export", ArchiveFile(EditionV3), "-o", report});
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_NE(outcome.Err.find("Не удалось создать файл"), std::string::npos) << outcome.Err;
    // The refused export leaves the directory in place.
    EXPECT_TRUE(std::filesystem::is_directory(report));
}

// Help exits with 0. Usage errors exit with 2: export without "-o", export without an archive
// file, and "--calibration" on a subcommand other than export.
TEST_F(ExportCommandTest, CommandLineAndHelp) {
    const auto help = RunTool({"export", "--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("export ФАЙЛ.arch -o ОТЧЁТ.xlsx [--calibration]"), std::string::npos)
        << help.Out;
    EXPECT_NE(help.Out.find("--calibration"), std::string::npos);
    EXPECT_NE(RunTool({"--help"}).Out.find("export"), std::string::npos);
    EXPECT_EQ(RunTool({"export", ArchiveFile(EditionV3)}).Status, 2);
    EXPECT_EQ(RunTool({"export", "-o", report}).Status, 2);
    EXPECT_EQ(RunTool({"dump", ArchiveFile(EditionV3), "--calibration"}).Status, 2);
}

// LibreOffice Calc, headless, turns every sheet into CSV: a real
// spreadsheet program reads the file, sheet names and texts included.
TEST_F(ExportCommandTest, LibreOfficeReadsTheReport) {
    // std::system returns the shell's status; a nonzero status means soffice is not on the PATH,
    // and the test is skipped.
    if (std::system("command -v soffice > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: the report is not opened by it";
    ASSERT_EQ(RunTool({"export", ArchiveFile(EditionV3), "-o", report}).Status, 0);
    const auto profile = folder / "lo";
    std::filesystem::create_directories(profile);
    // Its own home and profile, so a user's LibreOffice is neither used nor
    // changed; bounded in time so a stuck conversion cannot hang the run.
    const std::string command =
        "cd '" + folder.Path().string() + "' && HOME='" + profile.string() +
        "' timeout 180 soffice -env:UserInstallation=file://" + (profile / "profile").string() +
        " --headless --convert-to"
        " 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1'"
        " --outdir '" +
        profile.string() + "' report.xlsx > lo.log 2>&1";
    // std::system returns a wait status, so the exit code is decoded with WIFEXITED and
    // WEXITSTATUS. A run killed by the timeout also fails the check.
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadWholeFile(folder / "lo.log");
    // The conversion writes one CSV per sheet, named after the report and the sheet, so these
    // names test the sheet names too.
    const std::string current = ReadWholeFile(profile / "report-Текущие параметры.csv");
    // rfind with position 0 checks that the text starts with the header line.
    EXPECT_EQ(current.rfind("Параметр,Значение\n", 0), 0u) << current;
    EXPECT_NE(current.find("\nQ1,12.5\n"), std::string::npos) << current;
    const std::string hourly = ReadWholeFile(profile / "report-Часовой архив.csv");
    EXPECT_EQ(hourly.rfind("Дата,Q1,Q2,", 0), 0u) << hourly.substr(0, 200);
    EXPECT_NE(hourly.find("\n05/03/24  14 ч,12.5,0.25,"), std::string::npos) << hourly;
    // The journal sheet's name ends in two spaces, and the file name keeps them.
    const std::string journal = ReadWholeFile(profile / "report-Журнал  .csv");
    EXPECT_EQ(journal.rfind("Дата/Время,Параметр,Старое значение,Новое значение\n", 0), 0u)
        << journal;
}

} // namespace
