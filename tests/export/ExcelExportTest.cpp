/*
 * Checks the TExcelExport wrapper against the in-memory spreadsheet application. The application
 * and its connected state are global, reached through ExcelApp and ExcelConnected. The fixture
 * therefore resets them before and after each test, and the table-driven tests reset them again
 * for each case. Open connects and adds a workbook; selections and values then go to the current
 * sheet, and the tests read the results back from the sheet's recorded Values and Styles. Those
 * records hold the written rectangle as row, column, row count and column count.
 */
#include "export/ExcelExport.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

// The wrapper's operations on the in-memory application: preconditions
// that give false or 0, moves of the current cell, and the message of each
// operation when the application refuses a call.
namespace {

using namespace spreadsheet;

class ExcelExportTest : public ::testing::Test {
protected:
    void SetUp() override { ResetExcelStateForTests(); }
    void TearDown() override { ResetExcelStateForTests(); }

    // A connected wrapper with a workbook of `sheets` sheets.
    void Open(int sheets = 3) {
        x.Connect();
        ASSERT_TRUE(x.AddWorkbook(sheets));
    }
    // The current cell as a (row, column) pair, so a position compares in one check.
    std::pair<int, int> At() { return {x.SelectionRow(), x.SelectionColumn()}; }
    const TWorksheet& Sheet(int i) { return x.CurrentWorkbook()->Sheet(i); }

    TExcelExport x;
};

// A 1-based array of rows by columns in which cell (i, j) holds i * 100 + j, so row 2, column 3
// holds 203.
std::shared_ptr<TVariantArray> Block(int rows, int columns) {
    auto array = std::make_shared<TVariantArray>(1, rows, 1, columns);
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= columns; ++j)
            array->At(i, j) = TVariant(i * 100 + j);
    return array;
}

TEST_F(ExcelExportTest, SheetNamesOutsideTheWorkbookAreRefusedWithoutChange) {
    Open(8);
    // Sheets are numbered from 1, so 0 and 9 fall outside an 8-sheet workbook; the refused calls
    // return false and leave the default names in place.
    EXPECT_EQ(x.SheetCount(), 8);
    EXPECT_FALSE(x.SetSheetName(0, "Ноль"));
    EXPECT_FALSE(x.SetSheetName(9, "Девять"));
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(Sheet(i).Name(), "Лист" + std::to_string(i));
    // Trailing spaces in a name are kept as given.
    EXPECT_TRUE(x.SetSheetName(8, "Журнал  "));
    EXPECT_EQ(Sheet(8).Name(), "Журнал  ");
}

TEST_F(ExcelExportTest, ARowCountBelowOneCountsAsOne) {
    Open();
    // A row count of 0 becomes 1, so the styled area is one row of 56 columns; the second call
    // shows that a column count of 0 likewise becomes 1.
    ASSERT_TRUE(x.SelectRange(2, 1, 0, 56));
    ASSERT_TRUE(x.SetNumberFormat("@"));
    ASSERT_EQ(Sheet(1).Styles().size(), 1u);
    EXPECT_EQ(Sheet(1).Styles()[0].Area, (TCellRect{2, 1, 1, 56}));
    ASSERT_TRUE(x.SelectRange(3, 2, -5, 0));
    ASSERT_TRUE(x.SetNumberFormat("@"));
    EXPECT_EQ(Sheet(1).Styles()[1].Area, (TCellRect{3, 2, 1, 1}));
}

// Where the current cell stands after a value, by value shape and mode.
TEST_F(ExcelExportTest, SetValueMovesTheCurrentCellByMode) {
    struct Case {
        const char* Name;
        int Row, Column;
        std::function<TVariant()> Value;
        int Mode;
        TCellRect Written;
        std::pair<int, int> After;
    };
    // Mode 0 leaves the current cell, mode 1 moves right past the block, mode 2 moves down past
    // it, and mode 3 goes to column 1 of the row after it. A 10 by 4 block at (2, 3) gives (2, 3),
    // (2, 7) and (12, 3), and at (2, 1) mode 3 gives (12, 1).
    const Case cases[] = {
        {"array, mode 3", 2, 1, [] { return TVariant(Block(10, 4)); }, 3, {2, 1, 10, 4}, {12, 1}},
        {"array, mode 0", 2, 3, [] { return TVariant(Block(10, 4)); }, 0, {2, 3, 10, 4}, {2, 3}},
        {"array, mode 1", 2, 3, [] { return TVariant(Block(10, 4)); }, 1, {2, 3, 10, 4}, {2, 7}},
        {"array, mode 2", 2, 3, [] { return TVariant(Block(10, 4)); }, 2, {2, 3, 10, 4}, {12, 3}},
        {"scalar, mode 1", 1, 1, [] { return TVariant(1.5); }, 1, {1, 1, 1, 1}, {1, 2}},
        {"scalar, mode 2", 1, 1, [] { return TVariant("текст"); }, 2, {1, 1, 1, 1}, {2, 1}},
        {"scalar, mode 0", 1, 1, [] { return TVariant(7); }, 0, {1, 1, 1, 1}, {1, 1}},
        {"scalar, mode 3", 4, 5, [] { return TVariant(7); }, 3, {4, 5, 1, 1}, {5, 1}},
        {"one-dimensional array fills a row",
         3,
         2,
         [] {
             // One dimension with bounds 0..4 holds five elements, written as a single row from
             // (3, 2), so mode 1 ends at column 7.
             auto a = std::make_shared<TVariantArray>(std::vector<TVariantArray::Bounds>{{0, 4}});
             return TVariant(std::shared_ptr<const TVariantArray>(a));
         },
         1,
         {3, 2, 1, 5},
         {3, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The fixture resets only once per test, so each case resets the global state and starts a
        // new wrapper.
        ResetExcelStateForTests();
        x = TExcelExport();
        Open();
        ASSERT_TRUE(x.SelectCell(c.Row, c.Column));
        x.SetValue(c.Value(), c.Mode);
        ASSERT_EQ(Sheet(1).Values().size(), 1u);
        EXPECT_EQ(Sheet(1).Values()[0].Area, c.Written);
        EXPECT_EQ(At(), c.After);
    }
}

TEST_F(ExcelExportTest, AThreeDimensionalArrayIsNotWritten) {
    Open();
    auto cube =
        std::make_shared<TVariantArray>(std::vector<TVariantArray::Bounds>{{1, 2}, {1, 2}, {1, 2}});
    // With three dimensions nothing is recorded on the sheet, and no error is thrown.
    x.SetValue(TVariant(std::shared_ptr<const TVariantArray>(cube)), 0);
    EXPECT_TRUE(Sheet(1).Values().empty());
}

TEST_F(ExcelExportTest, AScalarWrittenToARangeFillsIt) {
    Open();
    ASSERT_TRUE(x.SelectRange(2, 2, 3, 2));
    // The scalar fills the whole 3 by 2 selection, yet mode 2 moves only one row from the
    // selection's top, from (2, 2) to (3, 2).
    x.SetValue(TVariant(0.5), 2);
    ASSERT_EQ(Sheet(1).Values().size(), 1u);
    EXPECT_EQ(Sheet(1).Values()[0].Area, (TCellRect{2, 2, 3, 2}));
    EXPECT_EQ(At(), (std::pair{3, 2}));
}

TEST_F(ExcelExportTest, WithoutAWorkbookEveryOperationDeclines) {
    // AddWorkbook declines without a connection and does not connect, while SheetCount connects
    // first and then finds no workbook.
    EXPECT_FALSE(x.AddWorkbook(0));
    EXPECT_FALSE(ExcelConnected());
    EXPECT_EQ(x.SheetCount(), 0); // connects on the way
    EXPECT_TRUE(ExcelConnected());
    EXPECT_FALSE(x.SetSheetName(1, "А"));
    EXPECT_FALSE(x.SelectSheet(1));
    EXPECT_FALSE(x.SelectCell(1, 1));
    EXPECT_FALSE(x.ExtendSelection(2, 2));
    EXPECT_FALSE(x.SelectRange(1, 1, 2, 2));
    EXPECT_EQ(x.SelectionRow(), 0);
    EXPECT_EQ(x.SelectionColumn(), 0);
    x.SetValue(TVariant(1), 1);
    EXPECT_FALSE(x.SetNumberFormat("@"));
    EXPECT_FALSE(x.SetColumnWidth(10));
    EXPECT_FALSE(x.SetAlignment(3, 4));
    EXPECT_FALSE(x.SetFont(true, false, -4142));
    // None of the declining calls created a workbook.
    EXPECT_EQ(ExcelApp()->WorkbookCount(), 0);
}

TEST_F(ExcelExportTest, SelectingASheetSelectsItsFirstCell) {
    Open(4);
    ASSERT_TRUE(x.SelectCell(7, 9));
    // Selecting another sheet moves the current cell to (1, 1) on that sheet, and later values go
    // there.
    ASSERT_TRUE(x.SelectSheet(3));
    EXPECT_EQ(At(), (std::pair{1, 1}));
    EXPECT_FALSE(x.SelectSheet(0));
    EXPECT_FALSE(x.SelectSheet(5));
    x.SetValue(TVariant(1), 0);
    EXPECT_EQ(Sheet(3).Values().size(), 1u);
    EXPECT_TRUE(Sheet(1).Values().empty());
}

TEST_F(ExcelExportTest, EveryConnectStartsAFreshApplication) {
    x.Connect();
    const auto first = ExcelApp();
    // A second wrapper's Connect replaces the global application, and the first one is dropped
    // without Quit.
    TExcelExport other;
    other.Connect();
    EXPECT_NE(ExcelApp(), first);
    EXPECT_FALSE(first->IsClosed()); // let go of, never closed
    EXPECT_TRUE(ExcelConnected());
}

TEST_F(ExcelExportTest, EnsureConnectedTrustsAnEarlierConnectEvenAfterTheApplicationClosed) {
    Open();
    ExcelApp()->Quit();
    // EnsureConnected looks only at the earlier connection, so the closed application shows up at
    // the next real call.
    EXPECT_NO_THROW(x.EnsureConnected());
    try {
        x.SetVisible(true);
        FAIL() << "no error";
    } catch (const TExcelError& e) {
        EXPECT_STREQ(e.what(), "Ошибка свойства Visible");
    }
}

TEST_F(ExcelExportTest, AnApplicationThatCannotBeMadeGivesTheConnectionMessages) {
    // With a factory that throws, Connect raises the start message, keeps the factory's text as
    // Detail and leaves the state disconnected.
    SetApplicationFactory([]() -> std::shared_ptr<TSpreadsheetApplication> {
        throw std::runtime_error("no server");
    });
    try {
        x.Connect();
        FAIL() << "no error";
    } catch (const TExcelError& e) {
        EXPECT_STREQ(e.what(), "Ошибка запуска сервера Excel");
        EXPECT_EQ(e.Detail(), "no server");
    }
    EXPECT_FALSE(ExcelConnected());

    // With a factory that returns no application, Connect does not throw but stays disconnected,
    // and the next property call fails with the open message.
    SetApplicationFactory([] { return std::shared_ptr<TSpreadsheetApplication>(); });
    EXPECT_NO_THROW(x.Connect());
    EXPECT_FALSE(ExcelConnected());
    try {
        x.SetVisible(false);
        FAIL() << "no error";
    } catch (const TExcelError& e) {
        EXPECT_STREQ(e.what(), "Невозможно открыть Excell");
    }
}

// Calls the application refuses, each failing with its operation's text;
// what was set before the refused property stays set.
TEST_F(ExcelExportTest, RefusedCallsFailWithTheOperationsMessage) {
    struct Case {
        const char* Name;
        std::function<void(TExcelExport&)> Call;
        const char* Message;
    };
    // Each case breaks a limit the application enforces. These include rows and columns outside
    // 1..MaxRows and 1..MaxColumns, and a range whose last row passes MaxRows. Others are sheet
    // names that contain a slash, have 32 letters, are empty or match another sheet ignoring case;
    // also 256 sheets, widths of 300 or below 0, unknown alignment or underline codes, and text of
    // 32768 characters.
    const Case cases[] = {
        {"row 0", [](TExcelExport& e) { e.SelectCell(0, 1); }, "Ошибка выбора ячейки"},
        {"row past the sheet", [](TExcelExport& e) { e.SelectCell(MaxRows + 1, 1); },
         "Ошибка выбора ячейки"},
        {"column past the sheet", [](TExcelExport& e) { e.SelectCell(1, MaxColumns + 1); },
         "Ошибка выбора ячейки"},
        {"range past the last row", [](TExcelExport& e) { e.SelectRange(MaxRows - 1, 1, 3, 1); },
         "Ошибка выбора диапазона ячеек"},
        {"range of INT_MAX columns", [](TExcelExport& e) { e.SelectRange(1, 2, 1, 2147483647); },
         "Ошибка выбора диапазона ячеек"},
        {"name with a slash", [](TExcelExport& e) { e.SetSheetName(1, "a/b"); },
         "Ошибка установки имени страницы"},
        {"name of 32 letters", [](TExcelExport& e) { e.SetSheetName(1, std::string(32, 'x')); },
         "Ошибка установки имени страницы"},
        {"empty name", [](TExcelExport& e) { e.SetSheetName(1, ""); },
         "Ошибка установки имени страницы"},
        {"name of another sheet in other case", [](TExcelExport& e) { e.SetSheetName(1, "ЛИСТ2"); },
         "Ошибка установки имени страницы"},
        {"too many sheets", [](TExcelExport& e) { e.AddWorkbook(256); },
         "Ошибка добавления документа"},
        {"width 300", [](TExcelExport& e) { e.SetColumnWidth(300); },
         "Ошибка установки ширины столбцов"},
        {"negative width", [](TExcelExport& e) { e.SetColumnWidth(-1); },
         "Ошибка установки ширины столбцов"},
        {"vertical 99", [](TExcelExport& e) { e.SetAlignment(3, 99); },
         "Ошибка установки выравнивания текста в ячейках"},
        {"horizontal 0", [](TExcelExport& e) { e.SetAlignment(0, 4); },
         "Ошибка установки выравнивания текста в ячейках"},
        {"underline 7", [](TExcelExport& e) { e.SetFont(true, true, 7); },
         "Ошибка установки аттрибутов шрифта ячеек"},
        {"text too long", [](TExcelExport& e) { e.SetValue(TVariant(std::string(32768, 'z')), 0); },
         "Ошибка установки значения ячейки"},
        {"move past the last column",
         [](TExcelExport& e) {
             // The value fits in the last column, but mode 1 would move the current cell past it,
             // and that move fails with the value message.
             e.SelectCell(1, MaxColumns);
             e.SetValue(TVariant(1), 1);
         },
         "Ошибка установки значения ячейки"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetExcelStateForTests();
        x = TExcelExport();
        Open();
        try {
            c.Call(x);
            ADD_FAILURE() << "no error";
        } catch (const TExcelError& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
}

TEST_F(ExcelExportTest, PropertiesAreSetInOrderUpToTheRefusedOne) {
    Open();
    // SetAlignment sets the horizontal alignment first, so horizontal 3 stays recorded as haCenter
    // when vertical 99 is refused.
    EXPECT_THROW(x.SetAlignment(3, 99), TExcelError);
    ASSERT_EQ(Sheet(1).Styles().size(), 1u);
    EXPECT_EQ(Sheet(1).Styles()[0].Style.Horizontal, haCenter);
    // SetFont sets bold, then italic, then underline: the first two stay 1, and underline keeps -1
    // after 7 is refused.
    EXPECT_THROW(x.SetFont(true, true, 7), TExcelError);
    ASSERT_EQ(Sheet(1).Styles().size(), 2u);
    EXPECT_EQ(Sheet(1).Styles()[1].Style.Bold, 1);
    EXPECT_EQ(Sheet(1).Styles()[1].Style.Italic, 1);
    EXPECT_EQ(Sheet(1).Styles()[1].Style.Underline, -1);
}

TEST_F(ExcelExportTest, AfterTheApplicationClosesEveryCallFails) {
    Open();
    ExcelApp()->Quit();
    EXPECT_THROW(x.SelectCell(1, 1), TExcelError);
    EXPECT_THROW(x.SetNumberFormat("@"), TExcelError);
    EXPECT_THROW(x.SetValue(TVariant(1), 0), TExcelError);
    try {
        // The selection getters throw as well, each with its own property message.
        x.SelectionRow();
        FAIL() << "no error";
    } catch (const TExcelError& e) {
        EXPECT_STREQ(e.what(), "Ошибка свойства Строка");
    }
    try {
        x.SelectionColumn();
        FAIL() << "no error";
    } catch (const TExcelError& e) {
        EXPECT_STREQ(e.what(), "Ошибка свойства Столбец");
    }
}

TEST_F(ExcelExportTest, MakingItVisibleShowsEachNewWorkbookOnce) {
    x.Connect();
    int shown = 0;
    // The presenter counts how many times a workbook is shown.
    ExcelApp()->SetPresenter([&](TWorkbook&) { ++shown; });
    ASSERT_TRUE(x.AddWorkbook(1));
    // Setting the application invisible shows nothing. The first true shows the open workbook, and
    // a repeated true does not show it again.
    x.SetVisible(false);
    EXPECT_EQ(shown, 0);
    x.SetVisible(true);
    x.SetVisible(true);
    EXPECT_EQ(shown, 1);
    // A new workbook is shown at the next true, bringing the count to 2.
    ASSERT_TRUE(x.AddWorkbook(2));
    x.SetVisible(true);
    EXPECT_EQ(shown, 2);

    // A presenter's runtime_error becomes a TExcelError with the Visible message and the original
    // text in Detail.
    ExcelApp()->SetPresenter([](TWorkbook&) { throw std::runtime_error("disk full"); });
    ASSERT_TRUE(x.AddWorkbook(1));
    try {
        x.SetVisible(true);
        FAIL() << "no error";
    } catch (const TExcelError& e) {
        EXPECT_STREQ(e.what(), "Ошибка свойства Visible");
        EXPECT_EQ(e.Detail(), "disk full");
    }

    // TExportCancelled passes through SetVisible unchanged, not wrapped in TExcelError.
    ExcelApp()->SetPresenter([](TWorkbook&) { throw TExportCancelled(); });
    ASSERT_TRUE(x.AddWorkbook(1));
    EXPECT_THROW(x.SetVisible(true), TExportCancelled);
}

} // namespace
