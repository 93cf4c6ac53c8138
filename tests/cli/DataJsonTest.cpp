/*
 * Checks, for both protocol editions, that cli::DataSetJson turns a device data set into JSON with
 * a fixed key order, one entry per register-map field, values in their JSON types, and archive and
 * journal rows as formatted strings, and that cli::WriteTextDump renders that JSON as text. The
 * fixture's Sample builds a single data set full of edge cases: a double that needs 17 digits,
 * negative registers, an erased hourly record, a journal entry with an impossible month and an
 * all-zero journal record. Each test builds its JSON afresh from Sample, so no state passes
 * between tests.
 */
#include "cli/DataJson.h"

#include "cli/TextDump.h"
#include "device/ArchiveRecord.h"
#include "device/JournalRecord.h"
#include "device/Sysutil.h"
#include "editions/RegisterMaps.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>

// The data set as JSON and as text: keys from the field tables, values in
// their JSON types, rows as the views show them.
namespace {

using cli::Json;
using namespace editions;

// Parameterised by a pointer to an edition; the instantiation at the end of the file supplies the
// two static editions.
class DataJson : public ::testing::TestWithParam<const Edition*> {
protected:
    // Dereferences the test parameter, which the instantiation only ever fills with the addresses
    // of EditionV3 and EditionV2.
    const Edition& Ed() const { return *GetParam(); }

    // Encodes a calendar date into the device's double form; the encoder's result flag is dropped,
    // and v starts at zero so the returned value is always initialised.
    static double Date(int y, int m, int d) {
        double v = 0;
        device::TryEncodeDate(y, m, d, v);
        return v;
    }
    // Same as Date for a time of day, with the milliseconds argument fixed at 0.
    static double Time(int h, int n, int s) {
        double v = 0;
        device::TryEncodeTime(h, n, s, 0, v);
        return v;
    }

    RX58Valve Sample() const {
        RX58Valve data;
        // The third identification element is the edition's protocol version, which the key test
        // reads back as the array [7, 1, version, 200].
        data.Ident = {7, 1, Ed().ProtocolVersion, 200};
        data.CurrentParams.Date = Date(2024, 3, 5);
        data.CurrentParams.Time = Time(14, 7, 9);
        data.CurrentParams.t1 = 0.1 + 0.2; // needs all 17 digits
        data.CurrentParams.NS5 = 8;
        // A negative ADC code checks that signed registers come out as negative JSON integers.
        data.CurrentParams.AdcCode_P1 = -29507;
        data.CurrentParams.TStime_1_1 = 720000;
        data.SetupParams.CurrentDate = Date(2023, 12, 31);
        data.SetupParams.CurrentTime = Time(23, 59, 58);
        // The year 2000 is stored here, but the setup test expects only "04-15" and "10-01", so
        // these two fields are emitted without a year.
        data.SetupParams.SummerStart = Date(2000, 4, 15);
        data.SetupParams.WinterStart = Date(2000, 10, 1);
        data.SetupParams.SerialNum = 1234;
        data.SetupParams.ChanelV5Enable = true;
        data.SetupParams.RtcCorrection = -2;

        // The record holds year 24, month 3, day 5, hour 13 and Q1 12.5; the rows test expects
        // "05/03/24  14 ч" and "00012.500" from it, so the view labels the hour one past the
        // stored afHour.
        const device::ArchiveValue hour[] = {
            {afYear, 24}, {afMonth, 3}, {afDay, 5}, {afHour, 13}, {afQ1, 12.5}};
        ArchiveStruct erased = device::MakeArchiveRecord(Ed(), hour);
        // This copy is overwritten with 0xFF bytes so that it reads as erased, which leaves three
        // hourly records but only two expected rows.
        std::fill_n(erased.data(), erased.size(), std::uint8_t{0xFF});
        data.HourArchive = {device::MakeArchiveRecord(Ed(), hour), erased,
                            device::MakeArchiveRecord(Ed(), hour)};
        // The daily and monthly archives hold one full record each, and each is expected to yield
        // one row in both its archive view and its totals view.
        data.DayArchive = {device::MakeFullArchiveRecord(Ed(), hour)};
        data.MonthArchive = {device::MakeFullArchiveRecord(Ed(), hour)};

        device::JournalEntry entry;
        entry.Year = 24;
        entry.Month = 13; // no such month
        entry.Day = 1;
        // An all-zero journal record, which the journal check expects to produce no row.
        JournalStruct blank{};
        data.Journal = {device::MakeJournalRecord(entry), blank};
        return data;
    }
};

TEST_P(DataJson, KeysInOrderAndEveryFieldOfTheTablesUnderItsOwnName) {
    const RX58Valve data = Sample();
    const Json json = cli::DataSetJson(Ed(), data, RX58Calibration{});
    std::vector<std::string> keys;
    // Keys are collected in iteration order, and the expected list is not alphabetical, so Json
    // must keep the order in which keys were inserted.
    for (const auto& [key, value] : json.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"edition", "identification", "current", "setup",
                                              "calibration", "hourly", "daily", "dailyTotals",
                                              "monthly", "monthlyTotals", "journal"}));
    EXPECT_EQ(json["edition"], Ed().ProtocolVersion);
    EXPECT_EQ(json["identification"],
              Json::parse("[7, 1, " + std::to_string(Ed().ProtocolVersion) + ", 200]"));

    // Every register field must appear under its Name, and a DateTime field must also appear under
    // Name2, so it counts twice; comparing the size with that count rules out any extra keys.
    const auto expectFields = [](const Json& record, RegisterMap map) {
        std::size_t expected = 0;
        for (const RegisterField& f : map) {
            EXPECT_TRUE(record.contains(f.Name)) << f.Name;
            ++expected;
            if (f.Enc == Encoding::DateTime) {
                EXPECT_TRUE(record.contains(f.Name2)) << f.Name2;
                ++expected;
            }
        }
        EXPECT_EQ(record.size(), expected);
    };
    expectFields(json["current"], Ed().CurrentMap);
    expectFields(json["setup"], Ed().SetupMap);
    expectFields(json["calibration"], register_maps_detail::Calibration);
    // Besides matching the calibration map, the calibration object must have exactly 12 keys.
    EXPECT_EQ(json["calibration"].size(), 12u);
}

TEST_P(DataJson, ValuesInTheirTypesDatesAsTextDoublesAtFullPrecision) {
    const Json json = cli::DataSetJson(Ed(), Sample(), RX58Calibration{});
    const Json& current = json["current"];
    EXPECT_EQ(current["Date"], "2024-03-05");
    EXPECT_EQ(current["Time"], "14:07:09");
    ASSERT_TRUE(current["t1"].is_number_float());
    EXPECT_EQ(current["t1"].get<double>(), 0.1 + 0.2);
    // The compact dump must not print "0.3": the value is written with enough digits to tell
    // 0.30000000000000004 apart from 0.3.
    EXPECT_NE(cli::DumpJson(current["t1"], -1), "0.3");
    EXPECT_TRUE(current["NS5"].is_number_integer());
    EXPECT_EQ(current["NS5"], 8);
    EXPECT_EQ(current["AdcCode_P1"], -29507);
    EXPECT_EQ(current["TStime_1_1"], 720000);

    const Json& setup = json["setup"];
    EXPECT_EQ(setup["CurrentDate"], "2023-12-31");
    EXPECT_EQ(setup["CurrentTime"], "23:59:58");
    // Summer and winter starts come out as month-day text, with no year.
    EXPECT_EQ(setup["SummerStart"], "04-15");
    EXPECT_EQ(setup["WinterStart"], "10-01");
    EXPECT_EQ(setup["SerialNum"], 1234);
    EXPECT_EQ(setup["RtcCorrection"], -2);
    EXPECT_EQ(setup["ChanelV5Enable"], true);
    // This flag is never set in Sample, so its default appears as a JSON false rather than as 0.
    EXPECT_EQ(setup["ArchiveResetPending"], false);
    // An unset scheme code still comes out as an integer, not as a float or a string.
    EXPECT_TRUE(setup["ThermoSheme1"].is_number_integer());

    // The text round trip keeps the exact double.
    EXPECT_EQ(Json::parse(cli::DumpJson(json))["current"]["t1"].get<double>(), 0.1 + 0.2);
}

TEST_P(DataJson, RowsAreTheViewsRowsOnePerRecordThatDecodes) {
    const Json json = cli::DataSetJson(Ed(), Sample(), RX58Calibration{});
    // Row widths depend on the edition: version 3 has 56 archive columns and 30 totals columns,
    // and version 2 has 42 and 26.
    const std::size_t archiveColumns = Ed().ProtocolVersion == 3 ? 56 : 42;
    const std::size_t totalsColumns = Ed().ProtocolVersion == 3 ? 30 : 26;

    ASSERT_EQ(json["hourly"].size(), 2u) << "the erased record has no row";
    EXPECT_EQ(json["hourly"][0].size(), archiveColumns);
    EXPECT_EQ(json["hourly"][0][0], "05/03/24  14 ч");
    // Q1 = 12.5 is shown zero-padded to nine characters with three decimals.
    EXPECT_EQ(json["hourly"][0][1], "00012.500");
    ASSERT_EQ(json["daily"].size(), 1u);
    EXPECT_EQ(json["daily"][0][0], "05/03/24");
    EXPECT_EQ(json["daily"][0].size(), archiveColumns);
    ASSERT_EQ(json["dailyTotals"].size(), 1u);
    EXPECT_EQ(json["dailyTotals"][0][0], "05/03/24");
    EXPECT_EQ(json["dailyTotals"][0].size(), totalsColumns);
    // Monthly rows are labelled with month and year only.
    EXPECT_EQ(json["monthly"][0][0], "03/24");
    EXPECT_EQ(json["monthlyTotals"][0][0], "03/24");

    // The blank record is skipped, but the month-13 entry still gives a row whose first column is
    // the invalid-time text instead of a date.
    ASSERT_EQ(json["journal"].size(), 1u) << "the blank record has no row";
    ASSERT_EQ(json["journal"][0].size(), 4u);
    EXPECT_EQ(json["journal"][0][0], "Некоректное время");
}

TEST_P(DataJson, TheTextDumpShowsTheSameFieldsAndRows) {
    const Json json = cli::DataSetJson(Ed(), Sample(), RX58Calibration{});
    std::ostringstream text;
    cli::WriteTextDump(text, Ed(), json);
    const std::string dump = text.str();
    // Each line is searched for as a substring; the last entry is only the start of the first
    // hourly row, whose columns are joined by " | ".
    for (const char* line :
         {"  Date = 2024-03-05\n", "  SummerStart = 04-15\n", "  ChanelV5Enable = true\n",
          "  I20_1 = 0\n", "Часовой архив (записей: 2)\n", "Журнал (записей: 1)\n",
          "  Дата/Время | Параметр | Старое значение | Новое значение\n",
          "  05/03/24  14 ч | 00012.500 | "})
        EXPECT_NE(dump.find(line), std::string::npos) << line;
    // The text shows t1 with the view's two decimals, not the 17 digits the JSON keeps.
    EXPECT_NE(dump.find("  t1 = 0.30\n"), std::string::npos) << "as the view shows it";
}

// Scaled register values are decimals: a reader wants 49.12, not the double
// 49.120000000000005 that the JSON keeps at full precision. The text takes
// the view's format of the field, or the register's own scale.
TEST(TextDumpNumbers, ValuesReadAsTheViewsShowThem) {
    const struct {
        const char* Section;
        const char* Name;
        double Value;
        const char* Text;
    } cases[] = {
        {"current", "t2", 4912 * 0.01, "49.12"},
        {"current", "P1", 6225 * 0.001, "6.225"},
        {"current", "Gv1", static_cast<double>(1.5f), "1.5000"},
        {"current", "Q1", 1234.5, "0001234.50000"},
        {"setup", "Delta_t1_Low", 300 * 0.01, "3.00"},
        {"setup", "P_contract2", 6225 * 0.001, "6.225"},
        {"setup", "Gmin1", static_cast<double>(0.25f), "0.25"},
    };
    for (const auto& c : cases) {
        // Each case starts from the JSON of an empty data set and replaces a single value, so one
        // case's value cannot affect another's output.
        Json json = cli::DataSetJson(EditionV3, RX58Valve{}, RX58Calibration{});
        json[c.Section][c.Name] = c.Value;
        std::ostringstream text;
        cli::WriteTextDump(text, EditionV3, json);
        // The match includes the two-space indent and the newline, so the whole formatted value
        // must match, not just a prefix of it.
        EXPECT_NE(text.str().find(std::string("  ") + c.Name + " = " + c.Text + "\n"),
                  std::string::npos)
            << c.Name << " as " << c.Text;
    }
    // The same t2 value in the JSON dump keeps its full 17-digit form.
    Json json = cli::DataSetJson(EditionV3, RX58Valve{}, RX58Calibration{});
    json["current"]["t2"] = 4912 * 0.01;
    EXPECT_NE(cli::DumpJson(json).find("49.120000000000005"), std::string::npos)
        << "JSON keeps full precision";
}

// Test names get "V" plus the edition's Name, so each edition's run shows up separately.
INSTANTIATE_TEST_SUITE_P(Editions, DataJson, ::testing::Values(&EditionV3, &EditionV2),
                         [](const auto& info) { return std::string("V") + info.param->Name; });

} // namespace
