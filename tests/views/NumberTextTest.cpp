/*
 * Checks the number texts shared by the views. FloatText shows a float so that reading it back
 * gives the same float. ReadNumber and ReadInteger read the leading number of typed text,
 * accepting a comma as the decimal point. The fixed-width, date and time formats are checked too.
 * One test switches the process numeric locale to show that none of these depend on it.
 */
#include "views/NumberText.h"

#include "device/Sysutil.h"

#include <charconv>
#include <clocale>
#include <cstring>
#include <gtest/gtest.h>

namespace {

TEST(FloatText, EqualsPercentGWhereverThatReadsBackToTheSameFloat) {
    // "%g" keeps six significant digits; FloatText uses more digits only when those six would read
    // back as another float, as with 0.1234567f or 16777216.
    const struct {
        float Value;
        const char* Text;
    } cases[] = {
        {0.01f, "0.01"},
        {10.0f, "10"},
        {0.25f, "0.25"},
        {0.0f, "0"},
        {-2.5f, "-2.5"},
        {1e-3f, "0.001"},
        {10000.0f, "10000"},
        {1e+06f, "1e+06"},
        // Six digits are not enough for these: writing "%g" back would
        // change the float in the device.
        {0.1234567f, "0.1234567"},
        {16777216.0f, "16777216"},
        {3.14159274f, "3.1415927"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(views::FloatText(c.Value), c.Text) << c.Text;
    }
}

TEST(FloatText, EveryTextReadsBackToTheSameFloat) {
    // A spread of floats, including ones whose six-digit text is another float.
    for (std::uint32_t bits = 0x3A000000; bits < 0x4C000000; bits += 0x00013579) {
        float value;
        // The loop walks float bit patterns with a stride that does not divide the range evenly,
        // and memcpy reinterprets each pattern as a float without breaking aliasing rules.
        std::memcpy(&value, &bits, sizeof value);
        const std::string text = views::FloatText(value);
        EXPECT_EQ(static_cast<float>(views::ReadNumber(text)), value) << text;
        // No text is longer than fifteen characters.
        EXPECT_LE(text.size(), 15u) << text;
    }
}

TEST(ReadNumber, TakesTheLongestLeadingDecimalNumberWithACommaAsPoint) {
    // Leading blanks are skipped and reading stops at the first character that cannot extend a
    // decimal number. So "1.2.3" gives 1.2 and "2e+" gives 2, while hexadecimal, "inf" and "nan"
    // read as 0.
    const struct {
        const char* Text;
        double Value;
    } cases[] = {
        {"", 0},         {"abc", 0},     {"1,5", 1.5},      {"12.5abc", 12.5}, {"-3", -3},
        {"+7.25", 7.25}, {"-.5e1x", -5}, {"1e3", 1000},     {"2e", 2},         {"2e+", 2},
        {".", 0},        {"-", 0},       {"  4,75 ", 4.75}, {"1.2.3", 1.2},    {"5.", 5},
        {"0x10", 0},     {"inf", 0},     {"nan", 0},        {"---", 0},        {"1,5e-1", 0.15},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(views::ReadNumber(c.Text), c.Value) << '"' << c.Text << '"';
    }
}

TEST(ReadNumber, IgnoresTheProcessLocale) {
    // The GUI toolkit installs the user's locale; a comma-decimal locale must
    // not change what a text means.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The current locale name is saved so it can be restored; a null name falls back to "C".
    const std::string saved = old ? old : "C";
    // When neither comma-decimal locale can be set, the locale is unchanged, so skipping needs no
    // restore.
    if (!std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        GTEST_SKIP() << "no comma-decimal locale installed";
    }
    EXPECT_DOUBLE_EQ(views::ReadNumber("2.75"), 2.75);
    EXPECT_EQ(views::FloatText(0.25), "0.25");
    EXPECT_EQ(views::Fixed3Text(1.5), "1.500");
    // The checks above are EXPECTs, so this restore runs even when one of them fails, and later
    // tests see the original locale.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(ReadInteger, TakesTheLeadingIntegerAndTheCallerKeepsItsBits) {
    EXPECT_EQ(views::ReadInteger(""), 0);
    EXPECT_EQ(views::ReadInteger("abc"), 0);
    EXPECT_EQ(views::ReadInteger("00042"), 42);
    EXPECT_EQ(views::ReadInteger("12ab"), 12);
    // The cast keeps the low bits: 70000 - 65536 = 4464 and 300 - 256 = 44, and -1 as a byte is
    // 255.
    EXPECT_EQ(static_cast<std::uint16_t>(views::ReadInteger("70000")), 4464);
    EXPECT_EQ(static_cast<std::uint8_t>(views::ReadInteger("-1")), 255);
    EXPECT_EQ(static_cast<std::uint8_t>(views::ReadInteger("300")), 44);
    EXPECT_EQ(views::ReadInteger(" -17"), -17);
}

TEST(NumberText, FixedFormatsAndDates) {
    EXPECT_EQ(views::Counter13_5Text(1234.5), "0001234.50000");
    EXPECT_EQ(views::Counter13_5Text(-1.5), "-000001.50000");
    EXPECT_EQ(views::Fixed4Text(2.5), "2.5000");
    EXPECT_EQ(views::Fixed2Text(0), "0.00");
    EXPECT_EQ(views::Int5Text(42), "00042");
    // TryEncodeDate and TryEncodeTime give values that add up to a date-time, so date + time shows
    // the time of day while date alone shows the day.
    double date = 0;
    double time = 0;
    ASSERT_TRUE(device::TryEncodeDate(2024, 3, 7, date));
    ASSERT_TRUE(device::TryEncodeTime(9, 5, 3, 0, time));
    EXPECT_EQ(views::DateText(date), "07/03/2024");
    EXPECT_EQ(views::TimeText(date + time), "09:05:03");
    // The season text is day and month only, separated by " / ".
    EXPECT_EQ(views::SeasonText(date), "07 / 03");
}

} // namespace
