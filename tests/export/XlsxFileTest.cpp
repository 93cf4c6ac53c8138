/*
 * Checks the workbook writer by driving TExcelExport and reading the resulting file back through
 * ReadBack. The fixture connects the export and installs a presenter, so that SetVisible(true)
 * writes the current workbook to book.xlsx in a temporary folder. Until that call, nothing reaches
 * the file. The tests cover value kinds and overwrites, formats, fonts and widths, rows made on
 * demand by a TRowSource, a write stopped partway, targets that are not regular files, and a file
 * replaced through a symlink.
 */
#include "export/XlsxFile.h"

#include "XlsxReadBack.h"
#include "export/ExcelExport.h"
#include "support/TempFolder.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>

// What the wrapper wrote, as another reader finds it in the file.
namespace {

using namespace spreadsheet;
using exporttest::Cell;
using exporttest::ReadBack;

class XlsxFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetExcelStateForTests();
        x.Connect();
        // SetVisible(true) hands the workbook to this presenter, and the file is written at that
        // moment.
        ExcelApp()->SetPresenter([this](TWorkbook& book) { WriteXlsxFile(book, file); });
    }
    void TearDown() override { ResetExcelStateForTests(); }

    TempFolder folder;
    // Initialised after folder, because members are built in declaration order.
    std::filesystem::path file = folder / "book.xlsx";
    TExcelExport x;
};

// Rows made on demand: row i holds i + 1 in column 1 and a text in column 2.
class CountingRows : public TRowSource {
public:
    // The default stopAt of -1 matches no row index, so every row is made.
    CountingRows(int rows, int stopAt = -1) : RowCount(rows), StopAt(stopAt) {}
    int Rows() const override { return RowCount; }
    int Columns() const override { return 2; }
    void FillRow(int row, std::span<TVariant> cells) override {
        // Throwing TExportCancelled at row StopAt abandons the write partway through.
        if (row == StopAt)
            throw TExportCancelled();
        cells[0].SetInteger(row + 1);
        cells[1].SetString("строка " + std::to_string(row + 1));
        // Counts the rows actually made, so a test can tell whether rows are produced when the
        // source is set or when the file is written.
        ++filled;
    }
    int filled = 0;

private:
    int RowCount;
    int StopAt;
};

TEST_F(XlsxFileTest, ValuesKeepTheirKindsAndLaterWritesWin) {
    ASSERT_TRUE(x.AddWorkbook(2));
    ASSERT_TRUE(x.SetSheetName(1, "Первый"));
    ASSERT_TRUE(x.SetSheetName(2, "Журнал  "));
    // The arguments are row, column, number of rows and number of columns: here a 3 × 3 block from
    // A1.
    ASSERT_TRUE(x.SelectRange(1, 1, 3, 3));
    ASSERT_TRUE(x.SetNumberFormat("@"));
    x.SetValue(TVariant("фон"), 0); // fills the 3 × 3 range
    // Bounds 1..2 by 1..2; it lands at (2,2)–(3,3), and the cells it does not cover keep the
    // earlier fill, as the check on (3,1) shows.
    auto array = std::make_shared<TVariantArray>(1, 2, 1, 2);
    array->At(1, 1) = TVariant(12.5);
    array->At(1, 2) = TVariant("12,5");
    array->At(2, 1) = TVariant(true);
    // A NaN is expected to read back as the formula =NA().
    array->At(2, 2) = TVariant(std::numeric_limits<double>::quiet_NaN());
    ASSERT_TRUE(x.SelectCell(2, 2));
    x.SetValue(TVariant(std::shared_ptr<const TVariantArray>(array)), 3);
    // Going by the expected cells, mode 3 after the array moved the selection to column 1 of the
    // row below the block, (4,1). Mode 1 then moves one column right, so the next value lands at
    // (4,2).
    x.SetValue(TVariant(42), 1);
    x.SetValue(TVariant("a\nb"), 0);
    x.SetVisible(true);

    const auto book = ReadBack(file);
    ASSERT_EQ(book["sheets"].size(), 2u);
    EXPECT_EQ(book["sheets"][0]["name"], "Первый");
    // Trailing spaces in a sheet name are kept.
    EXPECT_EQ(book["sheets"][1]["name"], "Журнал  ");
    const auto& s = book["sheets"][0];
    EXPECT_EQ(Cell(s, 1, 1)["v"], "фон");
    EXPECT_EQ(Cell(s, 1, 1)["fmt"], "@");
    EXPECT_EQ(Cell(s, 2, 2)["v"], 12.5);
    EXPECT_EQ(Cell(s, 2, 2)["t"], "n"); // "@" does not turn a number into text
    EXPECT_EQ(Cell(s, 2, 3)["v"], "12,5");
    EXPECT_EQ(Cell(s, 2, 3)["t"], "s");
    EXPECT_EQ(Cell(s, 3, 2)["v"], true);
    EXPECT_EQ(Cell(s, 3, 3)["v"], "=NA()");
    EXPECT_EQ(Cell(s, 4, 1)["v"], 42);
    EXPECT_EQ(Cell(s, 4, 2)["v"], "a\nb");
    // (4,2) lies outside the "@" range, so it keeps the General format.
    EXPECT_EQ(Cell(s, 4, 2)["fmt"], "General");
    EXPECT_EQ(Cell(s, 3, 1)["v"], "фон");
}

TEST_F(XlsxFileTest, FormatsWidthsAlignmentAndFontsReachTheCells) {
    ASSERT_TRUE(x.AddWorkbook(1));
    ASSERT_TRUE(x.SelectRange(1, 1, 1, 4));
    // The codes given to SetFont and SetAlignment are checked only through what the reader reports
    // for the cells.
    ASSERT_TRUE(x.SetFont(true, false, -4142));
    ASSERT_TRUE(x.SetAlignment(3, 4));
    ASSERT_TRUE(x.SetColumnWidth(20));
    ASSERT_TRUE(x.SelectCell(1, 2));
    // After SelectCell(1,2), the width of 40 applies to column 2 alone; columns 1, 3 and 4 keep
    // 20, and column 5 gets none.
    ASSERT_TRUE(x.SetColumnWidth(40));
    ASSERT_TRUE(x.SelectRange(2, 1, 2, 2));
    ASSERT_TRUE(x.SetAlignment(2, 4));
    ASSERT_TRUE(x.SetFont(false, true, 2));
    ASSERT_TRUE(x.SelectRange(2, 3, 1, 1));
    ASSERT_TRUE(x.SetAlignment(-4152, -4160));
    ASSERT_TRUE(x.SetNumberFormat("0.00"));
    x.SetValue(TVariant(1.0), 0);
    x.SetVisible(true);

    const auto s = ReadBack(file)["sheets"][0];
    for (int c = 1; c <= 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(Cell(s, 1, c)["bold"], true); // formatted blanks
        EXPECT_EQ(Cell(s, 1, c)["italic"], false);
        EXPECT_EQ(Cell(s, 1, c)["u"], nullptr);
        EXPECT_EQ(Cell(s, 1, c)["h"], "center");
        EXPECT_EQ(Cell(s, 1, c)["vert"], "justify");
    }
    // StoredWidth turns a width in characters into the padded width that the file holds.
    EXPECT_DOUBLE_EQ(s["widths"]["1"], exporttest::StoredWidth(20));
    EXPECT_DOUBLE_EQ(s["widths"]["2"], exporttest::StoredWidth(40));
    EXPECT_DOUBLE_EQ(s["widths"]["4"], exporttest::StoredWidth(20));
    EXPECT_EQ(s["widths"].count("5"), 0u);
    EXPECT_EQ(Cell(s, 3, 2)["h"], "left");
    EXPECT_EQ(Cell(s, 3, 2)["italic"], true);
    EXPECT_EQ(Cell(s, 3, 2)["u"], "single");
    EXPECT_EQ(Cell(s, 2, 3)["h"], "right");
    EXPECT_EQ(Cell(s, 2, 3)["vert"], "top");
    EXPECT_EQ(Cell(s, 2, 3)["fmt"], "0.00");
    EXPECT_EQ(Cell(s, 2, 3)["v"], 1);
    // (4,1) was never selected or written, so the reader reports nothing for it.
    EXPECT_TRUE(exporttest::Absent(Cell(s, 4, 1)));
}

TEST_F(XlsxFileTest, RowSourcesAreMadeRowByRowWhenWritten) {
    ASSERT_TRUE(x.AddWorkbook(1));
    auto rows = std::make_shared<CountingRows>(1000);
    ASSERT_TRUE(x.SelectCell(2, 1));
    x.SetValue(TVariant(std::shared_ptr<TRowSource>(rows)), 3);
    // Placing a 1000-row source at row 2 with mode 3 moves the selection to 2 + 1000 = 1002, yet
    // no row has been made.
    EXPECT_EQ(x.SelectionRow(), 1002);
    EXPECT_EQ(rows->filled, 0);
    x.SetValue(TVariant("после"), 0);
    x.SetVisible(true);
    // All 1000 rows are made during the write that SetVisible starts.
    EXPECT_EQ(rows->filled, 1000);

    const auto s = ReadBack(file)["sheets"][0];
    EXPECT_EQ(s["max_row"], 1002);
    EXPECT_EQ(Cell(s, 2, 1)["v"], 1);
    // Source row 999 lands on sheet row 1001 and holds "строка 1000".
    EXPECT_EQ(Cell(s, 1001, 2)["v"], "строка 1000");
    EXPECT_EQ(Cell(s, 1002, 1)["v"], "после");
}

TEST_F(XlsxFileTest, AStoppedWriteLeavesTheEarlierFile) {
    WriteWholeFile(file, "earlier");
    ASSERT_TRUE(x.AddWorkbook(1));
    // Row 50 throws, so the write stops after rows 0 to 49.
    x.SetValue(TVariant(std::shared_ptr<TRowSource>(std::make_shared<CountingRows>(100, 50))), 0);
    EXPECT_THROW(x.SetVisible(true), TExportCancelled);
    // The earlier content survives, and the folder holds no file other than book.xlsx.
    EXPECT_EQ(ReadWholeFile(file), "earlier");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST_F(XlsxFileTest, ATargetThatIsNoRegularFileIsRefused) {
    ASSERT_TRUE(x.AddWorkbook(1));
    std::filesystem::create_directory(file);
    try {
        x.SetVisible(true);
        FAIL() << "no error";
    } catch (const TExcelError& e) {
        // The failure reaches the caller as a TExcelError naming the Visible property, with the
        // file error in Detail.
        EXPECT_STREQ(e.what(), "Ошибка свойства Visible");
        EXPECT_NE(e.Detail().find("Не удалось создать файл"), std::string::npos) << e.Detail();
    }
    EXPECT_TRUE(std::filesystem::is_directory(file));

    const auto fifo = folder / "fifo.xlsx";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    TWorkbook book(1);
    // Called directly, WriteXlsxFile throws std::runtime_error both for a FIFO and for a parent
    // folder that does not exist.
    EXPECT_THROW(WriteXlsxFile(book, fifo), std::runtime_error);
    EXPECT_THROW(WriteXlsxFile(book, folder / "missing" / "x.xlsx"), std::runtime_error);
}

TEST_F(XlsxFileTest, AnExistingFileIsReplacedAndKeepsItsPermissions) {
    WriteWholeFile(file, "earlier");
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    const auto link = folder / "link.xlsx";
    std::filesystem::create_symlink(file, link);
    TWorkbook book(1);
    book.Sheet(1).SetValue({1, 1, 1, 1}, TVariant("новый"));
    // Writing through the link replaces the file it points at; the link stays a link, and the file
    // keeps its owner read/write and group read permissions.
    WriteXlsxFile(book, link);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Cell(ReadBack(file)["sheets"][0], 1, 1)["v"], "новый");
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
}

} // namespace
