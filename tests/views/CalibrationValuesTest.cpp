/*
 * Checks the calibration view helpers. They average the checked temperature ADC code texts, turn a
 * device's ADC codes and calibration record into texts, and read edited texts back into the
 * record. They also drive the transfer buttons that copy codes into calibration texts. The
 * round-trip test shows that integer texts keep only their field's bits. The transfer test runs
 * each button through ApplyTransfer in the order TransferButtons lists them.
 */
#include "views/CalibrationValues.h"

#include <gtest/gtest.h>

using namespace views;

namespace {

TEST(CalibrationValues, MeanOfTheCheckedTemperatureCodes) {
    struct Case {
        const char* name;
        AdcCodeTexts codes;
        std::array<bool, 4> checked;
        std::int32_t mean;
    };
    // The mean is the integer quotient over the checked boxes, with empty or non-numeric text
    // counting as zero: 1000 and 1001 give 2001 / 2 = 1000, and "12abc" with "x" gives (12 + 0) /
    // 2 = 6.
    const Case cases[] = {
        {"no box checked", {"1000", "1001", "7", "8"}, {false, false, false, false}, 0},
        {"1000 and 1001", {"1000", "1001", "5000", "6000"}, {true, true, false, false}, 1000},
        {"an empty box counts", {"1000", "", "", ""}, {true, true, false, false}, 500},
        {"all four", {"10", "20", "30", "41"}, {true, true, true, true}, 25},
        {"only the last", {"1", "2", "3", "65535"}, {false, false, false, true}, 65535},
        {"typed text reads its leading number",
         {"12abc", "x", "", ""},
         {true, true, false, false},
         6},
        {"a negative code wraps round", {"-5", "", "", ""}, {true, false, false, false}, -5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeanTemperatureCode(c.codes, c.checked), c.mean) << c.name;
}

TEST(CalibrationValues, ShowAndReadBack) {
    RX58CurrentParams current{};
    current.AdcCode_t1 = 65535;
    current.AdcCode_t4 = 1234;
    current.AdcCode_P1 = -5;
    current.AdcCode_P4 = 32767;
    const AdcCodeTexts codes = ShowAdcCodes(current);
    // The eight texts run t1 to t4 and then P1 to P4, so AdcCode_t4 lands fourth and AdcCode_P1
    // fifth.
    EXPECT_EQ(codes, (AdcCodeTexts{"65535", "0", "0", "1234", "-5", "0", "0", "32767"}));

    RX58Calibration device{};
    device.R100 = 40000;
    device.R160 = 111;
    device.R500 = 222;
    device.I20_1 = 65535;
    device.I_OFFSET_4 = -32768;
    CalibrationTexts texts = ShowCalibration(device);
    // R160 and R500 have no text: index 1 is R700, still zero, and the rest are I20_1 to I20_4
    // followed by I_OFFSET_1 to I_OFFSET_4.
    EXPECT_EQ(texts,
              (CalibrationTexts{"40000", "0", "65535", "0", "0", "0", "0", "0", "0", "-32768"}));

    // The user's edits: -5 as an offset, 70000 as R100, text where a number belongs.
    texts[ceI_OFFSET_1] = "-5";
    texts[ceR100] = "70000";
    texts[ceI20_2] = "abc";
    texts[ceR700] = "-1";
    // Reading starts from a copy of the device record because fields without a text, such as R160
    // and R500, are left as they were.
    RX58Calibration read = device;
    ReadCalibration(texts, read);
    EXPECT_EQ(read.I_OFFSET_1, -5);
    EXPECT_EQ(static_cast<std::uint16_t>(read.I_OFFSET_1), 0xFFFB);
    EXPECT_EQ(read.R100, 4464) << "the low 16 bits of 70000";
    EXPECT_EQ(read.I20_2, 0);
    // "-1" read into the unsigned R700 keeps all sixteen bits set, while "abc" in I20_2 reads as
    // zero.
    EXPECT_EQ(read.R700, 0xFFFF);
    EXPECT_EQ(read.I20_1, 65535);
    EXPECT_EQ(read.I_OFFSET_4, -32768);
    EXPECT_EQ(read.R160, 111) << "no edit, kept";
    EXPECT_EQ(read.R500, 222) << "no edit, kept";

    // Showing the read record again gives the stored values, so R100 shows as 4464 rather than the
    // 70000 typed.
    const CalibrationTexts again = ShowCalibration(read);
    EXPECT_EQ(again[ceI_OFFSET_1], "-5");
    EXPECT_EQ(again[ceR100], "4464");
    EXPECT_EQ(again[ceI20_2], "0");
}

TEST(CalibrationValues, TransferButtons) {
    const AdcCodeTexts codes{"100", "200", "301", "400", "-5", "7 typed", "", "32767"};
    const std::array<bool, 4> checked{true, true, true, false};
    // Placeholder texts show which calibration boxes each button overwrites; every other box must
    // come through untouched.
    const CalibrationTexts before{"r100", "r700", "a", "b", "c", "d", "e", "f", "g", "h"};
    struct Case {
        const char* button;
        CalibrationTexts after;
    };
    // Only t1 to t3 are checked, so the R100 and R700 buttons write the mean (100 + 200 + 301) / 3
    // = 200 and ignore "400". The I20 buttons copy one pressure code text verbatim, even "7 typed"
    // or an empty box, and Button_I_OFFSET copies all four into the offsets.
    const Case cases[] = {
        {"ButtonR100", {"200", "r700", "a", "b", "c", "d", "e", "f", "g", "h"}},
        {"ButtonR700", {"r100", "200", "a", "b", "c", "d", "e", "f", "g", "h"}},
        {"Button_I20_1", {"r100", "r700", "-5", "b", "c", "d", "e", "f", "g", "h"}},
        {"Button_I20_2", {"r100", "r700", "a", "7 typed", "c", "d", "e", "f", "g", "h"}},
        {"Button_I20_3", {"r100", "r700", "a", "b", "", "d", "e", "f", "g", "h"}},
        {"Button_I20_4", {"r100", "r700", "a", "b", "c", "32767", "e", "f", "g", "h"}},
        {"Button_I_OFFSET", {"r100", "r700", "a", "b", "c", "d", "-5", "7 typed", "", "32767"}},
    };
    // The count check and the name check tie each expected row to the button at the same index, so
    // reordering TransferButtons fails here rather than comparing the wrong rows.
    ASSERT_EQ(std::size(cases), std::size(TransferButtons));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_STREQ(TransferButtons[i].Name, cases[i].button);
        CalibrationTexts texts = before;
        ApplyTransfer(TransferButtons[i], codes, checked, texts);
        EXPECT_EQ(texts, cases[i].after) << cases[i].button;
    }
}

} // namespace
