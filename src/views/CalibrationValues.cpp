/*
 * Converts calibration and converter-code records to and from the texts of their edits. It reaches
 * each calibration field through the member pointers in the CalibrationEdits table, and it applies
 * the transfer buttons to those texts, never to records.
 */
#include "views/CalibrationValues.h"

#include "views/NumberText.h"

namespace views {

// The texts are in AdcCodeNames order, t1..t4 then P1..P4, which is the order ApplyTransfer
// indexes by FirstCode.
AdcCodeTexts ShowAdcCodes(const RX58CurrentParams& r) {
    return {IntText(r.AdcCode_t1), IntText(r.AdcCode_t2), IntText(r.AdcCode_t3),
            IntText(r.AdcCode_t4), IntText(r.AdcCode_P1), IntText(r.AdcCode_P2),
            IntText(r.AdcCode_P3), IntText(r.AdcCode_P4)};
}

CalibrationTexts ShowCalibration(const RX58Calibration& record) {
    CalibrationTexts texts;
    for (int i = 0; i < CalibrationEditCount; ++i) {
        const CalibrationEditSpec& edit = CalibrationEdits[i];
        texts[static_cast<std::size_t>(i)] = edit.UnsignedField
                                                 ? IntText(record.*edit.UnsignedField)
                                                 : IntText(record.*edit.SignedField);
    }
    return texts;
}

// Each field keeps the low 16 bits of its integer. "70000" stores 4464, and "-1" stores 65535 in
// an unsigned field or -1 in a signed one; every field not named in CalibrationEdits keeps the
// value it had.
void ReadCalibration(const CalibrationTexts& texts, RX58Calibration& record) {
    for (int i = 0; i < CalibrationEditCount; ++i) {
        const CalibrationEditSpec& edit = CalibrationEdits[i];
        const std::string& text = texts[static_cast<std::size_t>(i)];
        // "%u" and "%d" give the same low 16 bits of a number.
        const auto low16 = static_cast<std::uint16_t>(ReadInteger(text));
        if (edit.UnsignedField)
            record.*edit.UnsignedField = low16;
        else
            record.*edit.SignedField = static_cast<std::int16_t>(low16);
    }
}

std::int32_t MeanTemperatureCode(const AdcCodeTexts& codes,
                                 const std::array<bool, TemperatureCodeCount>& checked) {
    // A 32-bit sum that wraps round on overflow (four codes read as "%u"
    // can pass 2^31), kept in unsigned arithmetic where wrapping is defined.
    std::uint32_t sum = 0;
    std::int32_t count = 0;
    for (int i = 0; i < TemperatureCodeCount; ++i) {
        if (!checked[static_cast<std::size_t>(i)])
            continue;
        sum += static_cast<std::uint32_t>(ReadInteger(codes[static_cast<std::size_t>(i)]));
        ++count;
    }
    // The wrapped sum is cast back to signed before dividing. Checked codes 100, 200 and 301 give
    // 601 / 3 = 200.
    return count > 0 ? static_cast<std::int32_t>(sum) / count : 0;
}

void ApplyTransfer(const TransferButton& button, const AdcCodeTexts& codes,
                   const std::array<bool, TemperatureCodeCount>& checked,
                   CalibrationTexts& calibration) {
    if (button.Mean) {
        calibration[button.Target] = IntText(MeanTemperatureCode(codes, checked));
        return;
    }
    // Code texts are copied as they stand, not parsed. Button_I_OFFSET copies codes 4..7 (P1..P4)
    // into the four I_OFFSET edits.
    for (int i = 0; i < button.Count; ++i)
        calibration[static_cast<std::size_t>(button.Target + i)] =
            codes[static_cast<std::size_t>(button.FirstCode + i)];
}

} // namespace views
