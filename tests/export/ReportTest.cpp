/*
 * Builds the eight-sheet report for each edition from fake views and the fixture's data set, then
 * checks the cells that are read back. Build assembles ReportViews with set column widths and
 * calls report::BuildReport with a presenter that writes the workbook to a file, and the tests
 * then inspect that file. ReportRunTest covers the progress callback, stopping midway, a view that
 * throws while sheets are filled, and a failing application factory. The last tests check the
 * condition-list texts and the setup rows' order, and that every row names a control its view
 * shows.
 */
#include "ReportFixture.h"
#include "XlsxReadBack.h"
#include "device/Rx58core.h"
#include "device/Sysutil.h"
#include "export/ExcelExport.h"
#include "export/ParameterRows.h"
#include "export/ReportViewSources.h"
#include "export/XlsxFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

// The eight-sheet report of a small data set, read back from the file by
// openpyxl: names, captions, value kinds, values, formats, widths and
// alignment, for both editions, with and without calibration, and empty.
namespace {

using namespace exporttest;
using nlohmann::json;

// The parameter is the edition, and every test runs once for version 3 and once for version 2.
class ReportTest : public ::testing::TestWithParam<const Edition*> {
protected:
    void SetUp() override { spreadsheet::ResetExcelStateForTests(); }
    void TearDown() override { spreadsheet::ResetExcelStateForTests(); }

    const Edition& Ed() const { return *GetParam(); }
    // Version 3 is told apart by the edition's protocol version. The row and column counts below
    // differ between the two editions.
    bool V3() const { return Ed().ProtocolVersion == 3; }

    // Builds the report and reads it back.
    json Build(const RX58Valve& data, bool calibration = false) {
        // The calibration view is passed only when asked for, and a null view leaves the
        // calibration rows out of the setup sheet.
        report::ReportViews views{&current, &setup, calibration ? &calibrationView : nullptr, {}};
        // Column widths in view pixels. The report divides them by 5 and caps them, which the
        // width checks in the archive test trace.
        views.ColumnWidths[0] = {103, 54, 0, 2000};
        views.ColumnWidths[4] = {61};
        const auto outcome = report::BuildReport(
            Ed(), data, views, [this](spreadsheet::TWorkbook& b) { WriteXlsxFile(b, file); });
        // EXPECT rather than ASSERT, so the file is still read back and the cell checks report
        // what went wrong.
        EXPECT_TRUE(outcome.Complete) << outcome.Error;
        return ReadBack(file, 300);
    }

    // Column of a caption in row 1 of a sheet read back; 0 when absent.
    static int ColumnOf(const json& sheet, const std::string& caption) {
        // Only the header row is scanned, up to column 60. That covers the widest table, which has
        // 56 columns.
        for (int c = 1; c <= 60; ++c)
            if (Cell(sheet, 1, c)["v"] == caption)
                return c;
        return 0;
    }

    TempFolder folder;
    std::filesystem::path file = folder / "report.xlsx";
    // The texts mix a comma decimal, a dash placeholder, zero-padded numbers and hh:mm times, to
    // test how each is turned into a cell.
    FakeView current{{{"Q1", "12,5"},
                      {"W1", "---"},
                      {"M1", "0001234.50000"},
                      {"t4", "-3.50"},
                      {"TStime_1_1", "02:05"},
                      {"TstopV5", "100:00"}}};
    FakeView setup{{{"SerialNum", "00042"},
                    {"NetAddress", "7"},
                    {"CurrentTime", "10:20:30"},
                    {"CurrentDate", "05/03/2024"},
                    {"RtcCorrection", "-5"},
                    {"MounthDayCreate", "25"},
                    {"MeasurePeriod", "ЗИМНИЙ"},
                    {"SummerStart", "15 / 04"},
                    {"ThermoSheme1", "ОТОПЛ_1"},
                    {"Gmin1", "1,5"},
                    {"Kprev", "2.125"},
                    {"ImpulseWeight1", "0.25"}}};
    // Only two of the ten calibration controls have text; the others show up as 0, as I_OFFSET_4
    // does below.
    FakeView calibrationView{{{"R100", "1000"}, {"I_OFFSET_1", "-5"}}};
};

TEST_P(ReportTest, EightSheetsInTheWindowsOrder) {
    const json book = Build(SmallDataSet(Ed()));
    ASSERT_EQ(book["sheets"].size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(book["sheets"][i]["name"], report::SheetNames[i]);
    // The journal sheet's name ends in two spaces.
    EXPECT_EQ(book["sheets"][7]["name"], "Журнал  ");
}

TEST_P(ReportTest, CurrentParameterSheetHoldsCaptionsAndTheViewsValues) {
    // Marks bits 0 and 2 of group 1, plus bit 11 on version 3 or bit 8 on version 2, and bit 0 of
    // group 5. Each set bit is listed under the label bit + 1 as one hex digit, so bit 11 gives
    // "C." and bit 8 gives "9.".
    current.Ns = {{1, 0}, {1, 2}, {1, V3() ? 11 : 8}, {5, 0}};
    const json s = Build(SmallDataSet(Ed()))["sheets"][0];
    // Rows of the current sheet below its header: 61 on version 3, 51 on version 2.
    const int rows = V3() ? 61 : 51;
    EXPECT_EQ(Cell(s, 1, 1)["v"], "Параметр");
    EXPECT_EQ(Cell(s, 1, 2)["v"], "Значение");
    for (int c = 1; c <= 2; ++c) {
        EXPECT_EQ(Cell(s, 1, c)["bold"], true);
        EXPECT_EQ(Cell(s, 1, c)["h"], "center");
        EXPECT_EQ(Cell(s, 1, c)["vert"], "justify");
        EXPECT_DOUBLE_EQ(s["widths"][std::to_string(c)], StoredWidth(40));
    }
    EXPECT_EQ(Cell(s, 2, 1)["v"], "Q1");
    EXPECT_EQ(Cell(s, 2, 2)["v"], 12.5); // "12,5" read as a number
    EXPECT_EQ(Cell(s, 2, 2)["t"], "n");
    EXPECT_EQ(Cell(s, 3, 1)["v"], "W1");
    // A dash placeholder becomes the number 0, not text.
    EXPECT_EQ(Cell(s, 3, 2)["v"], 0); // "---"
    EXPECT_EQ(Cell(s, 3, 2)["t"], "n");
    // A control with no text also becomes 0.
    EXPECT_EQ(Cell(s, 4, 2)["v"], 0); // Q2: no text at all
    // Captions carry their unit, and the rows follow the edition's list rather than the view's
    // order, so row 5 (skipped here) lies between Q2 and M1.
    EXPECT_EQ(Cell(s, 6, 1)["v"], "M1 (т)");
    EXPECT_EQ(Cell(s, 6, 2)["v"], 1234.5);
    EXPECT_EQ(Cell(s, 2, 1)["h"], "left");
    EXPECT_EQ(Cell(s, 2, 2)["vert"], "justify");
    // The value column uses the text format "@" even where the cell holds a number.
    EXPECT_EQ(Cell(s, 2, 2)["fmt"], "@");

    // For version 3: the last row is 62, the time rows are 44 to 57 and the condition rows are 58
    // to 62.
    const int firstTime = rows + 1 - 18; // 14 time rows and 5 condition rows end the list
    EXPECT_EQ(Cell(s, firstTime, 1)["v"], "Tшт.TC1");
    EXPECT_EQ(Cell(s, firstTime, 2)["v"], "02:05");
    EXPECT_EQ(Cell(s, firstTime, 2)["t"], "s");
    EXPECT_EQ(Cell(s, firstTime + 13, 1)["v"], "Tост.V5");
    EXPECT_EQ(Cell(s, firstTime + 13, 2)["v"], "100:00");

    const int ns1 = rows + 1 - 4;
    EXPECT_EQ(Cell(s, ns1, 1)["v"], "НС1");
    EXPECT_EQ(Cell(s, ns1, 2)["v"],
              V3() ? "1. Неисправность ПТ1\n3. dt1<dt_min1\nC. P1>P_max1"
                   : "1. Неисправность ПТ1\n3. dt1<dt1мин\n9. Отрицат.небал.ТС1");
    // Group 2 has no bits set, so its cell stays empty.
    EXPECT_EQ(Cell(s, ns1 + 1, 2)["v"], nullptr); // no condition: empty text
    EXPECT_EQ(Cell(s, ns1 + 4, 1)["v"], "НС5");
    EXPECT_EQ(Cell(s, ns1 + 4, 2)["v"], "1. Сброс питания");
    // Rows after the last parameter stay empty, formatted.
    EXPECT_EQ(Cell(s, rows + 2, 1)["v"], nullptr);
    // The text format runs down to row 240 whatever the number of parameters. Row 241 keeps only
    // the left alignment, and row 242 is not written at all.
    EXPECT_EQ(Cell(s, rows + 2, 1)["fmt"], "@");
    EXPECT_EQ(Cell(s, 240, 2)["fmt"], "@");
    EXPECT_EQ(Cell(s, 241, 2)["fmt"], "General");
    EXPECT_EQ(Cell(s, 241, 2)["h"], "left");
    EXPECT_TRUE(exporttest::Absent(Cell(s, 242, 1)));
}

TEST_P(ReportTest, SetupParameterSheetHasItsRowsAndTheCalibrationRowsWhenThereIsACalibrationView) {
    const std::size_t rows = V3() ? 90 : 64;
    ASSERT_EQ(report::SetupParameterRows(Ed()).size(), rows);
    for (const bool calibration : {false, true}) {
        SCOPED_TRACE(calibration);
        // Reset between the two builds in this loop, as TearDown would do between tests.
        spreadsheet::ResetExcelStateForTests();
        const json s = Build(SmallDataSet(Ed()), calibration)["sheets"][1];
        // Worked example: version 3 with calibration gives 90 + 1 + 10, so 101 is the last filled
        // row.
        const int last = static_cast<int>(rows) + 1 + (calibration ? 10 : 0);
        EXPECT_NE(Cell(s, last, 1)["v"], nullptr);
        EXPECT_EQ(Cell(s, last + 1, 1)["v"], nullptr);
        EXPECT_EQ(Cell(s, 2, 1)["v"], "Серийный номер");
        EXPECT_EQ(Cell(s, 2, 2)["v"], 42);
        EXPECT_EQ(Cell(s, 2, 2)["t"], "n");
        EXPECT_EQ(Cell(s, 4, 1)["v"], "Время");
        EXPECT_EQ(Cell(s, 4, 2)["v"], "10:20:30");
        EXPECT_EQ(Cell(s, 5, 2)["v"], "05/03/2024");
        EXPECT_EQ(Cell(s, 6, 1)["v"], "Корректировка (с/сут)");
        EXPECT_EQ(Cell(s, 6, 2)["v"], -5);
        EXPECT_EQ(Cell(s, 7, 2)["v"], 25);
        EXPECT_EQ(Cell(s, 8, 2)["v"], "ЗИМНИЙ");
        EXPECT_EQ(Cell(s, 9, 1)["v"], "Начало летнего периода");
        EXPECT_EQ(Cell(s, 9, 2)["v"], "15 / 04"); // day and month, not "04/00"
        EXPECT_EQ(Cell(s, 11, 2)["v"], "ОТОПЛ_1");
        if (calibration) {
            EXPECT_EQ(Cell(s, last - 9, 1)["v"], "R100");
            EXPECT_EQ(Cell(s, last - 9, 2)["v"], 1000);
            EXPECT_EQ(Cell(s, last - 3, 1)["v"], "I_OFFSET_1");
            EXPECT_EQ(Cell(s, last - 3, 2)["v"], -5);
            EXPECT_EQ(Cell(s, last, 1)["v"], "I_OFFSET_4");
            EXPECT_EQ(Cell(s, last, 2)["v"], 0);
        }
        // Named rows are found wherever the edition puts them.
        for (int r = 2; r <= last; ++r) {
            // These rows are found by caption, because each edition puts them in a different
            // place.
            const json& caption = Cell(s, r, 1)["v"];
            if (caption == "Gmin1 (м3/ч)") {
                EXPECT_EQ(Cell(s, r, 2)["v"], 1.5);
            }
            if (caption == "Уставка небаланса расхода (%)") {
                EXPECT_EQ(Cell(s, r, 2)["v"], 2.125);
            }
            if (caption == "Вес имп.V1 (л/имп)") {
                EXPECT_EQ(Cell(s, r, 2)["v"], 0.25);
            }
            if (caption == "Схема ТС2") {
                EXPECT_EQ(Cell(s, r, 2)["v"], nullptr); // no selection: empty text
            }
        }
    }
}

TEST_P(ReportTest, ArchiveSheetsHoldNumbersAndTheDecodersTexts) {
    const RX58Valve data = SmallDataSet(Ed());
    const json book = Build(data);
    // The sheet number is one-based. The date is the expected text of row 2, and Totals marks the
    // sheets built from the total values.
    struct SheetCase {
        int Sheet;
        const char* Date;
        bool Totals;
    };
    // Sheets 3 to 7: the hourly date carries an hour and the monthly date only month and year;
    // sheets 5 and 7 hold the totals.
    const SheetCase sheets[] = {{3, "05/03/24  14 ч", false},
                                {4, "05/03/24", false},
                                {5, "05/03/24", true},
                                {6, "03/24", false},
                                {7, "03/24", true}};
    for (const SheetCase& sc : sheets) {
        SCOPED_TRACE(sc.Sheet);
        const json& s = book["sheets"][sc.Sheet - 1];
        // Totals sheets have 30 columns (26 on version 2) and the plain tables have 56 (42). The
        // column after the last must be empty.
        const std::size_t columns = sc.Totals ? (V3() ? 30 : 26) : (V3() ? 56 : 42);
        EXPECT_NE(Cell(s, 1, static_cast<int>(columns))["v"], nullptr);
        EXPECT_EQ(Cell(s, 1, static_cast<int>(columns) + 1)["v"], nullptr);
        // The text format spans the plain table's columns on every sheet.
        EXPECT_EQ(s["max_column"], V3() ? 56 : 42);
        for (int c = 1; c <= static_cast<int>(columns); ++c) {
            EXPECT_EQ(Cell(s, 1, c)["bold"], true);
            EXPECT_EQ(Cell(s, 1, c)["h"], "center");
        }
        const auto col = [&](const char* caption) {
            const int c = ColumnOf(s, caption);
            EXPECT_GT(c, 0) << caption;
            return c;
        };
        // Row 2: record 0; row 3: the erased record, empty; row 4: record 1;
        // row 5: the trailing empty row.
        EXPECT_EQ(Cell(s, 2, 1)["v"], sc.Date);
        EXPECT_EQ(Cell(s, 2, 1)["t"], "s");
        // Q1 for record i is 12.5 + i per period and 125 + i as a total, so record 1 in row 4
        // gives 13.5 or 126.
        EXPECT_EQ(Cell(s, 2, col("Q1"))["v"], sc.Totals ? 125 : 12.5);
        EXPECT_EQ(Cell(s, 4, col("Q1"))["v"], sc.Totals ? 126 : 13.5);
        EXPECT_EQ(Cell(s, 2, col("Q1"))["t"], "n");
        // The erased record keeps its row, left empty but formatted as text.
        EXPECT_EQ(Cell(s, 3, 1)["v"], nullptr);
        EXPECT_EQ(Cell(s, 3, col("Q1"))["v"], nullptr);
        EXPECT_EQ(Cell(s, 3, col("Q1"))["fmt"], "@");
        EXPECT_EQ(Cell(s, 5, 1)["v"], nullptr);
        EXPECT_EQ(Cell(s, 5, 1)["h"], "center");
        EXPECT_EQ(Cell(s, 5, 1)["fmt"], "General"); // the text format covers the records only
        EXPECT_TRUE(exporttest::Absent(Cell(s, 6, 1)));
        EXPECT_EQ(Cell(s, 2, 1)["fmt"], "@");
        EXPECT_EQ(Cell(s, 2, 2)["vert"], "justify");
        if (sc.Totals) {
            EXPECT_EQ(Cell(s, 2, col("V5 (м3)"))["v"], 27.5);
            // Time values are minutes shown as hh:mm: 1250 gives "20:50" and 61 gives "01:01".
            EXPECT_EQ(Cell(s, 2, col("Тшт.ТС1"))["v"], "20:50");
            EXPECT_EQ(Cell(s, 2, col("Tост.V5"))["v"], "01:01");
            if (V3()) {
                // 602.5 equals the total M1 of 1005 minus the total M2 of 402.5.
                EXPECT_EQ(Cell(s, 2, col("dM1 (т)"))["v"], 602.5);
            }
            continue;
        }
        EXPECT_EQ(Cell(s, 2, col("M2 (т)"))["v"], 40.25);
        EXPECT_EQ(Cell(s, 2, col("V5 (м3)"))["v"], 2.75);
        EXPECT_EQ(Cell(s, 2, col("t1 (°C)"))["v"], 49.12);
        EXPECT_EQ(Cell(s, 2, col("t4 (°C)"))["v"], -3.5);
        EXPECT_EQ(Cell(s, 2, col("P1 (кгс/см2)"))["v"], 6.225);
        EXPECT_EQ(Cell(s, 2, col("tхв"))["v"], 5.5);
        EXPECT_EQ(Cell(s, 2, col("Pхв"))["v"], 1.25);
        EXPECT_EQ(Cell(s, 2, col("Схема ТС"))["v"], "ОТОПЛ_12 / ОТОПЛ_12");
        // Period times: 125 minutes gives "02:05" and 6000 minutes gives "100:00".
        EXPECT_EQ(Cell(s, 2, col("Тшт.ТС1"))["v"], "02:05");
        EXPECT_EQ(Cell(s, 2, col("Tраб.V5"))["v"], "100:00");
        // The expected text comes from the same bit formatter with the edition's NS bit names, so
        // this checks where the text lands, not its wording.
        EXPECT_EQ(Cell(s, 2, col("НС 1"))["v"], device::FormatBitString(0b101, Ed().Enums->NsBits));
        EXPECT_EQ(Cell(s, 2, col("НС 1"))["t"], "s");
        if (V3()) {
            // The differences match the record's values: 100.5 - 40.25 = 60.25, 7 - 3 = 4 and 11 -
            // 1.5 = 9.5.
            EXPECT_EQ(Cell(s, 2, col("dM1 (т)"))["v"], 60.25);
            EXPECT_EQ(Cell(s, 2, col("dM2 (т)"))["v"], 4); // scheme 2 code 3 has differences
            EXPECT_EQ(Cell(s, 2, col("dV1 (м3)"))["v"], 9.5);
            EXPECT_EQ(Cell(s, 2, col("Gmax1"))["v"], 9.5);
            EXPECT_EQ(Cell(s, 2, col("Gmax5"))["v"], 4);
        } else {
            // Version 2 has no difference columns and no Gmin columns.
            EXPECT_EQ(ColumnOf(s, "dM1 (т)"), 0);
            EXPECT_EQ(ColumnOf(s, "Gmin1"), 0);
        }
    }
    // Widths: the view's pixel widths divided by 5, the widest column capped.
    const json& hourly = book["sheets"][2];
    // Pixel widths 103, 54, 0 and 2000 divided by 5 give 20, 10, 0 and 400, and 400 is capped at
    // 255.
    EXPECT_DOUBLE_EQ(hourly["widths"]["1"], StoredWidth(20));
    EXPECT_DOUBLE_EQ(hourly["widths"]["2"], StoredWidth(10));
    EXPECT_DOUBLE_EQ(hourly["widths"]["3"], StoredWidth(0));
    EXPECT_DOUBLE_EQ(hourly["widths"]["4"], StoredWidth(255));
    // Only four widths were given, so a fifth column gets none.
    EXPECT_EQ(hourly["widths"].count("5"), 0u);
    // 61 pixels divided by 5 gives 12.
    EXPECT_DOUBLE_EQ(book["sheets"][4]["widths"]["1"], StoredWidth(12));
    // No widths were given for sheet 4, so none are written there.
    EXPECT_EQ(book["sheets"][3]["widths"].size(), 0u);
}

TEST_P(ReportTest, JournalSheetHoldsTheDecodersFourTexts) {
    const RX58Valve data = SmallDataSet(Ed());
    const json s = Build(data)["sheets"][7];
    const char* captions[] = {"Дата/Время", "Параметр", "Старое значение", "Новое значение"};
    for (int c = 1; c <= 4; ++c) {
        EXPECT_EQ(Cell(s, 1, c)["v"], captions[c - 1]);
        EXPECT_EQ(Cell(s, 1, c)["bold"], true);
        EXPECT_DOUBLE_EQ(s["widths"][std::to_string(c)], StoredWidth(c == 2 ? 40 : 20));
    }
    // The expected texts come from the journal decoder itself, record by record, erased record
    // included.
    RX58_namespace::JournalDecodeStruct decoder(Ed());
    for (int r = 0; r < 3; ++r) {
        decoder.Decode(data.Journal[static_cast<std::size_t>(r)]);
        const std::string texts[] = {decoder.DateTimeText, decoder.ParamText, decoder.OldValueText,
                                     decoder.NewValueText};
        for (int c = 1; c <= 4; ++c) {
            EXPECT_EQ(Cell(s, r + 2, c)["v"], texts[c - 1]) << r << ',' << c;
            EXPECT_EQ(Cell(s, r + 2, c)["fmt"], "@");
            EXPECT_EQ(Cell(s, r + 2, c)["h"], "center");
        }
    }
    EXPECT_EQ(Cell(s, 2, 1)["v"], "05/03/24 13:45:07");
    EXPECT_EQ(Cell(s, 3, 1)["v"], "Стертая страница");
    // Row 5 is the trailing empty row after the three records, still centred.
    EXPECT_EQ(Cell(s, 5, 1)["v"], nullptr);
    EXPECT_EQ(Cell(s, 5, 4)["h"], "center");
}

TEST_P(ReportTest, EmptyListsGiveHeadersAndOneEmptyRow) {
    // A default RX58Valve has empty archives and journal, so only the header rows come from data.
    RX58Valve empty;
    const json book = Build(empty);
    for (int sheet = 3; sheet <= 8; ++sheet) {
        SCOPED_TRACE(sheet);
        const json& s = book["sheets"][sheet - 1];
        // Header row plus one empty, formatted row: an empty list is laid out as if it held one
        // record.
        EXPECT_EQ(s["max_row"], 2);
        EXPECT_EQ(Cell(s, 1, 1)["bold"], true);
        EXPECT_EQ(Cell(s, 2, 1)["v"], nullptr);
        EXPECT_EQ(Cell(s, 2, 1)["fmt"], "@"); // a count of 0 counts as one row
        EXPECT_EQ(Cell(s, 2, 1)["h"], "center");
    }
}

// Test names become "V" plus the edition's name.
INSTANTIATE_TEST_SUITE_P(Editions, ReportTest, ::testing::Values(&EditionV3, &EditionV2),
                         [](const auto& info) { return "V" + std::string(info.param->Name); });

class ReportRunTest : public ::testing::Test {
protected:
    void SetUp() override { spreadsheet::ResetExcelStateForTests(); }
    void TearDown() override { spreadsheet::ResetExcelStateForTests(); }

    FakeView view;
    // One fake view serves both parameter sheets, and there is no calibration view.
    report::ReportViews views{&view, &view, nullptr, {}};
    TempFolder folder;
};

TEST_F(ReportRunTest, ThePumpSeesEverySheetAndRecordAndCanStopTheReport) {
    const RX58Valve data = SmallDataSet(EditionV3);
    std::vector<report::ReportProgress> seen;
    int presented = 0;
    // The callback returns true to let the build go on.
    const auto outcome = report::BuildReport(
        EditionV3, data, views, [&](spreadsheet::TWorkbook&) { ++presented; },
        [&](const report::ReportProgress& p) {
            seen.push_back(p);
            return true;
        });
    EXPECT_TRUE(outcome.Complete);
    // The presenter runs exactly once, after the workbook is built.
    EXPECT_EQ(presented, 1);
    // Sheets are started in order while building; the records are made
    // while the workbook is written, which this presenter does not do.
    ASSERT_EQ(seen.size(), 8u);
    EXPECT_EQ(seen[7].Sheet, 8);
    // 18 records in all: 3 hourly, 3 + 3 daily, 3 + 3 monthly and 3 journal records.
    EXPECT_EQ(seen[0].Total, 3u + 6 + 6 + 3);

    // Stopped while writing: the records counted up to the stop, no file.
    seen.clear();
    const auto target = folder / "stopped.xlsx";
    const auto stopped = report::BuildReport(
        EditionV3, data, views, [&](spreadsheet::TWorkbook& b) { WriteXlsxFile(b, target); },
        [&](const report::ReportProgress& p) {
            seen.push_back(p);
            // The callback returns false when Done reaches 5. Sheet 3 holds three records, so
            // records 4 and 5 are the first two of sheet 4.
            return p.Done < 5;
        });
    EXPECT_FALSE(stopped.Complete);
    EXPECT_TRUE(stopped.Cancelled);
    // A stopped build leaves no file.
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_EQ(seen.back().Done, 5u);
    EXPECT_EQ(seen.back().Sheet, 4);

    // Stopped at the start of sheet 2: nothing is presented.
    presented = 0;
    const auto early = report::BuildReport(
        EditionV3, data, views, [&](spreadsheet::TWorkbook&) { ++presented; },
        [](const report::ReportProgress& p) { return p.Sheet < 2; });
    EXPECT_TRUE(early.Cancelled);
    EXPECT_EQ(presented, 0);
}

// A view that fails while it is read, as a window torn down midway would.
class BrokenView : public FakeView {
public:
    // Every read of this view throws.
    std::optional<std::string> ShownText(std::string_view) const override {
        throw std::runtime_error("view gone");
    }
};

TEST_F(ReportRunTest, AnErrorWhileFillingEndsQuietlyWithTheSheetsWrittenSoFar) {
    BrokenView broken;
    // The current view works and the setup view throws, so the build fails while filling sheet 2.
    report::ReportViews partial{&view, &broken, nullptr, {}};
    const auto target = folder / "partial.xlsx";
    const auto outcome =
        report::BuildReport(EditionV3, SmallDataSet(EditionV3), partial,
                            [&](spreadsheet::TWorkbook& b) { WriteXlsxFile(b, target); });
    EXPECT_FALSE(outcome.Complete);
    EXPECT_FALSE(outcome.Cancelled);
    // The outcome carries the exception's message instead of letting it propagate.
    EXPECT_EQ(outcome.Error, "view gone");
    // The presenter still writes the workbook. The current sheet is complete, the setup sheet has
    // only its header, and sheet 3 has no cells.
    const json book = ReadBack(target, 5);
    ASSERT_EQ(book["sheets"].size(), 8u);
    EXPECT_EQ(Cell(book["sheets"][0], 2, 1)["v"], "Q1");
    EXPECT_EQ(Cell(book["sheets"][1], 1, 1)["v"], "Параметр");
    EXPECT_EQ(Cell(book["sheets"][1], 2, 1)["v"], nullptr);
    EXPECT_TRUE(exporttest::Absent(Cell(book["sheets"][2], 1, 1)));
}

TEST_F(ReportRunTest, ErrorsBeforeTheBuildLeaveTheReportWithTheirMessage) {
    // A factory that throws makes BuildReport throw TExcelError with its own fixed message.
    // TearDown's reset removes this factory again.
    spreadsheet::SetApplicationFactory(
        []() -> std::shared_ptr<spreadsheet::TSpreadsheetApplication> {
            throw std::runtime_error("no spreadsheet program");
        });
    int presented = 0;
    try {
        report::BuildReport(EditionV3, RX58Valve{}, views,
                            [&](spreadsheet::TWorkbook&) { ++presented; });
        FAIL() << "no error";
    } catch (const spreadsheet::TExcelError& e) {
        EXPECT_STREQ(e.what(), "Ошибка запуска сервера Excel");
    }
    EXPECT_EQ(presented, 0);
}

TEST(ConditionList, MarksEachSetBitOnItsOwnLine) {
    // With no bits set, the list is empty.
    EXPECT_EQ(report::ConditionList(EditionV3, 1, 0), "");
    EXPECT_EQ(report::ConditionList(EditionV3, 1, 1u << 0 | 1u << 2 | 1u << 11),
              "1. Неисправность ПТ1\n3. dt1<dt_min1\nC. P1>P_max1");
    EXPECT_EQ(report::ConditionList(EditionV3, 4, 1u << 13), "E. W2<Wmin2");
    // A bit that has no text still gets its label.
    EXPECT_EQ(report::ConditionList(EditionV3, 5, 1u << 8), "9. "); // a bit without text
    // On version 2, bit 12 yields no line at all, unlike the version-3 bit above that got an empty
    // label.
    EXPECT_EQ(report::ConditionList(EditionV2, 1, 1u << 8 | 1u << 12), "9. Отрицат.небал.ТС1");
}

} // namespace

namespace {

// The version-2 setup sheet keeps its own order of rows.
TEST(ParameterRows, VersionTwoSetupRowsInTheirOrder) {
    // The expected version-2 captions, in sheet order; there are 64 of them, matching the row
    // count used above.
    const std::vector<std::string> expected = {"Серийный номер",
                                               "Сетевой адрес",
                                               "Время",
                                               "Дата",
                                               "Корректировка (с/сут)",
                                               "Отчетный день месяца",
                                               "Период теплопотребления",
                                               "Начало летнего периода",
                                               "Начало зимнего периода",
                                               "Схема ТС1",
                                               "Схема ТС2",
                                               "Канал V5",
                                               "Ед.измерения тепл.энергии",
                                               "НСХ ТСП t1",
                                               "НСХ ТСП t2",
                                               "НСХ ТСП t3",
                                               "НСХ ТСП t4",
                                               "dt1мин (°C)",
                                               "dt2мин (°C)",
                                               "tхв дог. летн.",
                                               "tхв дог. зимн.",
                                               "Режим останова ТС",
                                               "Реакция dt<dt_мин",
                                               "Реакция Неисправность ПД",
                                               "Реакция Неисправность ПР",
                                               "Реакция Gv>Gmax",
                                               "Реакция Gотс<Gv<Gmin",
                                               "Реакция Gv<Gотс",
                                               "Реакция Небаланс ТС1",
                                               "Реакция Небаланс ТС2",
                                               "Уставка небаланса расхода (%)",
                                               "Датчик P1",
                                               "Датчик P2",
                                               "Датчик P3",
                                               "Датчик P4",
                                               "Ток P1",
                                               "Ток P2",
                                               "Ток P3",
                                               "Ток P4",
                                               "Pдог1",
                                               "Pдог2",
                                               "Pдог3",
                                               "Pдог4",
                                               "Pхв дог.",
                                               "Вес имп.V1 (л/имп)",
                                               "Вес имп.V2 (л/имп)",
                                               "Вес имп.V3 (л/имп)",
                                               "Вес имп.V4 (л/имп)",
                                               "Вес имп.V5 (л/имп)",
                                               "Gотс1 (м3/ч)",
                                               "Gотс2 (м3/ч)",
                                               "Gотс3 (м3/ч)",
                                               "Gотс4 (м3/ч)",
                                               "Gотс5 (м3/ч)",
                                               "Gmin1 (м3/ч)",
                                               "Gmin2 (м3/ч)",
                                               "Gmin3 (м3/ч)",
                                               "Gmin4 (м3/ч)",
                                               "Gmin5 (м3/ч)",
                                               "Gmax1 (м3/ч)",
                                               "Gmax2 (м3/ч)",
                                               "Gmax3 (м3/ч)",
                                               "Gmax4 (м3/ч)",
                                               "Gmax5 (м3/ч)"};
    std::vector<std::string> captions;
    for (const report::ParameterRow& row : report::SetupParameterRows(EditionV2))
        captions.emplace_back(row.Caption);
    EXPECT_EQ(captions, expected);
    // Every row of either edition names a control its view has.
    for (const Edition* edition : {&EditionV3, &EditionV2}) {
        // Views built from an empty data set with no calibration. Every setup and current row
        // except the condition rows must find a text in them.
        const report::DataSetViews views(*edition, RX58Valve{}, nullptr);
        for (const report::ParameterRow& row : report::SetupParameterRows(*edition))
            EXPECT_TRUE(views.Views().Setup->ShownText(row.Control).has_value()) << row.Control;
        for (const report::ParameterRow& row : report::CurrentParameterRows(*edition))
            if (row.Kind != report::ValueKind::Conditions) {
                EXPECT_TRUE(views.Views().Current->ShownText(row.Control).has_value())
                    << row.Control;
            }
    }
}

} // namespace
