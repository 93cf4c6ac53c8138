#pragma once

#include "editions/Rx58Records.h"

#include <array>
#include <cstdint>
#include <string>

// What the calibration view shows and how its edits read back: the eight
// converter codes of the current record (left), the ten calibration values
// the user may change (right), and the buttons between them that take
// measured codes over. R160 and R500 have no edit and are never touched.

namespace views {

// The measured-code edits, in their order: t1..t4 are shown unsigned,
// P1..P4 signed.
inline constexpr int AdcCodeCount = 8;
inline constexpr int TemperatureCodeCount = 4;
inline constexpr const char* AdcCodeNames[AdcCodeCount] = {"AdcCode_t1", "AdcCode_t2", "AdcCode_t3",
                                                           "AdcCode_t4", "AdcCode_P1", "AdcCode_P2",
                                                           "AdcCode_P3", "AdcCode_P4"};
using AdcCodeTexts = std::array<std::string, AdcCodeCount>;

AdcCodeTexts ShowAdcCodes(const RX58CurrentParams& record);

// The calibration edits, in their order; each edit bears the name of its field.
enum CalibrationEdit : int {
    ceR100,
    ceR700,
    ceI20_1,
    ceI20_2,
    ceI20_3,
    ceI20_4,
    ceI_OFFSET_1,
    ceI_OFFSET_2,
    ceI_OFFSET_3,
    ceI_OFFSET_4,
    CalibrationEditCount
};

struct CalibrationEditSpec {
    const char* Name;
    // Exactly one of the two is set: the field shown unsigned or signed.
    std::uint16_t RX58Calibration::*UnsignedField;
    std::int16_t RX58Calibration::*SignedField;
};

inline constexpr CalibrationEditSpec CalibrationEdits[CalibrationEditCount] = {
    {"R100", &RX58Calibration::R100, nullptr},
    {"R700", &RX58Calibration::R700, nullptr},
    {"I20_1", &RX58Calibration::I20_1, nullptr},
    {"I20_2", &RX58Calibration::I20_2, nullptr},
    {"I20_3", &RX58Calibration::I20_3, nullptr},
    {"I20_4", &RX58Calibration::I20_4, nullptr},
    {"I_OFFSET_1", nullptr, &RX58Calibration::I_OFFSET_1},
    {"I_OFFSET_2", nullptr, &RX58Calibration::I_OFFSET_2},
    {"I_OFFSET_3", nullptr, &RX58Calibration::I_OFFSET_3},
    {"I_OFFSET_4", nullptr, &RX58Calibration::I_OFFSET_4},
};
using CalibrationTexts = std::array<std::string, CalibrationEditCount>;

CalibrationTexts ShowCalibration(const RX58Calibration& record);
// Writes the ten fields from the texts (the leading integer of each, kept
// to its low 16 bits, never range-checked); R160 and R500 stay as `record`
// holds them.
void ReadCalibration(const CalibrationTexts& texts, RX58Calibration& record);

// The buttons that take measured codes over into calibration edits.
struct TransferButton {
    const char* Name;
    const char* Caption;
    bool Mean;     // the mean of the checked temperature codes into Target
    int FirstCode; // otherwise: codes [FirstCode, FirstCode + Count) copied unchanged
    int Count;     //   into the edits [Target, Target + Count)
    CalibrationEdit Target;
};

inline constexpr int TransferButtonCount = 7;
inline constexpr TransferButton TransferButtons[TransferButtonCount] = {
    {"ButtonR100", "R100", true, 0, 0, ceR100},
    {"ButtonR700", "R700", true, 0, 0, ceR700},
    {"Button_I20_1", "I20_1", false, 4, 1, ceI20_1},
    {"Button_I20_2", "I20_2", false, 5, 1, ceI20_2},
    {"Button_I20_3", "I20_3", false, 6, 1, ceI20_3},
    {"Button_I20_4", "I20_4", false, 7, 1, ceI20_4},
    // Captioned for the first offset, it takes all four pressure codes.
    {"Button_I_OFFSET", "I_OFFSET_1", false, 4, 4, ceI_OFFSET_1},
};

// The mean code of the checked temperature inputs: each checked code edit
// read as an integer (an empty one counts as 0 and still counts), summed in
// 32-bit signed arithmetic and divided toward zero; 0 when none is checked.
std::int32_t MeanTemperatureCode(const AdcCodeTexts& codes,
                                 const std::array<bool, TemperatureCodeCount>& checked);

// What pressing `button` does to the calibration texts, from the code
// texts as they stand (typed codes are taken as typed).
void ApplyTransfer(const TransferButton& button, const AdcCodeTexts& codes,
                   const std::array<bool, TemperatureCodeCount>& checked,
                   CalibrationTexts& calibration);

} // namespace views
