/*
 * Holds the label, control name and kind of every row on the two parameter sheets and of the
 * calibration rows, and picks the list that suits an edition's protocol version. For version 2,
 * sheet 1's list drops the difference rows. Sheet 2's list is joined from shared groups in an
 * order that differs between the versions. Each list is built once, on first call, into a static
 * vector, so the returned spans stay valid for the rest of the program. ConditionList turns an
 * abnormal-situation bit mask into cell text.
 */
#include "export/ParameterRows.h"

#include "device/Sysutil.h"

#include <vector>

namespace report {
namespace {

using K = ValueKind;

// Sheet 1; the rows whose control is a difference box exist only in the
// version-3 edition (dt1 and dt2 stand in both).
struct CurrentRow {
    ParameterRow Row;
    // True rows are left out when the edition uses protocol version 2.
    bool Version3Only;
};

// The table has 61 rows, 10 of them version-3 only, so version 2 gets 51; both lists keep this
// order. The five condition rows have no control name and carry the numbers 1 to 5.
constexpr CurrentRow CurrentRows[] = {
    {{"Q1", "Q1", K::Number}, false},
    {{"W1", "W1", K::Number}, false},
    {{"Q2", "Q2", K::Number}, false},
    {{"W2", "W2", K::Number}, false},
    {{"M1 (т)", "M1", K::Number}, false},
    {{"M2 (т)", "M2", K::Number}, false},
    {{"M3 (т)", "M3", K::Number}, false},
    {{"M4 (т)", "M4", K::Number}, false},
    {{"dM1 (т)", "dM1", K::Number}, true},
    {{"dM2 (т)", "dM2", K::Number}, true},
    {{"Gm1 (т/ч)", "Gm1", K::Number}, false},
    {{"Gm2 (т/ч)", "Gm2", K::Number}, false},
    {{"Gm3 (т/ч)", "Gm3", K::Number}, false},
    {{"Gm4 (т/ч)", "Gm4", K::Number}, false},
    {{"dGm1 (т/ч)", "dGm1", K::Number}, true},
    {{"dGm2 (т/ч)", "dGm2", K::Number}, true},
    {{"V1 (м3)", "V1", K::Number}, false},
    {{"V2 (м3)", "V2", K::Number}, false},
    {{"V3 (м3)", "V3", K::Number}, false},
    {{"V4 (м3)", "V4", K::Number}, false},
    {{"V5 (м3)", "V5", K::Number}, false},
    {{"dV1 (м3)", "dV1", K::Number}, true},
    {{"dV2 (м3)", "dV2", K::Number}, true},
    {{"Gv1 (м3/ч)", "Gv1", K::Number}, false},
    {{"Gv2 (м3/ч)", "Gv2", K::Number}, false},
    {{"Gv3 (м3/ч)", "Gv3", K::Number}, false},
    {{"Gv4 (м3/ч)", "Gv4", K::Number}, false},
    {{"Gv5 (м3/ч)", "Gv5", K::Number}, false},
    {{"dGv1 (м3/ч)", "dGv1", K::Number}, true},
    {{"dGv2 (м3/ч)", "dGv2", K::Number}, true},
    {{"t1 (°C)", "t1", K::Number}, false},
    {{"t2 (°C)", "t2", K::Number}, false},
    {{"t3 (°C)", "t3", K::Number}, false},
    {{"t4 (°C)", "t4", K::Number}, false},
    {{"dt1 (°C)", "dt1", K::Number}, false},
    {{"dt2 (°C)", "dt2", K::Number}, false},
    {{"P1 (кгс/см2)", "P1", K::Number}, false},
    {{"P2 (кгс/см2)", "P2", K::Number}, false},
    {{"P3 (кгс/см2)", "P3", K::Number}, false},
    {{"P4 (кгс/см2)", "P4", K::Number}, false},
    {{"dP1 (кгс/см2)", "dP1", K::Number}, true},
    {{"dP2 (кгс/см2)", "dP2", K::Number}, true},
    // Written with the Latin letters T and C.
    {{"Tшт.TC1", "TStime_1_1", K::Text}, false},
    {{"Tmin.TC1", "TStime_1_2", K::Text}, false},
    {{"Tmax.TC1", "TStime_1_3", K::Text}, false},
    {{"Tdt.TC1", "TStime_1_4", K::Text}, false},
    {{"Tэп.TC1", "TStime_1_5", K::Text}, false},
    {{"Tф.TC1", "TStime_1_6", K::Text}, false},
    {{"Tшт.TC2", "TStime_2_1", K::Text}, false},
    {{"Tmin.TC2", "TStime_2_2", K::Text}, false},
    {{"Tmax.TC2", "TStime_2_3", K::Text}, false},
    {{"Tdt.TC2", "TStime_2_4", K::Text}, false},
    {{"Tэп.TC2", "TStime_2_5", K::Text}, false},
    {{"Tф.TC2", "TStime_2_6", K::Text}, false},
    {{"Tраб.V5", "TworkV5", K::Text}, false},
    {{"Tост.V5", "TstopV5", K::Text}, false},
    {{"НС1", "", K::Conditions, 1}, false},
    {{"НС2", "", K::Conditions, 2}, false},
    {{"НС3", "", K::Conditions, 3}, false},
    {{"НС4", "", K::Conditions, 4}, false},
    {{"НС5", "", K::Conditions, 5}, false},
};

// Sheet 2 is made of these groups, in each edition's order.
constexpr ParameterRow SetupIdentity[] = {
    {"Серийный номер", "SerialNum", K::Number},
    {"Сетевой адрес", "NetAddress", K::Number},
    {"Время", "CurrentTime", K::Text},
    {"Дата", "CurrentDate", K::Text},
    {"Корректировка (с/сут)", "RtcCorrection", K::Integer},
    {"Отчетный день месяца", "MounthDayCreate", K::Integer},
    {"Период теплопотребления", "MeasurePeriod", K::Text},
    // Day and month, as the view shows them.
    {"Начало летнего периода", "SummerStart", K::Text},
    {"Начало зимнего периода", "WinterStart", K::Text},
    {"Схема ТС1", "ThermoSheme1", K::Text},
    {"Схема ТС2", "ThermoSheme2", K::Text},
    {"Канал V5", "ChanelV5Enable", K::Text},
    {"Ед.измерения тепл.энергии", "UnitOfMeasure", K::Text},
};

// Version 2 lists the first four of these controls under other labels (SetupLimitsV2). It places
// Kprev and PColdWater as single-row groups elsewhere in its order.
constexpr ParameterRow SetupLimitsV3[] = {
    {"dt_min1 (°C)", "Delta_t1_Low", K::Number},
    {"dt_min2 (°C)", "Delta_t2_Low", K::Number},
    {"tхв дог. летн. °C)", "tColdWaterSummer", K::Number},
    {"tхв дог. зимн. °C)", "tColdWaterWinter", K::Number},
    {"Pхв дог. (кгс/см2)", "PColdWater", K::Number},
    {"dP_min1 (кгс/см2)", "Delta_P1_Low", K::Number},
    {"dP_min2 (кгс/см2)", "Delta_P2_Low", K::Number},
    {"Уставка небаланса расхода (%)", "Kprev", K::Number},
    {"W1min", "W1min", K::Number},
    {"W1max", "W1max", K::Number},
    {"W2min", "W2min", K::Number},
    {"W2max", "W2max", K::Number},
};

// 20 rows, five per group, used by both versions.
constexpr ParameterRow SetupFlows[] = {
    {"Вес имп.V1 (л/имп)", "ImpulseWeight1", K::Number},
    {"Вес имп.V2 (л/имп)", "ImpulseWeight2", K::Number},
    {"Вес имп.V3 (л/имп)", "ImpulseWeight3", K::Number},
    {"Вес имп.V4 (л/имп)", "ImpulseWeight4", K::Number},
    {"Вес имп.V5 (л/имп)", "ImpulseWeight5", K::Number},
    {"Gотс1 (м3/ч)", "Gots1", K::Number},
    {"Gотс2 (м3/ч)", "Gots2", K::Number},
    {"Gотс3 (м3/ч)", "Gots3", K::Number},
    {"Gотс4 (м3/ч)", "Gots4", K::Number},
    {"Gотс5 (м3/ч)", "Gots5", K::Number},
    {"Gmin1 (м3/ч)", "Gmin1", K::Number},
    {"Gmin2 (м3/ч)", "Gmin2", K::Number},
    {"Gmin3 (м3/ч)", "Gmin3", K::Number},
    {"Gmin4 (м3/ч)", "Gmin4", K::Number},
    {"Gmin5 (м3/ч)", "Gmin5", K::Number},
    {"Gmax1 (м3/ч)", "Gmax1", K::Number},
    {"Gmax2 (м3/ч)", "Gmax2", K::Number},
    {"Gmax3 (м3/ч)", "Gmax3", K::Number},
    {"Gmax4 (м3/ч)", "Gmax4", K::Number},
    {"Gmax5 (м3/ч)", "Gmax5", K::Number},
};

// Both versions use this group, at different places in their orders.
constexpr ParameterRow SetupSensorTypes[] = {
    {"НСХ ТСП t1", "thermoSensorType1", K::Text},
    {"НСХ ТСП t2", "thermoSensorType2", K::Text},
    {"НСХ ТСП t3", "thermoSensorType3", K::Text},
    {"НСХ ТСП t4", "thermoSensorType4", K::Text},
};

// Only the version-3 list includes this group, together with the pressure limits and limit
// reactions.
constexpr ParameterRow SetupTemperatureLimits[] = {
    {"t1_min (°C)", "tmin1", K::Number}, {"t2_min (°C)", "tmin2", K::Number},
    {"t3_min (°C)", "tmin3", K::Number}, {"t4_min (°C)", "tmin4", K::Number},
    {"t1_max (°C)", "tmax1", K::Number}, {"t2_max (°C)", "tmax2", K::Number},
    {"t3_max (°C)", "tmax3", K::Number}, {"t4_max (°C)", "tmax4", K::Number},
};

constexpr ParameterRow SetupPressureSensors[] = {
    {"Датчик P1", "PressureSensorType1", K::Text}, {"Датчик P2", "PressureSensorType2", K::Text},
    {"Датчик P3", "PressureSensorType3", K::Text}, {"Датчик P4", "PressureSensorType4", K::Text},
    {"Ток P1", "PressureSensorCurrent1", K::Text}, {"Ток P2", "PressureSensorCurrent2", K::Text},
    {"Ток P3", "PressureSensorCurrent3", K::Text}, {"Ток P4", "PressureSensorCurrent4", K::Text},
};

constexpr ParameterRow SetupContractPressures[] = {
    {"Pдог1", "P_contract1", K::Number},
    {"Pдог2", "P_contract2", K::Number},
    {"Pдог3", "P_contract3", K::Number},
    {"Pдог4", "P_contract4", K::Number},
};

constexpr ParameterRow SetupPressureLimits[] = {
    {"P_min1 (кгс/см2)", "Pmin1", K::Number}, {"P_min2 (кгс/см2)", "Pmin2", K::Number},
    {"P_min3 (кгс/см2)", "Pmin3", K::Number}, {"P_min4 (кгс/см2)", "Pmin4", K::Number},
    {"P_max1 (кгс/см2)", "Pmax1", K::Number}, {"P_max2 (кгс/см2)", "Pmax2", K::Number},
    {"P_max3 (кгс/см2)", "Pmax3", K::Number}, {"P_max4 (кгс/см2)", "Pmax4", K::Number},
};

// Both versions use this group.
constexpr ParameterRow SetupReactions[] = {
    {"Режим останова ТС", "StopMode_TS", K::Text},
    {"Реакция dt<dt_мин", "ChanelReaction_DT", K::Text},
    {"Реакция Неисправность ПД", "ChanelReaction_PRES_ERR", K::Text},
    {"Реакция Неисправность ПР", "ChanelReaction_EXP_ERR", K::Text},
    {"Реакция Gv>Gmax", "ChanelReaction_G_MAX", K::Text},
    {"Реакция Gотс<Gv<Gmin", "ChanelReaction_G_MIN", K::Text},
    {"Реакция Gv<Gотс", "ChanelReaction_G_OTS", K::Text},
    {"Реакция Небаланс ТС1", "ChanelReaction_DISBALANSE_1", K::Text},
    {"Реакция Небаланс ТС2", "ChanelReaction_DISBALANSE_2", K::Text},
};

constexpr ParameterRow SetupLimitReactions[] = {
    {"Реакция t<t_min t>t_max", "ChanelReaction_tminMaxReactionArray", K::Text},
    {"Реакция P<P_min P>P_max", "ChanelReaction_PminMaxReactionArray", K::Text},
    {"Реакция dP<dP_min", "ChanelReaction_dPReactionArray", K::Text},
    {"Реакция W<W_min W>W_max", "ChanelReaction_WminMaxReactionArray", K::Text},
};

// The same controls as the first four rows of SetupLimitsV3, with different labels.
constexpr ParameterRow SetupLimitsV2[] = {
    {"dt1мин (°C)", "Delta_t1_Low", K::Number},
    {"dt2мин (°C)", "Delta_t2_Low", K::Number},
    {"tхв дог. летн.", "tColdWaterSummer", K::Number},
    {"tхв дог. зимн.", "tColdWaterWinter", K::Number},
};

// Version 2 places this group on its own; version 3 has Kprev inside SetupLimitsV3.
constexpr ParameterRow SetupKprev[] = {
    {"Уставка небаланса расхода (%)", "Kprev", K::Number},
};

// As with Kprev, version 3 has PColdWater inside SetupLimitsV3.
constexpr ParameterRow SetupColdWaterPressureV2[] = {
    {"Pхв дог.", "PColdWater", K::Number},
};

// The same ten rows for every edition.
constexpr ParameterRow CalibrationRows[] = {
    {"R100", "R100", K::Number},
    {"R700", "R700", K::Number},
    {"I20_1", "I20_1", K::Number},
    {"I20_2", "I20_2", K::Number},
    {"I20_3", "I20_3", K::Number},
    {"I20_4", "I20_4", K::Number},
    {"I_OFFSET_1", "I_OFFSET_1", K::Number},
    {"I_OFFSET_2", "I_OFFSET_2", K::Number},
    {"I_OFFSET_3", "I_OFFSET_3", K::Number},
    {"I_OFFSET_4", "I_OFFSET_4", K::Number},
};

// Concatenates the groups in the order given. Each constexpr array converts to a span, so groups
// of any length can be mixed.
std::vector<ParameterRow> Joined(std::initializer_list<std::span<const ParameterRow>> groups) {
    std::vector<ParameterRow> rows;
    for (const auto& group : groups)
        rows.insert(rows.end(), group.begin(), group.end());
    return rows;
}

bool IsVersion2(const Edition& edition) {
    // Only version 2 is treated differently; every other version gets the version-3 lists.
    return edition.ProtocolVersion == 2;
}

} // namespace

std::span<const ParameterRow> CurrentParameterRows(const Edition& edition) {
    // Keeps the rows the version allows, in table order.
    static const auto make = [](bool version2) {
        std::vector<ParameterRow> rows;
        for (const CurrentRow& r : CurrentRows)
            if (!version2 || !r.Version3Only)
                rows.push_back(r.Row);
        return rows;
    };
    // Both lists are built on the first call, whichever edition asks first. The span points into a
    // static vector.
    static const std::vector<ParameterRow> v3 = make(false);
    static const std::vector<ParameterRow> v2 = make(true);
    return IsVersion2(edition) ? v2 : v3;
}

std::span<const ParameterRow> SetupParameterRows(const Edition& edition) {
    // 90 rows: 13+12+20+4+8+8+4+8+9+4.
    static const std::vector<ParameterRow> v3 =
        Joined({SetupIdentity, SetupLimitsV3, SetupFlows, SetupSensorTypes, SetupTemperatureLimits,
                SetupPressureSensors, SetupContractPressures, SetupPressureLimits, SetupReactions,
                SetupLimitReactions});
    // 64 rows: 13+4+4+9+1+8+4+1+20; the shared groups come in a different order than in version 3.
    static const std::vector<ParameterRow> v2 = Joined(
        {SetupIdentity, SetupSensorTypes, SetupLimitsV2, SetupReactions, SetupKprev,
         SetupPressureSensors, SetupContractPressures, SetupColdWaterPressureV2, SetupFlows});
    return IsVersion2(edition) ? v2 : v3;
}

std::span<const ParameterRow> CalibrationParameterRows() {
    return CalibrationRows;
}

std::string ConditionList(const Edition& edition, int group, std::uint32_t mask) {
    std::string text;
    // A group outside 1..NsWords gives an empty text, not an error.
    if (group < 1 || group > editions::NsWords)
        return text;
    // Only bits below the edition's NsBits are read. Example: mask 0b101 gives two lines, bit 0
    // then bit 2, with no trailing newline; mask 0 gives an empty text.
    for (int bit = 0; bit < edition.Enums->NsBits; ++bit) {
        if ((mask >> bit & 1u) == 0)
            continue;
        if (!text.empty())
            text += '\n';
        // Each line is the bit's name, ". " and the edition's text for that group and bit.
        text += device::BitName(bit);
        text += ". ";
        text += edition.Enums->NsTexts[group - 1][bit];
    }
    return text;
}

} // namespace report
