/*
 * Checks ArchiveDecodeStruct against archive records that device::MakeFullArchiveRecord builds
 * from one fixed set of sample values, for each edition in BothEditions. A decode fills CellTexts
 * with one text per cell. Row then orders those texts by the columns that device::ArchiveColumns
 * gives for an archive kind. Cell numbers differ by edition, so Cells records where each edition
 * puts the values under test. The decoders are reused across records, so some tests decode a full
 * record before a sparser one, which would expose any text left over from the earlier decode.
 */
#include "device/ArchiveDecodeStruct.h"
#include "device/ArchiveRecord.h"
#include "device/Sysutil.h"
#include "support/DeviceImages.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

using namespace devtest;
using namespace editions;
using device::ArchiveValue;
using RX58_namespace::ArchiveDecodeStruct;

namespace {

// Cell numbers differ by edition; these name the ones the tests look at.
struct Cells {
    // These are indices into CellTexts for the values the tests read, and count is the edition's
    // total cell count. A value of -1 marks a cell that the version-2 edition does not have.
    int q1, m1, dM1, dM2, v1, dV1, dV2, gmin1, gmax5, t1, p1, tCold, pCold, scheme, ns1, t1_1, t2_1,
        stopV5, totalQ1, totalDM1, totalDV2, totalT1_1, totalT2_1, totalStopV5, count;
};
const Cells CellsV3{1,  3,  7,  8,  9,  14, 15, 16, 25, 26, 30, 34, 35,
                    36, 37, 42, 48, 55, 56, 62, 70, 71, 77, 84, 85};
const Cells CellsV2{1,  3,  -1, -1, 7,  -1, -1, -1, -1, 12, 16, 20, 21,
                    22, 23, 28, 34, 41, 42, -1, -1, 53, 59, 66, 67};
// Editions are compared by address, so only EditionV3 itself gets CellsV3, and every other edition
// gets CellsV2.
const Cells& CellsOf(const Edition& e) {
    return &e == &EditionV3 ? CellsV3 : CellsV2;
}

// The sample values exercise formatting: negative numbers, 65.535, and time counters that print as
// hours and minutes (1439 gives 23:59, 44640 gives 744:00). The total of 4000000000 lies beyond
// the int range and prints as 66666666:40. afNS1 0x0201 sets bits 0 and 9.
std::vector<ArchiveValue> Sample(int schemes) {
    return {
        {afYear, 24},
        {afMonth, 3},
        {afDay, 5},
        {afHour, 13},
        {afQ1, 12.5},
        {afM1, 100.5},
        {afM2, 90.25},
        {afM3, 7},
        {afM4, 8},
        {afV1, 3.5},
        {afV2, 1.25},
        {afV3, 2},
        {afV4, 2.5},
        {afGmin1, 0.125},
        {afGmax5, 10},
        {aft1, -1.0},
        {afP1, 65.535},
        {aftCold, 5.25},
        {afPCold, 0.5},
        {afSchemes, double(schemes)},
        {afNS1, 0x0201},
        {afT1_1, 1439},
        {afT2_1, 125},
        {afTstopV5, 6000},
        {afTotalQ1, -1.5},
        {afTotalM1, 1000},
        {afTotalM2, 999.5},
        {afTotalV3, 10},
        {afTotalV4, 12.5},
        {afTotalT1_1, 44640},
        {afTotalT2_1, 4000000000.0},
        {afTotalTstopV5, 61},
    };
}

// Builds one full record of edition `e` from Sample, with `schemes` as the scheme value.
FullArchiveStruct Record(const Edition& e, int schemes) {
    const auto values = Sample(schemes);
    return device::MakeFullArchiveRecord(e, values);
}

// Period columns must cover cells 0 to PeriodCells - 1 exactly once. Totals columns must cover
// cell 0 once and every cell from PeriodCells up once, so there are Cells.size() - PeriodCells + 1
// of them.
TEST(ArchiveCells, ColumnsCoverEveryCellOnce) {
    for (const Edition* e : BothEditions) {
        const auto& t = *e->Cells;
        std::multiset<int> period, totals;
        for (const auto& c : t.ArchiveColumns)
            period.insert(c.Cell);
        for (const auto& c : t.TotalsColumns)
            totals.insert(c.Cell);
        EXPECT_EQ(period.size(), static_cast<std::size_t>(t.PeriodCells)) << e->Name;
        for (int i = 0; i < t.PeriodCells; ++i)
            EXPECT_EQ(period.count(i), 1u) << e->Name << " cell " << i;
        EXPECT_EQ(totals.count(0), 1u);
        for (int i = t.PeriodCells; i < static_cast<int>(t.Cells.size()); ++i)
            EXPECT_EQ(totals.count(i), 1u) << e->Name << " cell " << i;
        EXPECT_EQ(totals.size(), t.Cells.size() - static_cast<std::size_t>(t.PeriodCells) + 1);
    }
    // These totals match the `count` fields of CellsV3 and CellsV2.
    EXPECT_EQ(EditionV3.Cells->Cells.size(), 85u);
    EXPECT_EQ(EditionV2.Cells->Cells.size(), 67u);
}

// Hourly records show the stored hour plus one: 13 gives 14, 23 gives 24 and 0 gives 01. Other
// kinds show only the day or only the month, while Date is always the date of the day alone.
TEST(ArchiveDecode, DateCellByKind) {
    struct Case {
        int year, month, day, hour, kind;
        const char* text;
    };
    const Case cases[] = {
        {24, 3, 5, 13, device::akHourly, "05/03/24  14 ч"},
        {23, 12, 31, 23, device::akHourly, "31/12/23  24 ч"},
        {24, 3, 5, 0, device::akHourly, "05/03/24  01 ч"},
        {24, 3, 5, 200, device::akHourly, "05/03/24  201 ч"}, // the hour byte is not checked
        {24, 3, 5, 13, device::akDaily, "05/03/24"},
        {24, 3, 5, 13, device::akDailyTotals, "05/03/24"},
        {24, 3, 5, 13, device::akMonthly, "03/24"},
        {24, 3, 5, 13, device::akMonthlyTotals, "03/24"},
    };
    for (const Edition* e : BothEditions) {
        ArchiveDecodeStruct decoder(*e);
        for (const auto& c : cases) {
            // The record gets only the four date fields; MakeFullArchiveRecord fills in the rest.
            const ArchiveValue values[] = {{afYear, double(c.year)},
                                           {afMonth, double(c.month)},
                                           {afDay, double(c.day)},
                                           {afHour, double(c.hour)}};
            const auto r = device::MakeFullArchiveRecord(*e, values);
            ASSERT_TRUE(decoder.DecodeFull(r, c.kind)) << c.text;
            EXPECT_EQ(decoder.CellTexts[0], c.text) << e->Name;
            double date;
            device::TryEncodeDate(2000 + c.year, c.month, c.day, date);
            EXPECT_EQ(decoder.Date, date);
        }
    }
}

TEST(ArchiveDecode, InvalidDatesRefuseWithOnlyTheDateCell) {
    struct Case {
        std::uint8_t head[4];
        const char* text;
    };
    const Case cases[] = {
        {{0xFF, 0xFF, 0xFF, 0xFF}, "Стертая страница"}, {{0, 0, 0, 0}, "Пропущ.страница"},
        {{24, 13, 1, 0}, "Некоректное время"},          {{24, 2, 30, 0}, "Некоректное время"},
        {{0xFF, 0xFF, 0xFF, 0}, "Некоректное время"},
    };
    for (const Edition* e : BothEditions) {
        ArchiveDecodeStruct decoder(*e);
        for (const auto& c : cases) {
            // Each case starts from a record that decodes in full, so every cell holds text before
            // the head is overwritten. Any text left over from that decode would then show in
            // cells 1 and up.
            auto r = Record(*e, 0x12);
            ASSERT_TRUE(decoder.DecodeFull(r, device::akDaily));
            EXPECT_TRUE(decoder.Decodes(r.data(), r.size(), device::akDaily));
            std::memcpy(r.data(), c.head, 4);
            EXPECT_FALSE(decoder.DecodeFull(r, device::akDaily)) << c.text;
            EXPECT_FALSE(decoder.Decodes(r.data(), r.size(), device::akDaily)) << c.text;
            EXPECT_EQ(decoder.CellTexts[0], c.text);
            for (int i = 1; i < decoder.CellCount(); ++i)
                EXPECT_EQ(decoder.CellTexts[static_cast<std::size_t>(i)], "")
                    << e->Name << " cell " << i << " keeps no earlier text";
        }
        // A length of 20 is too short for an hourly record, and akJournal is not an archive kind.
        // Both Decode and Decodes refuse these.
        EXPECT_FALSE(decoder.Decode(Record(*e, 0).data(), 20, device::akHourly)) << "too short";
        EXPECT_FALSE(decoder.Decode(Record(*e, 0), device::akJournal)) << "not an archive kind";
        EXPECT_FALSE(decoder.Decodes(Record(*e, 0).data(), 20, device::akHourly));
        EXPECT_FALSE(decoder.Decodes(Record(*e, 0).data(), 252, device::akJournal));
    }
}

// Values print at fixed widths: 12.5 as 00012.500, and a negative total as -0001.500, with the
// sign taking one digit's place. Temperatures have two decimals, pressures three, and the minimum
// and maximum flows four.
TEST(ArchiveDecode, ValueCellsOfBothEditions) {
    for (const Edition* e : BothEditions) {
        const Cells& c = CellsOf(*e);
        ArchiveDecodeStruct d(*e);
        ASSERT_TRUE(d.DecodeFull(Record(*e, 0x12), device::akDaily));
        const auto cell = [&](int i) { return d.CellTexts[static_cast<std::size_t>(i)]; };
        EXPECT_EQ(cell(c.q1), "00012.500");
        EXPECT_EQ(cell(c.m1), "00100.500");
        EXPECT_EQ(cell(c.v1), "00003.500");
        EXPECT_EQ(cell(c.t1), "-1.00");
        EXPECT_EQ(cell(c.p1), "65.535");
        EXPECT_EQ(cell(c.tCold), "5.25");
        EXPECT_EQ(cell(c.pCold), "0.500");
        EXPECT_EQ(cell(c.t1_1), "23:59");
        EXPECT_EQ(cell(c.t2_1), "02:05");
        EXPECT_EQ(cell(c.stopV5), "100:00");
        EXPECT_EQ(cell(c.totalQ1), "-0001.500");
        EXPECT_EQ(cell(c.totalT1_1), "744:00");
        EXPECT_EQ(cell(c.totalT2_1), "66666666:40")
            << "totals of heat system 2 read their own offsets";
        EXPECT_EQ(cell(c.totalStopV5), "01:01");
        // afNS1 sets bits 0 and 9. The version-3 edition shows 14 positions and marks position 9;
        // the version-2 edition shows only 9 positions, so bit 9 does not appear.
        EXPECT_EQ(cell(c.ns1), e == &EditionV3 ? "1--------A----" : "1--------")
            << "bits beyond the edition's are not shown";
        EXPECT_EQ(cell(c.ns1 + 1), e == &EditionV3 ? "--------------" : "---------");
        // Only the version-3 edition has these cells; in CellsV2 they are -1.
        if (c.gmin1 >= 0) {
            EXPECT_EQ(cell(c.gmin1), "0.1250");
            EXPECT_EQ(cell(c.gmax5), "10.0000");
        }
        // Every cell of a record decoded with schemes 0x12 has some text.
        for (int i = 0; i < d.CellCount(); ++i)
            EXPECT_NE(cell(i), "") << e->Name << " cell " << i;
    }
}

TEST(ArchiveDecode, SchemeCellAndDifferences) {
    struct Case {
        int schemes;
        const char* scheme;
        const char* dM1; // nullptr: an empty cell
        const char* dV1;
        const char* dM2;
        const char* dV2;
        const char* totalDM1;
        const char* totalDV2;
    };
    const Case cases[] = {
        {0x12, "ОТОПЛ_12 / ОТОПЛ_1", "00010.250", "00002.250", "00000.000", "00000.000",
         "00000.500", "00000.000"},
        {0xF2, "ОТОПЛ_12 / ???", "00010.250", "00002.250", nullptr, nullptr, "00000.500", nullptr},
        {0x3B, "??? / ОТОПЛ_12", nullptr, nullptr, "-0001.000", "-0000.500", nullptr, "-0002.500"},
        {0x50, "ОТОПЛ_1 / ЦИРК_ГВС", "00000.000", "00000.000", "-0001.000", "-0000.500",
         "00000.000", "-0002.500"},
        {0x7A, "ИСТ_4 / ХВС", "00000.000", "00000.000", "00000.000", "00000.000", "00000.000",
         "00000.000"},
        {0x08, "ИСТ_2 / ВЫКЛ", "00010.250", "00002.250", "00000.000", "00000.000", "00000.500",
         "00000.000"},
    };
    const Cells& c = CellsV3;
    ArchiveDecodeStruct d(EditionV3);
    for (const auto& k : cases) {
        // A reused decoder: a full record first, so stale texts would show.
        ASSERT_TRUE(d.DecodeFull(Record(EditionV3, 0x33), device::akDailyTotals));
        ASSERT_TRUE(d.DecodeFull(Record(EditionV3, k.schemes), device::akDailyTotals));
        const auto cell = [&](int i) { return d.CellTexts[static_cast<std::size_t>(i)]; };
        const auto expect = [&](int i, const char* text) {
            EXPECT_EQ(cell(i), text ? text : "") << "schemes " << k.schemes << " cell " << i;
        };
        expect(c.scheme, k.scheme);
        expect(c.dM1, k.dM1);
        expect(c.dV1, k.dV1);
        expect(c.dM2, k.dM2);
        expect(c.dV2, k.dV2);
        expect(c.totalDM1, k.totalDM1);
        expect(c.totalDV2, k.totalDV2);
    }
    // Each expected difference matches two sample values: 10.25 = 100.5 - 90.25 (M1 - M2), -1.0 =
    // 7 - 8 (M3 - M4) and -0.5 = 2 - 2.5 (V3 - V4). For the totals, 0.5 = 1000 - 999.5 and -2.5 =
    // 10 - 12.5.
    ASSERT_TRUE(d.DecodeFull(Record(EditionV3, 0x33), device::akDailyTotals));
    EXPECT_DOUBLE_EQ(d.Differences[0], 10.25);
    EXPECT_DOUBLE_EQ(d.Differences[1], -1.0);
    EXPECT_DOUBLE_EQ(d.Differences[3], -0.5);
    EXPECT_DOUBLE_EQ(d.Differences[4], 0.5);
    EXPECT_DOUBLE_EQ(d.Differences[7], -2.5);

    // The version-2 edition knows scheme 1 codes 0..8 and shows no differences.
    ArchiveDecodeStruct v2(EditionV2);
    const std::pair<int, const char*> v2cases[] = {
        {0x12, "ОТОПЛ_12 / ОТОПЛ_1"}, {0x78, "ИСТ_2 / ХВС"}, {0x89, "??? / ???"}};
    for (auto [schemes, text] : v2cases) {
        ASSERT_TRUE(v2.DecodeFull(Record(EditionV2, schemes), device::akHourly));
        EXPECT_EQ(v2.CellTexts[static_cast<std::size_t>(CellsV2.scheme)], text);
    }
}

// Row gives one text per view column of the kind, each equal to the cell that column names, with
// the date first.
TEST(ArchiveDecode, RowsFollowTheViewColumns) {
    for (const Edition* e : BothEditions) {
        const Cells& c = CellsOf(*e);
        ArchiveDecodeStruct d(*e);
        ASSERT_TRUE(d.DecodeFull(Record(*e, 0x12), device::akDaily));
        std::vector<std::string> row;
        d.Row(device::akDaily, row);
        const auto columns = device::ArchiveColumns(*e, device::akDaily);
        ASSERT_EQ(row.size(), columns.size());
        EXPECT_EQ(row[0], "05/03/24");
        for (std::size_t i = 0; i < row.size(); ++i)
            EXPECT_EQ(row[i], d.CellTexts[columns[i].Cell]);
        // Captions and cells that must stand together.
        const auto find = [&](const char* caption) {
            // Returns the position of the column with this caption, or -1 if no column has it.
            for (std::size_t i = 0; i < columns.size(); ++i)
                if (std::string(columns[i].Caption) == caption)
                    return static_cast<int>(i);
            return -1;
        };
        EXPECT_EQ(row[static_cast<std::size_t>(find("Тшт.ТС1"))], "23:59");
        EXPECT_EQ(row[static_cast<std::size_t>(find("НС 1"))],
                  d.CellTexts[static_cast<std::size_t>(c.ns1)]);
        EXPECT_EQ(row[static_cast<std::size_t>(find("Схема ТС"))], "ОТОПЛ_12 / ОТОПЛ_1");
        // On the version-3 edition the positions are fixed: Gmin1 is at 16, and Gmax5, with the
        // sample's 10, is at 25.
        if (e == &EditionV3) {
            EXPECT_EQ(find("Gmin1"), 16);
            EXPECT_EQ(row[17], "0.0000") << "column 17 is Gmax1";
            EXPECT_EQ(row[25], "10.0000") << "column 25 is Gmax5";
        }

        // The same decoded record is read again as a totals row into the same vector. The row
        // begins with the date, then shows totalQ1 as -0001.500, and ends with the 61-minute stop
        // total as 01:01.
        d.Row(device::akDailyTotals, row);
        const auto totals = device::ArchiveColumns(*e, device::akDailyTotals);
        ASSERT_EQ(row.size(), totals.size());
        EXPECT_EQ(row[0], "05/03/24");
        EXPECT_EQ(row[1], "-0001.500");
        EXPECT_EQ(row.back(), "01:01");
        EXPECT_TRUE(device::ArchiveColumns(*e, device::akJournal).empty());
    }
}

} // namespace
