/*
 * Lays out and formats the current-parameters view from a device record. Two static tables of
 * boxes, one chosen by the edition's protocol version, each tie a record field to a column, a row
 * and a display format. CurrentBoxText reads a box's field through its member pointer and formats
 * it. MakeCurrentParamsTexts runs over the chosen table to build every box's text and copies the
 * five NS status words. The NS helpers name, caption and test single bits of those words, with
 * words counted from 1; for NsConditionText, NsWord and NsChecked an out-of-range word or bit
 * gives empty text, 0 or false.
 */
#include "views/CurrentParamsTexts.h"

#include "device/Sysutil.h"
#include "views/NumberText.h"

#include <fmt/format.h>

namespace views {

namespace {

// Rows follow the frame's groups: counters and flows in three groups per
// column (totals, masses, volumes), temperatures and pressures, then the
// time counters. The version-2 edition stands its time counters at the top
// of columns 3 and 4.
constexpr CurrentBox BoxesV3[] = {
    {"Q1", "Q1", CurrentBoxFormat::Counter, 0, 0, &RX58CurrentParams::Q1, nullptr},
    {"Q2", "Q2", CurrentBoxFormat::Counter, 0, 1, &RX58CurrentParams::Q2, nullptr},
    {"W1", "W1", CurrentBoxFormat::Flow, 1, 0, &RX58CurrentParams::W1, nullptr},
    {"W2", "W2", CurrentBoxFormat::Flow, 1, 1, &RX58CurrentParams::W2, nullptr},
    {"M1", "M1 (т)", CurrentBoxFormat::Counter, 0, 3, &RX58CurrentParams::M1, nullptr},
    {"M2", "M2 (т)", CurrentBoxFormat::Counter, 0, 4, &RX58CurrentParams::M2, nullptr},
    {"M3", "M3 (т)", CurrentBoxFormat::Counter, 0, 5, &RX58CurrentParams::M3, nullptr},
    {"M4", "M4 (т)", CurrentBoxFormat::Counter, 0, 6, &RX58CurrentParams::M4, nullptr},
    {"dM1", "dM1 (т)", CurrentBoxFormat::Counter, 0, 7, &RX58CurrentParams::dM1, nullptr},
    {"dM2", "dM2 (т)", CurrentBoxFormat::Counter, 0, 8, &RX58CurrentParams::dM2, nullptr},
    {"V1", "V1 (м³)", CurrentBoxFormat::Counter, 0, 10, &RX58CurrentParams::V1, nullptr},
    {"V2", "V2 (м³)", CurrentBoxFormat::Counter, 0, 11, &RX58CurrentParams::V2, nullptr},
    {"V3", "V3 (м³)", CurrentBoxFormat::Counter, 0, 12, &RX58CurrentParams::V3, nullptr},
    {"V4", "V4 (м³)", CurrentBoxFormat::Counter, 0, 13, &RX58CurrentParams::V4, nullptr},
    {"V5", "V5 (м³)", CurrentBoxFormat::Counter, 0, 14, &RX58CurrentParams::V5, nullptr},
    {"dV1", "dV1 (м³)", CurrentBoxFormat::Counter, 0, 15, &RX58CurrentParams::dV1, nullptr},
    {"dV2", "dV2 (м³)", CurrentBoxFormat::Counter, 0, 16, &RX58CurrentParams::dV2, nullptr},
    {"Gm1", "Gm1 (т/ч)", CurrentBoxFormat::Flow, 1, 3, &RX58CurrentParams::Gm1, nullptr},
    {"Gm2", "Gm2 (т/ч)", CurrentBoxFormat::Flow, 1, 4, &RX58CurrentParams::Gm2, nullptr},
    {"Gm3", "Gm3 (т/ч)", CurrentBoxFormat::Flow, 1, 5, &RX58CurrentParams::Gm3, nullptr},
    {"Gm4", "Gm4 (т/ч)", CurrentBoxFormat::Flow, 1, 6, &RX58CurrentParams::Gm4, nullptr},
    {"dGm1", "dGm1 (т/ч)", CurrentBoxFormat::Flow, 1, 7, &RX58CurrentParams::dGm1, nullptr},
    {"dGm2", "dGm2 (т/ч)", CurrentBoxFormat::Flow, 1, 8, &RX58CurrentParams::dGm2, nullptr},
    {"Gv1", "Gv1 (м³/ч)", CurrentBoxFormat::Flow, 1, 10, &RX58CurrentParams::Gv1, nullptr},
    {"Gv2", "Gv2 (м³/ч)", CurrentBoxFormat::Flow, 1, 11, &RX58CurrentParams::Gv2, nullptr},
    {"Gv3", "Gv3 (м³/ч)", CurrentBoxFormat::Flow, 1, 12, &RX58CurrentParams::Gv3, nullptr},
    {"Gv4", "Gv4 (м³/ч)", CurrentBoxFormat::Flow, 1, 13, &RX58CurrentParams::Gv4, nullptr},
    {"Gv5", "Gv5 (м³/ч)", CurrentBoxFormat::Flow, 1, 14, &RX58CurrentParams::Gv5, nullptr},
    {"dGv1", "dGv1 (м³/ч)", CurrentBoxFormat::Flow, 1, 15, &RX58CurrentParams::dGv1, nullptr},
    {"dGv2", "dGv2 (м³/ч)", CurrentBoxFormat::Flow, 1, 16, &RX58CurrentParams::dGv2, nullptr},
    {"t1", "t1 (°C)", CurrentBoxFormat::Temperature, 2, 0, &RX58CurrentParams::t1, nullptr},
    {"t2", "t2 (°C)", CurrentBoxFormat::Temperature, 2, 1, &RX58CurrentParams::t2, nullptr},
    {"t3", "t3 (°C)", CurrentBoxFormat::Temperature, 2, 2, &RX58CurrentParams::t3, nullptr},
    {"t4", "t4 (°C)", CurrentBoxFormat::Temperature, 2, 3, &RX58CurrentParams::t4, nullptr},
    {"dt1", "dt1 (°C)", CurrentBoxFormat::Temperature, 2, 5, &RX58CurrentParams::dt1, nullptr},
    {"dt2", "dt2 (°C)", CurrentBoxFormat::Temperature, 2, 6, &RX58CurrentParams::dt2, nullptr},
    {"P1", "P1 (кгс/см²)", CurrentBoxFormat::Pressure, 3, 0, &RX58CurrentParams::P1, nullptr},
    {"P2", "P2 (кгс/см²)", CurrentBoxFormat::Pressure, 3, 1, &RX58CurrentParams::P2, nullptr},
    {"P3", "P3 (кгс/см²)", CurrentBoxFormat::Pressure, 3, 2, &RX58CurrentParams::P3, nullptr},
    {"P4", "P4 (кгс/см²)", CurrentBoxFormat::Pressure, 3, 3, &RX58CurrentParams::P4, nullptr},
    {"dP1", "dP1 (кгс/см²)", CurrentBoxFormat::Pressure, 3, 5, &RX58CurrentParams::dP1, nullptr},
    {"dP2", "dP2 (кгс/см²)", CurrentBoxFormat::Pressure, 3, 6, &RX58CurrentParams::dP2, nullptr},
    {"TStime_1_1", "Tшт.TC1", CurrentBoxFormat::Minutes, 2, 8, nullptr,
     &RX58CurrentParams::TStime_1_1},
    {"TStime_1_2", "Тmin.ТС1", CurrentBoxFormat::Minutes, 2, 9, nullptr,
     &RX58CurrentParams::TStime_1_2},
    {"TStime_1_3", "Тmax.ТС1", CurrentBoxFormat::Minutes, 2, 10, nullptr,
     &RX58CurrentParams::TStime_1_3},
    {"TStime_1_4", "Тdt.ТС1", CurrentBoxFormat::Minutes, 2, 11, nullptr,
     &RX58CurrentParams::TStime_1_4},
    {"TStime_1_5", "Тэп.ТС1", CurrentBoxFormat::Minutes, 2, 12, nullptr,
     &RX58CurrentParams::TStime_1_5},
    {"TStime_1_6", "Тф.ТС1", CurrentBoxFormat::Minutes, 2, 13, nullptr,
     &RX58CurrentParams::TStime_1_6},
    {"TStime_2_1", "Tшт.TC2", CurrentBoxFormat::Minutes, 3, 8, nullptr,
     &RX58CurrentParams::TStime_2_1},
    {"TStime_2_2", "Тmin.ТС2", CurrentBoxFormat::Minutes, 3, 9, nullptr,
     &RX58CurrentParams::TStime_2_2},
    {"TStime_2_3", "Тmax.ТС2", CurrentBoxFormat::Minutes, 3, 10, nullptr,
     &RX58CurrentParams::TStime_2_3},
    {"TStime_2_4", "Тdt.ТС2", CurrentBoxFormat::Minutes, 3, 11, nullptr,
     &RX58CurrentParams::TStime_2_4},
    {"TStime_2_5", "Тэп.ТС2", CurrentBoxFormat::Minutes, 3, 12, nullptr,
     &RX58CurrentParams::TStime_2_5},
    {"TStime_2_6", "Тф.ТС2", CurrentBoxFormat::Minutes, 3, 13, nullptr,
     &RX58CurrentParams::TStime_2_6},
    {"TworkV5", "Tраб.V5", CurrentBoxFormat::Minutes, 3, 15, nullptr, &RX58CurrentParams::TworkV5},
    {"TstopV5", "Tост.V5", CurrentBoxFormat::Minutes, 3, 16, nullptr, &RX58CurrentParams::TstopV5},
};

// Laid out like BoxesV3: columns 0 to 3, rows counted from 0 with a skipped row between groups. It
// has no dM, dV, dGm, dGv or dP boxes, and its time counters take rows 0 to 5 of columns 2 and 3.
// Every box whose format is not Minutes sets the value pointer, and the Minutes boxes set only the
// minutes pointer, which is what CurrentBoxText dereferences for each format.
constexpr CurrentBox BoxesV2[] = {
    {"Q1", "Q1", CurrentBoxFormat::Counter, 0, 0, &RX58CurrentParams::Q1, nullptr},
    {"Q2", "Q2", CurrentBoxFormat::Counter, 0, 1, &RX58CurrentParams::Q2, nullptr},
    {"W1", "W1", CurrentBoxFormat::Flow, 1, 0, &RX58CurrentParams::W1, nullptr},
    {"W2", "W2", CurrentBoxFormat::Flow, 1, 1, &RX58CurrentParams::W2, nullptr},
    {"M1", "M1 (т)", CurrentBoxFormat::Counter, 0, 3, &RX58CurrentParams::M1, nullptr},
    {"M2", "M2 (т)", CurrentBoxFormat::Counter, 0, 4, &RX58CurrentParams::M2, nullptr},
    {"M3", "M3 (т)", CurrentBoxFormat::Counter, 0, 5, &RX58CurrentParams::M3, nullptr},
    {"M4", "M4 (т)", CurrentBoxFormat::Counter, 0, 6, &RX58CurrentParams::M4, nullptr},
    {"V1", "V1 (м³)", CurrentBoxFormat::Counter, 0, 8, &RX58CurrentParams::V1, nullptr},
    {"V2", "V2 (м³)", CurrentBoxFormat::Counter, 0, 9, &RX58CurrentParams::V2, nullptr},
    {"V3", "V3 (м³)", CurrentBoxFormat::Counter, 0, 10, &RX58CurrentParams::V3, nullptr},
    {"V4", "V4 (м³)", CurrentBoxFormat::Counter, 0, 11, &RX58CurrentParams::V4, nullptr},
    {"V5", "V5 (м³)", CurrentBoxFormat::Counter, 0, 12, &RX58CurrentParams::V5, nullptr},
    {"Gm1", "Gm1 (т/ч)", CurrentBoxFormat::Flow, 1, 3, &RX58CurrentParams::Gm1, nullptr},
    {"Gm2", "Gm2 (т/ч)", CurrentBoxFormat::Flow, 1, 4, &RX58CurrentParams::Gm2, nullptr},
    {"Gm3", "Gm3 (т/ч)", CurrentBoxFormat::Flow, 1, 5, &RX58CurrentParams::Gm3, nullptr},
    {"Gm4", "Gm4 (т/ч)", CurrentBoxFormat::Flow, 1, 6, &RX58CurrentParams::Gm4, nullptr},
    {"Gv1", "Gv1 (м³/ч)", CurrentBoxFormat::Flow, 1, 8, &RX58CurrentParams::Gv1, nullptr},
    {"Gv2", "Gv2 (м³/ч)", CurrentBoxFormat::Flow, 1, 9, &RX58CurrentParams::Gv2, nullptr},
    {"Gv3", "Gv3 (м³/ч)", CurrentBoxFormat::Flow, 1, 10, &RX58CurrentParams::Gv3, nullptr},
    {"Gv4", "Gv4 (м³/ч)", CurrentBoxFormat::Flow, 1, 11, &RX58CurrentParams::Gv4, nullptr},
    {"Gv5", "Gv5 (м³/ч)", CurrentBoxFormat::Flow, 1, 12, &RX58CurrentParams::Gv5, nullptr},
    {"t1", "t1 (°C)", CurrentBoxFormat::Temperature, 2, 7, &RX58CurrentParams::t1, nullptr},
    {"t2", "t2 (°C)", CurrentBoxFormat::Temperature, 2, 8, &RX58CurrentParams::t2, nullptr},
    {"t3", "t3 (°C)", CurrentBoxFormat::Temperature, 2, 9, &RX58CurrentParams::t3, nullptr},
    {"t4", "t4 (°C)", CurrentBoxFormat::Temperature, 2, 10, &RX58CurrentParams::t4, nullptr},
    {"dt1", "dt1 (°C)", CurrentBoxFormat::Temperature, 2, 12, &RX58CurrentParams::dt1, nullptr},
    {"dt2", "dt2 (°C)", CurrentBoxFormat::Temperature, 2, 13, &RX58CurrentParams::dt2, nullptr},
    {"P1", "P1 (кгс/см²)", CurrentBoxFormat::Pressure, 3, 7, &RX58CurrentParams::P1, nullptr},
    {"P2", "P2 (кгс/см²)", CurrentBoxFormat::Pressure, 3, 8, &RX58CurrentParams::P2, nullptr},
    {"P3", "P3 (кгс/см²)", CurrentBoxFormat::Pressure, 3, 9, &RX58CurrentParams::P3, nullptr},
    {"P4", "P4 (кгс/см²)", CurrentBoxFormat::Pressure, 3, 10, &RX58CurrentParams::P4, nullptr},
    {"TStime_1_1", "Tшт.TC1", CurrentBoxFormat::Minutes, 2, 0, nullptr,
     &RX58CurrentParams::TStime_1_1},
    {"TStime_1_2", "Тmin.ТС1", CurrentBoxFormat::Minutes, 2, 1, nullptr,
     &RX58CurrentParams::TStime_1_2},
    {"TStime_1_3", "Тmax.ТС1", CurrentBoxFormat::Minutes, 2, 2, nullptr,
     &RX58CurrentParams::TStime_1_3},
    {"TStime_1_4", "Тdt.ТС1", CurrentBoxFormat::Minutes, 2, 3, nullptr,
     &RX58CurrentParams::TStime_1_4},
    {"TStime_1_5", "Тэп.ТС1", CurrentBoxFormat::Minutes, 2, 4, nullptr,
     &RX58CurrentParams::TStime_1_5},
    {"TStime_1_6", "Тф.ТС1", CurrentBoxFormat::Minutes, 2, 5, nullptr,
     &RX58CurrentParams::TStime_1_6},
    {"TStime_2_1", "Tшт.TC2", CurrentBoxFormat::Minutes, 3, 0, nullptr,
     &RX58CurrentParams::TStime_2_1},
    {"TStime_2_2", "Тmin.ТС2", CurrentBoxFormat::Minutes, 3, 1, nullptr,
     &RX58CurrentParams::TStime_2_2},
    {"TStime_2_3", "Тmax.ТС2", CurrentBoxFormat::Minutes, 3, 2, nullptr,
     &RX58CurrentParams::TStime_2_3},
    {"TStime_2_4", "Тdt.ТС2", CurrentBoxFormat::Minutes, 3, 3, nullptr,
     &RX58CurrentParams::TStime_2_4},
    {"TStime_2_5", "Тэп.ТС2", CurrentBoxFormat::Minutes, 3, 4, nullptr,
     &RX58CurrentParams::TStime_2_5},
    {"TStime_2_6", "Тф.ТС2", CurrentBoxFormat::Minutes, 3, 5, nullptr,
     &RX58CurrentParams::TStime_2_6},
    {"TworkV5", "Tраб.V5", CurrentBoxFormat::Minutes, 3, 12, nullptr, &RX58CurrentParams::TworkV5},
    {"TstopV5", "Tост.V5", CurrentBoxFormat::Minutes, 3, 13, nullptr, &RX58CurrentParams::TstopV5},
};

} // namespace

// Protocol version 2 gets BoxesV2, and every other version gets BoxesV3. The span views a static
// table, so it and any pointer into it stay valid for the whole run.
std::span<const CurrentBox> CurrentParamsBoxes(const Edition& edition) {
    if (edition.ProtocolVersion == 2) {
        return BoxesV2;
    }
    return BoxesV3;
}

// A linear search by box name; the first match wins, and nullptr means the chosen edition's table
// has no such box, as with "dM1" under version 2.
const CurrentBox* FindCurrentBox(const Edition& edition, std::string_view name) {
    for (const CurrentBox& box : CurrentParamsBoxes(edition)) {
        if (name == box.Name) {
            return &box;
        }
    }
    return nullptr;
}

// The format decides which member pointer is read. Minutes boxes go through FormatHoursMinutes,
// and every other format reads the value pointer. A Format outside the enum gives an empty text.
std::string CurrentBoxText(const CurrentBox& box, const RX58CurrentParams& record) {
    switch (box.Format) {
    case CurrentBoxFormat::Counter:
        return Counter13_5Text(record.*box.Value);
    case CurrentBoxFormat::Flow:
        return Fixed4Text(record.*box.Value);
    case CurrentBoxFormat::Temperature:
        return Fixed2Text(record.*box.Value);
    case CurrentBoxFormat::Pressure:
        return Fixed3Text(record.*box.Value);
    case CurrentBoxFormat::Minutes:
        return device::FormatHoursMinutes(record.*box.Minutes);
    }
    return {};
}

// The number of NS bits the edition describes per word; NsConditionText accepts only bits below
// it.
int NsCheckBits(const Edition& edition) {
    return edition.Enums->NsBits;
}

// The check's name from its word and bit: word 2, bit 7 gives "NS_2_7".
std::string NsCheckName(int word, int bit) {
    return fmt::format("NS_{}_{}", word, bit);
}

// Words are counted from 1, so word 1 reads row 0 of NsTexts. A word outside 1..NsGroups or a bit
// outside 0..NsBits-1 gives an empty text rather than an out-of-range read.
std::string NsConditionText(const Edition& edition, int word, int bit) {
    if (word < 1 || word > NsGroups || bit < 0 || bit >= NsCheckBits(edition)) {
        return {};
    }
    return edition.Enums->NsTexts[word - 1][bit];
}

// BitName of the bit, a dot, then the condition text. For a word or bit out of range the caption
// ends with the dot alone.
std::string NsCheckCaption(const Edition& edition, int word, int bit) {
    return fmt::format("{}.{}", device::BitName(bit), NsConditionText(edition, word, bit));
}

// Word 1 is NS1 and word 5 is NS5; any other word number gives 0, so it reads as no bits set.
std::uint32_t NsWord(const RX58CurrentParams& record, int word) {
    const std::uint32_t words[NsGroups] = {record.NS1, record.NS2, record.NS3, record.NS4,
                                           record.NS5};
    return word >= 1 && word <= NsGroups ? words[word - 1] : 0;
}

bool NsChecked(const RX58CurrentParams& record, int word, int bit) {
    // The 0..31 test keeps the shift within a 32-bit word, where a larger shift would be
    // undefined. It does not check the bit against the edition's NsBits.
    return bit >= 0 && bit < 32 && ((NsWord(record, word) >> bit) & 1u) != 0;
}

// Matches on the table box's name. The returned pointer is into this object's Boxes, so it is
// valid only while Boxes is not changed or reallocated; nullptr means no box of that name.
const std::string* CurrentParamsTexts::Find(std::string_view name) const {
    for (const Box& box : Boxes) {
        if (name == box.Control->Name) {
            return &box.Text;
        }
    }
    return nullptr;
}

// One entry per box in table order, each pointing into the static table. The NS words are kept
// raw, so NsChecked-style tests can be made on them later without the record.
CurrentParamsTexts MakeCurrentParamsTexts(const Edition& edition, const RX58CurrentParams& record) {
    CurrentParamsTexts texts;
    for (const CurrentBox& box : CurrentParamsBoxes(edition)) {
        texts.Boxes.push_back({&box, CurrentBoxText(box, record)});
    }
    for (int word = 1; word <= NsGroups; ++word) {
        texts.Ns[word - 1] = NsWord(record, word);
    }
    return texts;
}

} // namespace views
