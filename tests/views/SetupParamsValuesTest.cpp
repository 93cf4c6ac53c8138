/*
 * Checks the setup-parameters view for both editions. ShowSetupParamsValues turns a setup record
 * into per-control texts, list indexes and spin numbers, and ReadSetupParamsValues turns those
 * values back into a record. The tests cover the round trip through the register image, the texts
 * and list items shown, and how typed text is read. They also cover the ranges of spin boxes and
 * each edition's controls, pages, captions and places. BusyRecord and SetupImage supply a filled
 * record and its encoded registers.
 */
#include "views/SetupParamsValues.h"

#include "device/Rx58datatypes.h"
#include "device/Sysutil.h"
#include "support/SetupRecordSamples.h"

#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <tuple>
#include <vector>

namespace {

// Per-edition tests loop over this pair, so each rule holds for version 3 and version 2.
const Edition* const BothEditions[] = {&EditionV3, &EditionV2};

// What a technician relies on: reading a device and writing its setup back
// through the view, without touching anything, sends the same registers.
TEST(SetupParamsValues, ShowingAndReadingBackWritesTheSameRegisters) {
    for (const Edition* edition : BothEditions) {
        RX58SetupParams record = test_support::BusyRecord();
        // Start from what the device would hold: decode the encoded record.
        RX58SetupParams fromDevice{};
        // Encoding and then decoding leaves fromDevice holding what a device of that edition would
        // report.
        DecodeSetupParams(*edition, test_support::SetupImage(*edition, record).data(), fromDevice);
        // Setting the flag shows that a read-back never carries a pending archive reset from the
        // device into the record being written.
        fromDevice.ArchiveResetPending = true;
        const RX58SetupParams back =
            views::ReadSetupParamsValues(views::ShowSetupParamsValues(*edition, fromDevice));
        EXPECT_FALSE(back.ArchiveResetPending);
        // The flag is cleared again so the two images differ only if a shown value did not read
        // back to the same register.
        fromDevice.ArchiveResetPending = false;
        // Comparing encoded images rather than records checks exactly the registers a write would
        // send.
        EXPECT_EQ(test_support::SetupImage(*edition, back),
                  test_support::SetupImage(*edition, fromDevice))
            << "edition " << edition->Name;
    }
}

TEST(SetupParamsValues, ShowTexts) {
    const views::SetupParamsValues shown =
        views::ShowSetupParamsValues(EditionV3, test_support::BusyRecord());
    // Floats use FloatText, so ImpulseWeight3 shows seven digits where six would change the float.
    // Dates are day/month/year and the season start is day / month. List fields show their item
    // text, and a reaction list joins its parts with " | ".
    const std::pair<const char*, const char*> cases[] = {
        {"SerialNum", "00042"},
        {"NetAddress", "247"},
        {"Kprev", "1.234"}, // three decimals: the register holds thousandths
        {"Delta_t2_Low", "-0.25"},
        {"tColdWaterWinter", "5.05"},
        {"PColdWater", "0.015"},
        {"ImpulseWeight1", "0.25"},
        {"ImpulseWeight2", "10"},
        {"ImpulseWeight3", "0.1234567"},
        {"Gots1", "0.01"},
        {"Gmin2", "1.0000001"},
        {"Gmax5", "16777216"},
        {"Gmax4", "0"},
        {"CurrentTime", "23:59:58"},
        {"CurrentDate", "29/02/2024"},
        {"SummerStart", "15 / 04"},
        {"RtcCorrection", "-5"},
        {"MeasurePeriod", "ЗИМНИЙ"},
        {"ThermoSheme1", "ИСТ_2"},
        {"ChanelV5Enable", "ВКЛ"},
        {"ChanelReaction_G_MIN", "Останов ТС"},
        {"ChanelReaction_DISBALANSE_1", "Мобр=Мпод=0.5(Мобр+Мпод) | Останов ТС"},
    };
    for (const auto& [name, text] : cases) {
        EXPECT_EQ(shown.ShownText(name), text) << name;
    }
}

TEST(SetupParamsValues, CodesWithoutAnItemSelectNothingAndReadBackAsZero) {
    RX58SetupParams record = test_support::BusyRecord();
    // 261 is past every ThermoSheme item, so it selects nothing.
    record.ThermoSheme2 = 261;
    record.ThermoSheme1 = 9; // an item in version 3, none in version 2
    record.MeasurePeriod = 0;
    const auto v3 = views::ShowSetupParamsValues(EditionV3, record);
    const auto v2 = views::ShowSetupParamsValues(EditionV2, record);
    // An Index of -1 means no item is selected: it shows an empty text and reads back as code 0,
    // not the original 261.
    EXPECT_EQ(v3.Find("ThermoSheme2")->Index, -1);
    EXPECT_EQ(v3.ShownText("ThermoSheme2"), "");
    EXPECT_EQ(views::ReadSetupParamsValues(v3).ThermoSheme2, 0);
    EXPECT_EQ(v3.Find("ThermoSheme1")->Index, 9);
    EXPECT_EQ(v2.Find("ThermoSheme1")->Index, -1);
    EXPECT_EQ(views::ReadSetupParamsValues(v2).ThermoSheme1, 0);
    // Code 0 has an item, so it shows text rather than an empty box.
    EXPECT_EQ(v3.ShownText("MeasurePeriod"), "ЛЕТНИЙ");
}

TEST(SetupParamsValues, TypedTextsReadBackByTheNumberRules) {
    const struct {
        const char* Control;
        double RX58SetupParams::*Field;
        const char* Text;
        double Value;
    } cases[] = {
        {"Gmin1", &RX58SetupParams::Gmin1, "1,5", 1.5},
        {"Gmin1", &RX58SetupParams::Gmin1, "abc", 0},
        {"Gmin1", &RX58SetupParams::Gmin1, "", 0},
        {"Kprev", &RX58SetupParams::Kprev, "2,3456", 2.3456},
        {"ImpulseWeight4", &RX58SetupParams::ImpulseWeight4, "0,25", 0.25},
        {"tmin1", &RX58SetupParams::tmin1, "-5", -5},
        {"Pmax2", &RX58SetupParams::Pmax2, "1e1", 10},
    };
    for (const auto& c : cases) {
        // Each case starts from fresh initial values, so an earlier edit cannot leak into the next
        // case.
        views::SetupParamsValues values = views::InitialSetupParamsValues(EditionV3);
        values.Find(c.Control)->Text = c.Text;
        // The member pointer picks the field the case edits; "1e1" reads as 10, and "abc" or an
        // empty box reads as 0.
        EXPECT_DOUBLE_EQ(views::ReadSetupParamsValues(values).*c.Field, c.Value)
            << c.Control << " \"" << c.Text << '"';
    }
}

TEST(SetupParamsValues, IntegerEditsKeepTheirFieldsBits) {
    const struct {
        const char* Serial;
        const char* Address;
        std::uint16_t SerialNum;
        std::uint8_t NetAddress;
    } cases[] = {
        {"", "", 0, 0},          {"00042", "1", 42, 1}, {"70000", "300", 4464, 44},
        {"12ab", "-1", 12, 255}, {"abc", "x7", 0, 0},
    };
    for (const auto& c : cases) {
        // The leading integer is read and only the field's bits are kept. So "70000" gives 4464 in
        // 16 bits, while "300" gives 44 and "-1" gives 255 in 8 bits. "x7" starts with a letter
        // and reads as 0.
        views::SetupParamsValues values = views::InitialSetupParamsValues(EditionV2);
        values.Find("SerialNum")->Text = c.Serial;
        values.Find("NetAddress")->Text = c.Address;
        const RX58SetupParams record = views::ReadSetupParamsValues(values);
        EXPECT_EQ(record.SerialNum, c.SerialNum) << c.Serial;
        EXPECT_EQ(record.NetAddress, c.NetAddress) << c.Address;
    }
}

TEST(SetupParamsValues, SpinBoxesKeepTheirRanges) {
    RX58SetupParams record{};
    record.RtcCorrection = 100;
    record.MounthDayCreate = 0;
    const auto shown = views::ShowSetupParamsValues(EditionV3, record);
    // Shown numbers are kept inside the spin box range: RtcCorrection 100 shows as 30, and
    // MounthDayCreate 0 shows as 1.
    EXPECT_EQ(shown.Find("RtcCorrection")->Number, 30);
    EXPECT_EQ(shown.Find("MounthDayCreate")->Number, 1);
    const auto initial = views::InitialSetupParamsValues(EditionV3);
    // Without a record, RtcCorrection starts at 0 and MounthDayCreate at 1, the lowest value the
    // clamping above allows.
    EXPECT_EQ(initial.Find("RtcCorrection")->Number, 0);
    EXPECT_EQ(initial.Find("MounthDayCreate")->Number, 1);
}

TEST(SetupParamsValues, EachEditionHasItsControls) {
    EXPECT_EQ(views::SetupParamsControls(EditionV3).size(), 90u);
    EXPECT_EQ(views::SetupParamsControls(EditionV2).size(), 64u);
    EXPECT_EQ(views::SetupParamsPages(EditionV3).size(), 4u);
    EXPECT_TRUE(views::SetupParamsPages(EditionV2).empty());
    for (const char* name :
         {"tmin1", "tmax4", "Pmin1", "Pmax4", "Delta_P1_Low", "Delta_P2_Low", "W1min", "W2max",
          "ChanelReaction_tminMaxReactionArray", "ChanelReaction_WminMaxReactionArray"}) {
        // FindSetupControl gives an index into SetupParamsControls, or -1 when the edition has no
        // control of that name. The limit and reaction controls listed exist only in version 3.
        EXPECT_GE(views::FindSetupControl(EditionV3, name), 0) << name;
        EXPECT_EQ(views::FindSetupControl(EditionV2, name), -1) << name;
    }
    const auto caption = [](const Edition& e, const char* name) {
        // The lambda indexes with the found position, so it is called only for names the edition
        // has.
        return std::string(views::SetupParamsControls(e)[views::FindSetupControl(e, name)].Caption);
    };
    EXPECT_EQ(caption(EditionV3, "Delta_t1_Low"), "dt_min1 (°C)");
    EXPECT_EQ(caption(EditionV2, "Delta_t1_Low"), "dt1мин (°C)");
    EXPECT_EQ(caption(EditionV2, "ChanelReaction_DT"), "Реакция dt<dt_мин");
    EXPECT_EQ(caption(EditionV2, "P_contract3"), "Pдог3");
    EXPECT_EQ(caption(EditionV3, "P_contract3"), "Pдог3 (кгс/см2)");
}

TEST(SetupParamsValues, ListsHaveTheirItemsAndControlsTheirOwnPlaces) {
    for (const Edition* edition : BothEditions) {
        std::set<std::tuple<int, int, int>> places;
        std::set<std::string> names;
        for (const auto& control : views::SetupParamsControls(*edition)) {
            EXPECT_TRUE(names.insert(control.Name).second) << control.Name;
            EXPECT_TRUE(places.insert({control.Page, control.Column, control.Row}).second)
                << control.Name;
            // Page is compared with <= against the page count, which allows page 0 even for
            // version 2, where there are no pages.
            EXPECT_LE(control.Page, views::SetupParamsPages(*edition).size()) << control.Name;
            const bool isList = control.Kind == views::SetupControlKind::List ||
                                control.Kind == views::SetupControlKind::EditableList;
            // List and editable-list controls are exactly the ones with items; every other kind
            // has none.
            EXPECT_EQ(isList, !views::SetupControlItems(*edition, control).empty()) << control.Name;
            // No drop-down opens with more than 40 rows.
            EXPECT_LE(views::SetupDropDownRows(*edition, control), 40);
        }
    }
    const auto& scheme1 =
        views::SetupParamsControls(EditionV2)[views::FindSetupControl(EditionV2, "ThermoSheme1")];
    // Nine items cover codes 0 to 8, which is why code 9 selected nothing in version 2 above.
    EXPECT_EQ(views::SetupControlItems(EditionV2, scheme1).size(), 9u);
    const auto& weight =
        views::SetupParamsControls(EditionV3)[views::FindSetupControl(EditionV3, "ImpulseWeight5")];
    // ImpulseWeight5's list opens 15 rows tall in version 3.
    EXPECT_EQ(views::SetupDropDownRows(EditionV3, weight), 15);
}

} // namespace
