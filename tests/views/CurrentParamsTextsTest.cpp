/*
 * Checks the current-parameters view for both device editions: which text boxes each edition
 * shows, how each box formats its field, and how the NS status words map to check boxes and
 * captions. MakeCurrentParamsTexts turns a record into box texts plus the raw NS words.
 * CurrentParamsBoxes, FindCurrentBox, NsCheckBits, NsCheckCaption and NsChecked answer layout
 * questions per edition or per record.
 */
#include "views/CurrentParamsTexts.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>

namespace {

// Every per-edition test loops over this pair, so each layout rule is checked for version 3 and
// version 2.
const Edition* const BothEditions[] = {&EditionV3, &EditionV2};

TEST(CurrentParamsTexts, AZeroRecordShowsZeroTextsInEveryBoxAndNoCheckedBox) {
    for (const Edition* edition : BothEditions) {
        const views::CurrentParamsTexts texts = views::MakeCurrentParamsTexts(*edition, {});
        ASSERT_FALSE(texts.Boxes.empty());
        for (const auto& box : texts.Boxes) {
            const char* expected = "";
            // The expected zero text depends only on the box's format, so one switch covers every
            // box of both editions.
            switch (box.Control->Format) {
            case views::CurrentBoxFormat::Counter:
                expected = "0000000.00000";
                break;
            case views::CurrentBoxFormat::Flow:
                expected = "0.0000";
                break;
            case views::CurrentBoxFormat::Temperature:
                expected = "0.00";
                break;
            case views::CurrentBoxFormat::Pressure:
                expected = "0.000";
                break;
            case views::CurrentBoxFormat::Minutes:
                expected = "00:00";
                break;
            }
            EXPECT_EQ(box.Text, expected) << box.Control->Name;
        }
        // NS words are numbered from 1, and the number of check bits in each word depends on the
        // edition.
        for (int word = 1; word <= views::NsGroups; ++word) {
            for (int bit = 0; bit < views::NsCheckBits(*edition); ++bit) {
                EXPECT_FALSE(views::NsChecked(RX58CurrentParams{}, word, bit));
            }
        }
    }
}

TEST(CurrentParamsTexts, EachBoxShowsItsFieldInItsFormat) {
    RX58CurrentParams record{};
    record.Q1 = 1234.5;
    record.dM1 = -1.5;
    record.Gv3 = 2.5;
    record.W2 = 0.00005;
    record.t4 = -12.345;
    record.dP2 = 0.0125;
    record.TStime_1_1 = 125;
    record.TStime_2_6 = 6000;
    record.TstopV5 = 59;
    const views::CurrentParamsTexts texts = views::MakeCurrentParamsTexts(EditionV3, record);
    // Counters keep thirteen characters with the sign inside the width. The fixed formats round to
    // their decimals, so -12.345 becomes "-12.35" and 0.0125 becomes "0.013". Minute counters show
    // hours and minutes without capping the hours: 6000 minutes is "100:00".
    const std::pair<const char*, const char*> cases[] = {
        {"Q1", "0001234.50000"}, {"dM1", "-000001.50000"}, {"Gv3", "2.5000"},
        {"W2", "0.0001"},        {"t4", "-12.35"},         {"dP2", "0.013"},
        {"TStime_1_1", "02:05"}, {"TStime_2_6", "100:00"}, {"TstopV5", "00:59"},
    };
    for (const auto& [name, text] : cases) {
        ASSERT_NE(texts.Find(name), nullptr) << name;
        EXPECT_EQ(*texts.Find(name), text) << name;
    }
}

TEST(CurrentParamsTexts, TheVersion2ViewHasNoDifferenceBoxes) {
    const char* differences[] = {"dM1",  "dM2",  "dV1",  "dV2", "dGm1",
                                 "dGm2", "dGv1", "dGv2", "dP1", "dP2"};
    // The ten difference boxes listed above account for the whole gap: 56 - 46 = 10.
    EXPECT_EQ(views::CurrentParamsBoxes(EditionV3).size(), 56u);
    EXPECT_EQ(views::CurrentParamsBoxes(EditionV2).size(), 46u);
    for (const char* name : differences) {
        EXPECT_NE(views::FindCurrentBox(EditionV3, name), nullptr) << name;
        EXPECT_EQ(views::FindCurrentBox(EditionV2, name), nullptr) << name;
    }
    // dt1 and dt2 are measured, not differences of two records: both editions show them.
    EXPECT_NE(views::FindCurrentBox(EditionV2, "dt1"), nullptr);
}

TEST(CurrentParamsTexts, BoxesHaveDistinctNamesAndPlaces) {
    for (const Edition* edition : BothEditions) {
        std::set<std::string> names;
        std::set<std::pair<int, int>> places;
        for (const auto& box : views::CurrentParamsBoxes(*edition)) {
            EXPECT_TRUE(names.insert(box.Name).second) << box.Name;
            EXPECT_TRUE(places.insert({box.Column, box.Row}).second) << box.Name;
            EXPECT_LT(box.Column, 4);
            // Time counters read their Minutes pointer and the rest read Value; the check fails
            // when the pointer a box uses is null.
            EXPECT_NE(box.IsTimeCounter() ? box.Minutes == nullptr : box.Value == nullptr, true)
                << box.Name;
        }
    }
}

TEST(CurrentParamsTexts, CheckBoxCaptionsAreTheBitNameAFullStopAndTheText) {
    EXPECT_EQ(views::NsCheckBits(EditionV3), 14);
    EXPECT_EQ(views::NsCheckBits(EditionV2), 9);
    // The caption prefix is the bit number plus one as a hex digit, so bit 8 is "9." and bit 13 is
    // "E.". A bit without text, such as word 5 bit 8 in either edition, shows only its prefix.
    const struct {
        const Edition* Ed;
        int Word, Bit;
        const char* Caption;
    } cases[] = {
        {&EditionV3, 1, 0, "1.Неисправность ПТ1"}, {&EditionV3, 1, 8, "9.Отрицат.небал.ТС1"},
        {&EditionV3, 1, 13, "E.W1>Wmax1"},         {&EditionV3, 5, 8, "9."},
        {&EditionV3, 5, 12, "D.dP2<dP_min2"},      {&EditionV2, 1, 2, "3.dt1<dt1мин"},
        {&EditionV2, 3, 2, "3.dt2<dt2мин"},        {&EditionV2, 5, 8, "9."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(views::NsCheckCaption(*c.Ed, c.Word, c.Bit), c.Caption);
    }
    // Check box names use the word number and the bit number as given, not the shifted caption
    // digit.
    EXPECT_EQ(views::NsCheckName(5, 13), "NS_5_13");
}

TEST(CurrentParamsTexts, AWordChecksExactlyItsSetBits) {
    RX58CurrentParams record{};
    // 0x1801 is 0x1000 + 0x0800 + 0x0001, so bits 12, 11 and 0 of word 5 are set.
    record.NS5 = 0x1801;
    std::set<int> checked;
    for (int bit = 0; bit < 14; ++bit) {
        if (views::NsChecked(record, 5, bit)) {
            checked.insert(bit);
        }
        EXPECT_FALSE(views::NsChecked(record, 4, bit));
    }
    EXPECT_EQ(checked, (std::set<int>{0, 11, 12}));
    // Ns holds the words from index 0, so word 5 is Ns[4], stored as the raw value.
    EXPECT_EQ(views::MakeCurrentParamsTexts(EditionV3, record).Ns[4], 0x1801u);
}

} // namespace
