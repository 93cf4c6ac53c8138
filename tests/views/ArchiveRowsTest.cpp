/*
 * Checks that views::ArchiveRows turns device archive records of each kind and edition into rows
 * of text under fixed captions. It must skip records whose head is erased, never written or holds
 * a month that does not exist, and map each row back to its record's index. The helpers build
 * records from field/value pairs with MakeFullArchiveRecord and cut hourly records from full ones.
 * They spoil a record's first bytes to get it refused. The tests compare captions, date texts,
 * period and totals values, and the texts a reference decoder gives over the same list. They also
 * check a tab-separated copy and the column width samples against extreme values.
 */
#include "views/ArchiveRows.h"

#include "device/ArchiveRecord.h"
#include "device/Rx58core.h"
#include "support/JournalFixture.h"
#include "views/ArchiveColumns.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace editions;
using device::ArchiveValue;
using views::ArchiveRows;

namespace {

// Each test looping over this list runs its checks for both editions, whose column counts differ.
const Edition* const BothEditions[] = {&EditionV3, &EditionV2};
constexpr int ArchiveKinds[] = {device::akHourly, device::akDaily, device::akMonthly,
                                device::akDailyTotals, device::akMonthlyTotals};

FullArchiveStruct Record(const Edition& e, std::vector<ArchiveValue> values) {
    return device::MakeFullArchiveRecord(e, values);
}

// 5 March 2024, hour byte 13, with a period Q1 and a total Q1 that differ.
FullArchiveStruct MarchFifth(const Edition& e) {
    // Hour byte 13 is shown as hour 14 ("05/03/24  14 ч"), so the expected texts show the stored
    // hour plus one.
    return Record(e, {{afYear, 24},
                      {afMonth, 3},
                      {afDay, 5},
                      {afHour, 13},
                      {afQ1, 12.5},
                      {afTotalQ1, 1234.5},
                      {afSchemes, 0x12}});
}

ArchiveStruct Hourly(const FullArchiveStruct& r, const Edition& e) {
    // An hourly record is the first HourlyRecordBytes bytes of a full record, so one set of values
    // serves both kinds.
    return ArchiveStruct(r.data(), static_cast<std::size_t>(e.HourlyRecordBytes()));
}

// Overwrites the first four bytes. The tests use all 0xFF for an erased record and all zero for
// one never written. They write byte 1 as the month (13 is refused) and byte 2 as the day (6 shows
// as 06/03).
void SetHead(FullArchiveStruct& r, std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    r[0] = a;
    r[1] = b;
    r[2] = c;
    r[3] = d;
}

// Records with many values and schemes (a small generator, so every run
// sees the same ones), every seventh erased, every eleventh never written,
// every thirteenth with a month that does not exist.
RX58FullArchive Varied(const Edition& e, int count) {
    RX58FullArchive list;
    std::uint32_t seed = 12345;
    // A linear congruential step from a fixed seed, so each run builds the same records; the shift
    // and mask give values 0..65535.
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFF;
    };
    for (int i = 0; i < count; ++i) {
        auto r = Record(e, {{afYear, 20.0 + i % 10},
                            {afMonth, 1.0 + i % 12},
                            {afDay, 1.0 + i % 28},
                            {afHour, double(i % 24)},
                            {afQ1, next() / 7.0},
                            {afM1, next() / 3.0},
                            {afM2, next() / 5.0},
                            {afM3, next() / 11.0},
                            {afV1, next() / 13.0},
                            {afV2, next() / 17.0},
                            {afGmin1, next() / 1000.0},
                            {afGmax5, next() / 100.0},
                            {aft1, (static_cast<int>(next()) - 32768) / 100.0},
                            {afP2, next() / 1000.0},
                            {afSchemes, static_cast<double>(next() & 0xFF)},
                            {afNS3, static_cast<double>(next())},
                            {afT1_1, static_cast<double>(next())},
                            {afTotalQ2, next() * 17.0},
                            {afTotalM1, next() * 3.0},
                            {afTotalT2_6, next() * 1000.0}});
        // The rules are tried in this order, so a record matching two of them takes the first. For
        // i = 38, both 38 % 7 == 3 and 38 % 11 == 5 hold, and the record is only erased.
        if (i % 7 == 3)
            SetHead(r, 0xFF, 0xFF, 0xFF, 0xFF);
        else if (i % 11 == 5)
            SetHead(r, 0, 0, 0, 0);
        else if (i % 13 == 8)
            r[1] = 13;
        list.push_back(r);
    }
    return list;
}

// Five journal records with the listed codes, each built by JournalRecordAt with the same jvU8
// values 0 and 2.
RX58Journal Events() {
    RX58Journal list;
    for (unsigned code : {1u, 21u, 94u, 267u, 500u})
        list.push_back(support::JournalRecordAt(code, device::jvU8, 0, 2));
    return list;
}

// A row past the last one yields an empty vector, as RefusedRecordsShowNoRow checks.
std::vector<std::string> Texts(ArchiveRows& rows, std::size_t row) {
    std::vector<std::string> texts;
    rows.RowTexts(row, texts);
    return texts;
}

TEST(ArchiveRows, ColumnsOfEveryKindAndEdition) {
    struct Case {
        const Edition* edition;
        int kind;
        std::size_t columns;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {&EditionV3, device::akHourly, 56, "Дата", "НС 5"},
        {&EditionV3, device::akDaily, 56, "Дата", "НС 5"},
        {&EditionV3, device::akMonthly, 56, "Дата", "НС 5"},
        {&EditionV3, device::akJournal, 4, "Дата/Время", "Новое значение"},
        {&EditionV3, device::akDailyTotals, 30, "Дата", "Tост.V5"},
        {&EditionV3, device::akMonthlyTotals, 30, "Дата", "Tост.V5"},
        {&EditionV2, device::akHourly, 42, "Дата", "НС 5"},
        {&EditionV2, device::akJournal, 4, "Дата/Время", "Новое значение"},
        {&EditionV2, device::akMonthlyTotals, 26, "Дата", "Tост.V5"},
    };
    for (const auto& c : cases) {
        ArchiveRows rows(*c.edition, c.kind);
        ASSERT_EQ(rows.Captions().size(), c.columns) << c.edition->Name << " kind " << c.kind;
        EXPECT_STREQ(rows.Captions().front(), c.first);
        EXPECT_STREQ(rows.Captions().back(), c.last);
        // An empty list leaves the columns and no rows.
        rows.ShowHourArchive({});
        rows.ShowFullArchive({}, c.kind);
        rows.ShowJournal({});
        EXPECT_EQ(rows.RowCount(), 0u);
        EXPECT_EQ(rows.ColumnCount(), static_cast<int>(c.columns));
        // With no rows picked, the copy still holds the caption line ending in a newline.
        EXPECT_EQ(rows.TabSeparated({}).back(), '\n');
    }
    // A kind number outside those listed above yields no captions.
    EXPECT_TRUE(ArchiveRows(EditionV3, 6).Captions().empty());
}

TEST(ArchiveRows, DateTextsOfEachKind) {
    for (const Edition* e : BothEditions) {
        const FullArchiveStruct record = MarchFifth(*e);
        ArchiveRows hourly(*e, device::akHourly);
        hourly.ShowHourArchive({Hourly(record, *e)});
        ASSERT_EQ(hourly.RowCount(), 1u);
        // Two spaces separate the date from the shown hour, the stored hour byte 13 plus one.
        EXPECT_EQ(Texts(hourly, 0)[0], "05/03/24  14 ч");

        // Monthly kinds show only month and year; daily kinds, with or without totals, show day,
        // month and year.
        const std::pair<int, const char*> full[] = {{device::akDaily, "05/03/24"},
                                                    {device::akMonthly, "03/24"},
                                                    {device::akDailyTotals, "05/03/24"},
                                                    {device::akMonthlyTotals, "03/24"}};
        for (const auto& [kind, text] : full) {
            ArchiveRows rows(*e, kind);
            rows.ShowFullArchive({record}, kind);
            ASSERT_EQ(rows.RowCount(), 1u);
            EXPECT_EQ(Texts(rows, 0)[0], text) << e->Name << " kind " << kind;
        }
    }
}

TEST(ArchiveRows, DailyRecordShowsItsPeriodAndItsTotals) {
    for (const Edition* e : BothEditions) {
        const RX58FullArchive list{MarchFifth(*e)};
        ArchiveRows period(*e, device::akDaily);
        ArchiveRows totals(*e, device::akDailyTotals);
        period.ShowFullArchive(list, device::akDaily);
        totals.ShowFullArchive(list, device::akDailyTotals);
        ASSERT_STREQ(period.Captions()[1], "Q1");
        ASSERT_STREQ(totals.Captions()[1], "Q1");
        EXPECT_EQ(Texts(period, 0)[0], Texts(totals, 0)[0]) << "the same date";
        // One record gives 12.5 in the period table and 1234.5 in the totals table, because each
        // kind reads its own Q1 field. Both values are padded to five integer digits and three
        // decimals.
        EXPECT_EQ(Texts(period, 0)[1], "00012.500");
        EXPECT_EQ(Texts(totals, 0)[1], "01234.500");
    }
}

TEST(ArchiveRows, RefusedRecordsShowNoRow) {
    for (const Edition* e : BothEditions) {
        FullArchiveStruct erased = MarchFifth(*e), skipped = MarchFifth(*e),
                          badMonth = MarchFifth(*e);
        SetHead(erased, 0xFF, 0xFF, 0xFF, 0xFF);
        SetHead(skipped, 0, 0, 0, 0);
        badMonth[1] = 13;
        FullArchiveStruct later = MarchFifth(*e);
        later[2] = 6;
        // Index 0 is erased, 1 is good, 2 was never written, 3 has month 13 and 4 is good with day
        // 6, so only records 1 and 4 make rows.
        const RX58FullArchive list{erased, MarchFifth(*e), skipped, badMonth, later};

        ArchiveRows rows(*e, device::akDaily);
        rows.ShowFullArchive(list, device::akDaily);
        ASSERT_EQ(rows.RowCount(), 2u);
        // RecordOfRow gives the index in the list that was shown, skipping over the refused
        // records.
        EXPECT_EQ(rows.RecordOfRow(0), 1u);
        EXPECT_EQ(rows.RecordOfRow(1), 4u);
        EXPECT_EQ(Texts(rows, 1)[0], "06/03/24");
        EXPECT_TRUE(Texts(rows, 2).empty()) << "past the last row";

        // One erased record among good ones: one row fewer.
        ArchiveRows hourly(*e, device::akHourly);
        // The erased head lies inside the hourly cut, so that record is refused here as well.
        hourly.ShowHourArchive({Hourly(MarchFifth(*e), *e), Hourly(erased, *e), Hourly(later, *e)});
        EXPECT_EQ(hourly.RowCount(), 2u);
        EXPECT_EQ(Texts(hourly, 1)[0], "06/03/24  14 ч");
    }
}

TEST(ArchiveRows, JournalKeepsRecordsWithABadDate) {
    for (const Edition* e : BothEditions) {
        RX58Journal list = Events();
        JournalStruct erased = list[0];
        // Setting the first 16 bytes to 0xFF erases the record, which is dropped; the bad-date
        // record is kept.
        std::memset(erased.data(), 0xFF, 16);
        JournalStruct badDate = list[1];
        badDate[1] = 13;
        list.insert(list.begin() + 2, erased);
        list.push_back(badDate);

        ArchiveRows rows(*e, device::akJournal);
        rows.ShowJournal(list);
        // Five records plus the two added make seven. The erased one is dropped, leaving six rows,
        // and the bad-date record stays last with a fixed text in place of its date.
        ASSERT_EQ(rows.RowCount(), list.size() - 1);
        const auto last = Texts(rows, rows.RowCount() - 1);
        EXPECT_EQ(last, (std::vector<std::string>{"Некоректное время", "Схема ТС1", "ОТОПЛ_1",
                                                  "ОТОПЛ_12"}));
        EXPECT_EQ(Texts(rows, 0)[0], "05/03/24 13:45:07");

        // A list of the other sort does not fit the columns.
        rows.ShowHourArchive({Hourly(MarchFifth(*e), *e)});
        // Hourly records shown in a journal table, or a journal shown in an archive table, give no
        // rows.
        EXPECT_EQ(rows.RowCount(), 0u);
        ArchiveRows archive(*e, device::akHourly);
        archive.ShowJournal(list);
        EXPECT_EQ(archive.RowCount(), 0u);
    }
}

// Rows decoded one by one, in any order, read exactly as a single decoder
// passing over the list in order makes them.
TEST(ArchiveRows, RowsAreTheDecodersTextsInAnyOrder) {
    for (const Edition* e : BothEditions) {
        const RX58FullArchive full = Varied(*e, 300);
        RX58Archive hourly;
        for (const auto& r : full)
            hourly.push_back(Hourly(r, *e));
        for (int kind : ArchiveKinds) {
            RX58_namespace::ArchiveDecodeStruct decoder(*e);
            std::vector<std::vector<std::string>> expected;
            std::vector<std::string> row;
            // The reference decoder goes over the records once, in list order. ArchiveRows must
            // give the same texts whichever rows it decodes first.
            for (std::size_t i = 0; i < full.size(); ++i) {
                const bool ok = kind == device::akHourly ? decoder.Decode(hourly[i], kind)
                                                         : decoder.DecodeFull(full[i], kind);
                if (!ok)
                    continue;
                decoder.Row(kind, row);
                expected.push_back(row);
            }
            ArchiveRows rows(*e, kind);
            if (kind == device::akHourly)
                rows.ShowHourArchive(hourly);
            else
                rows.ShowFullArchive(full, kind);
            ASSERT_EQ(rows.RowCount(), expected.size()) << e->Name << " kind " << kind;
            // Varied spoils some records, so fewer rows than records shows that refusal took
            // place.
            ASSERT_LT(expected.size(), full.size()) << "the list holds refused records";
            // Reading rows from last to first checks that a row's texts do not depend on the rows
            // decoded before it.
            for (std::size_t i = expected.size(); i-- > 0;)
                ASSERT_EQ(Texts(rows, i), expected[i])
                    << e->Name << " kind " << kind << " row " << i;
        }
    }
}

TEST(ArchiveRows, TabSeparatedCopy) {
    const Edition& e = EditionV3;
    FullArchiveStruct later = MarchFifth(e);
    later[2] = 6;
    ArchiveRows rows(e, device::akJournal);
    rows.ShowJournal(Events());
    // Row 99 is past the end of the five-row journal and is left out; rows 1 and 4 follow the
    // caption line.
    const std::size_t picked[] = {1, 4, 99};
    EXPECT_EQ(rows.TabSeparated(picked), "Дата/Время\tПараметр\tСтарое значение\tНовое значение\n"
                                         "05/03/24 13:45:07\tСхема ТС1\tОТОПЛ_1\tОТОПЛ_12\n"
                                         "05/03/24 13:45:07\tНеизвестный параметр\t0\t2\n");

    ArchiveRows daily(e, device::akDailyTotals);
    daily.ShowFullArchive({MarchFifth(e), later}, device::akDailyTotals);
    const std::size_t both[] = {0, 1};
    const std::string text = daily.TabSeparated(both);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    // Three lines (captions and two rows) of 30 columns hold 29 tabs each, 87 in all.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), 3 * 29);
    // rfind at position 0 only tests whether the text starts with the string. The 6 March row must
    // not open the copy; it must follow a newline, after the 5 March row.
    EXPECT_EQ(text.rfind("06/03/24\t01234.500\t", 0), std::string::npos);
    EXPECT_NE(text.find("\n06/03/24\t01234.500\t"), std::string::npos);
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), since the texts hold two-byte
// Cyrillic letters.
std::size_t Chars(const std::string& utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// For the columns whose values are bounded, the width samples are at least
// as long as any text of the extreme values.
TEST(ArchiveColumns, WidthSamplesBoundTheBoundedCells) {
    for (const Edition* e : BothEditions) {
        std::vector<FullArchiveStruct> extremes;
        // One record for each schemes byte from 0 to 255, the other fields at the extremes of
        // their ranges, so every text of the schemes column appears.
        for (int schemes = 0; schemes < 256; ++schemes)
            extremes.push_back(Record(*e, {{afYear, 99},
                                           {afMonth, 12},
                                           {afDay, 31},
                                           {afHour, 23},
                                           {aft1, -327.68},
                                           {aft2, 327.67},
                                           {afP1, 65.535},
                                           {aftCold, -327.68},
                                           {afPCold, 65.535},
                                           {afSchemes, static_cast<double>(schemes)},
                                           {afNS1, 0xFFFF},
                                           {afNS2, 0x2AAA},
                                           {afT1_1, 65535},
                                           {afT2_6, 65535},
                                           {afTstopV5, 59999}}));
        for (int kind : ArchiveKinds) {
            ArchiveRows rows(*e, kind);
            rows.ShowFullArchive(extremes, kind);
            ASSERT_EQ(rows.RowCount(), extremes.size());
            for (int c = 0; c < rows.ColumnCount(); ++c) {
                const auto samples = views::ColumnWidthSamples(*e, kind, c);
                // Every column of every kind must offer at least one sample.
                ASSERT_FALSE(samples.empty()) << rows.Captions()[static_cast<std::size_t>(c)];
                std::size_t widest = 0;
                for (const auto& s : samples)
                    widest = std::max(widest, Chars(s));
                const std::string caption = rows.Captions()[static_cast<std::size_t>(c)];
                for (std::size_t r = 0; r < rows.RowCount(); ++r) {
                    const std::string text = Texts(rows, r)[static_cast<std::size_t>(c)];
                    // Counted in characters, no cell may be longer than the widest sample of its
                    // column.
                    ASSERT_LE(Chars(text), widest)
                        << e->Name << " kind " << kind << " column " << caption << ": " << text;
                }
            }
        }
        // Every journal parameter text is among the parameter column's samples.
        const auto params = views::ColumnWidthSamples(*e, device::akJournal, 1);
        for (const auto& code : e->JournalCodes)
            EXPECT_NE(std::find(params.begin(), params.end(), code.Text), params.end());
        for (int c = 0; c < 4; ++c)
            EXPECT_FALSE(views::ColumnWidthSamples(*e, device::akJournal, c).empty());
    }
}

TEST(ArchiveRows, WidthSampleRowsAreBothEnds) {
    ArchiveRows rows(EditionV3, device::akDaily);
    // Every one of the 100 copies is valid, so row indexes equal record indexes.
    RX58FullArchive list(100, MarchFifth(EditionV3));
    rows.ShowFullArchive(list, device::akDaily);
    const auto sampled = rows.WidthSampleRows(3);
    // WidthSampleRows(3) picks the first three and last three rows; with four rows the two ends
    // overlap and each row appears once.
    EXPECT_EQ(sampled, (std::vector<std::size_t>{0, 1, 2, 97, 98, 99}));
    rows.ShowFullArchive(RX58FullArchive(4, MarchFifth(EditionV3)), device::akDaily);
    EXPECT_EQ(rows.WidthSampleRows(3), (std::vector<std::size_t>{0, 1, 2, 3}));

    // A journal of ordinary length is measured whole, a very long one at its ends.
    ArchiveRows journal(EditionV3, device::akJournal);
    const JournalStruct event = support::JournalRecordAt(21, device::jvU8, 0, 2);
    journal.ShowJournal(RX58Journal(100, event));
    EXPECT_EQ(journal.WidthSampleRows(3).size(), 100u);
    // One row more than JournalWidthRows switches the journal to sampling its ends, 3 + 3 = 6
    // rows.
    journal.ShowJournal(RX58Journal(ArchiveRows::JournalWidthRows + 1, event));
    EXPECT_EQ(journal.WidthSampleRows(3).size(), 6u);
}

} // namespace
