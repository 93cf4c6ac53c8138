/*
 * Lists each edition's setup-parameter controls and moves values between a setup record and what
 * those controls hold: texts, list indices, spin numbers and date-times. Each table entry ties a
 * control to a record field through a type tag and a byte offset. GetField and SetField read and
 * write the field through that pair, while FormatText, ReadNumber and ReadInteger convert between
 * numbers and text. SetupParamsValues keeps one value per control in table order, so an index from
 * FindSetupControl addresses both the table and Values. ShowSetupParamsValues fills the values
 * from a record, and ReadSetupParamsValues builds a fresh record from them.
 */
#include "views/SetupParamsValues.h"

#include "editions/RegisterMaps.h"
#include "views/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace views {

namespace {

using K = SetupControlKind;
using T = SetupTextFormat;

// Pairs a type tag, derived from the member's declared type, with the member's byte offset in
// RX58SetupParams, so each entry's tag always matches the field it names. offsetof requires the
// record to stay a standard-layout type.
#define FIELD(name)                                                                                \
    SetupField {                                                                                   \
        editions::FieldTypeOf<decltype(RX58SetupParams::name)>(), offsetof(RX58SetupParams, name)  \
    }

// Version 3: the main column on the frame with the W limits beside its lower
// part, the channels and reactions on the four pages of PageControl1.
// Version 2: everything on one surface: the main column, the flow channels
// in two columns with the reactions below them, the sensors on the right.
constexpr SetupControl ControlsV3[] = {
    {"SerialNum", "Серийный номер", K::Edit, T::Serial, editions::enCount, 0, 0, 0, 0, 0, 1, 118,
     FIELD(SerialNum)},
    {"NetAddress", "Сетевой адрес", K::Edit, T::Integer, editions::enCount, 0, 0, 0, 0, 1, 1, 118,
     FIELD(NetAddress)},
    {"CurrentTime", "Время", K::TimePicker, T::None, editions::enCount, 0, 0, 0, 0, 2, 1, 102,
     FIELD(CurrentTime)},
    {"CurrentDate", "Дата", K::DatePicker, T::None, editions::enCount, 0, 0, 0, 0, 3, 1, 118,
     FIELD(CurrentDate)},
    {"RtcCorrection", "Корректировка (с/сут)", K::Spin, T::None, editions::enCount, -30, 30, 0, 0,
     4, 1, 118, FIELD(RtcCorrection)},
    {"MounthDayCreate", "Отчетный день месяца", K::Spin, T::None, editions::enCount, 1, 31, 0, 0, 5,
     1, 118, FIELD(MounthDayCreate)},
    {"MeasurePeriod", "Период теплопотребления", K::List, T::None, editions::enPeriod, 0, 0, 0, 0,
     6, 1, 118, FIELD(MeasurePeriod)},
    {"SummerStart", "Начало летнего периода", K::SeasonPicker, T::None, editions::enCount, 0, 0, 0,
     0, 7, 1, 118, FIELD(SummerStart)},
    {"WinterStart", "Начало зимнего периода", K::SeasonPicker, T::None, editions::enCount, 0, 0, 0,
     0, 8, 1, 118, FIELD(WinterStart)},
    {"ThermoSheme1", "Схема ТС1", K::List, T::None, editions::enScheme1, 0, 0, 0, 0, 9, 1, 118,
     FIELD(ThermoSheme1)},
    {"ThermoSheme2", "Схема ТС2", K::List, T::None, editions::enScheme2, 0, 0, 0, 0, 10, 1, 118,
     FIELD(ThermoSheme2)},
    {"ChanelV5Enable", "Канал V5", K::List, T::None, editions::enOnOff, 0, 0, 0, 0, 11, 1, 118,
     FIELD(ChanelV5Enable)},
    {"UnitOfMeasure", "Ед.изм Q", K::List, T::None, editions::enUnit, 0, 0, 0, 0, 12, 1, 118,
     FIELD(UnitOfMeasure)},
    {"Delta_t1_Low", "dt_min1 (°C)", K::Edit, T::Fixed2, editions::enCount, 0, 0, 0, 0, 13, 1, 118,
     FIELD(Delta_t1_Low)},
    {"Delta_t2_Low", "dt_min2 (°C)", K::Edit, T::Fixed2, editions::enCount, 0, 0, 0, 0, 14, 1, 118,
     FIELD(Delta_t2_Low)},
    {"tColdWaterSummer", "tхв дог. летн.", K::Edit, T::Fixed2, editions::enCount, 0, 0, 0, 0, 15, 1,
     118, FIELD(tColdWaterSummer)},
    {"tColdWaterWinter", "tхв дог. зимн.", K::Edit, T::Fixed2, editions::enCount, 0, 0, 0, 0, 16, 1,
     118, FIELD(tColdWaterWinter)},
    {"PColdWater", "Pхв дог.", K::Edit, T::Fixed3, editions::enCount, 0, 0, 0, 0, 17, 1, 118,
     FIELD(PColdWater)},
    {"Delta_P1_Low", "dP_min1 (кгс/см2)", K::Edit, T::Fixed3, editions::enCount, 0, 0, 0, 0, 18, 1,
     118, FIELD(Delta_P1_Low)},
    {"Delta_P2_Low", "dP_min2 (кгс/см2)", K::Edit, T::Fixed3, editions::enCount, 0, 0, 0, 0, 19, 1,
     118, FIELD(Delta_P2_Low)},
    {"Kprev", "Уставка небаланса расхода (%)", K::Edit, T::Fixed3, editions::enCount, 0, 0, 0, 0,
     20, 1, 118, FIELD(Kprev)},
    {"W1min", "W1_min", K::Edit, T::Float, editions::enCount, 0, 0, 0, 1, 16, 1, 118, FIELD(W1min)},
    {"W1max", "W1_max", K::Edit, T::Float, editions::enCount, 0, 0, 0, 1, 17, 1, 118, FIELD(W1max)},
    {"W2min", "W2_min", K::Edit, T::Float, editions::enCount, 0, 0, 0, 1, 18, 1, 118, FIELD(W2min)},
    {"W2max", "W2_max", K::Edit, T::Float, editions::enCount, 0, 0, 0, 1, 19, 1, 118, FIELD(W2max)},
    {"ImpulseWeight1", "Вес имп.V1 (л/имп)", K::EditableList, T::Float, editions::enPulseWeight, 0,
     0, 1, 0, 0, 1, 118, FIELD(ImpulseWeight1)},
    {"ImpulseWeight2", "Вес имп.V2 (л/имп)", K::EditableList, T::Float, editions::enPulseWeight, 0,
     0, 1, 0, 1, 1, 118, FIELD(ImpulseWeight2)},
    {"ImpulseWeight3", "Вес имп.V3 (л/имп)", K::EditableList, T::Float, editions::enPulseWeight, 0,
     0, 1, 0, 2, 1, 118, FIELD(ImpulseWeight3)},
    {"ImpulseWeight4", "Вес имп.V4 (л/имп)", K::EditableList, T::Float, editions::enPulseWeight, 0,
     0, 1, 0, 3, 1, 118, FIELD(ImpulseWeight4)},
    {"ImpulseWeight5", "Вес имп.V5 (л/имп)", K::EditableList, T::Float, editions::enPulseWeight, 0,
     0, 1, 0, 4, 1, 118, FIELD(ImpulseWeight5)},
    {"Gots1", "Gотс1 (м³/ч)", K::Edit, T::Float, editions::enCount, 0, 0, 1, 1, 0, 1, 118,
     FIELD(Gots1)},
    {"Gots2", "Gотс2 (м³/ч)", K::Edit, T::Float, editions::enCount, 0, 0, 1, 1, 1, 1, 118,
     FIELD(Gots2)},
    {"Gots3", "Gотс3 (м³/ч)", K::Edit, T::Float, editions::enCount, 0, 0, 1, 1, 2, 1, 118,
     FIELD(Gots3)},
    {"Gots4", "Gотс4 (м³/ч)", K::Edit, T::Float, editions::enCount, 0, 0, 1, 1, 3, 1, 118,
     FIELD(Gots4)},
    {"Gots5", "Gотс5 (м³/ч)", K::Edit, T::Float, editions::enCount, 0, 0, 1, 1, 4, 1, 118,
     FIELD(Gots5)},
    {"Gmin1", "Gmin1 (м³/ч)", K::Edit, T::Float, editions::enCount, 0, 0, 1, 0, 6, 1, 118,
     FIELD(Gmin1)},
    {"Gmin2", "Gmin2 (м³/ч)", K::Edit, T::Float, editions::enCount, 0, 0, 1, 0, 7, 1, 118,
     FIELD(Gmin2)},
    {"Gmin3", "Gmin3 (м³/ч)", K::Edit, T::Float, editions::enCount, 0, 0, 1, 0, 8, 1, 118,
     FIELD(Gmin3)},
    {"Gmin4", "Gmin4 (м³/ч)", K::Edit, T::Float, editions::enCount, 0, 0, 1, 0, 9, 1, 118,
     FIELD(Gmin4)},
    {"Gmin5", "Gmin5 (м³/ч)", K::Edit, T::Float, editions::enCount, 0, 0, 1, 0, 10, 1, 118,
     FIELD(Gmin5)},
    {"Gmax1", "Gmax1 (м³/ч)", K::Edit, T::Float, editions::enCount, 0, 0, 1, 1, 6, 1, 118,
     FIELD(Gmax1)},
    {"Gmax2", "Gmax2 (м³/ч)", K::Edit, T::Float, editions::enCount, 0, 0, 1, 1, 7, 1, 118,
     FIELD(Gmax2)},
    {"Gmax3", "Gmax3 (м³/ч)", K::Edit, T::Float, editions::enCount, 0, 0, 1, 1, 8, 1, 118,
     FIELD(Gmax3)},
    {"Gmax4", "Gmax4 (м³/ч)", K::Edit, T::Float, editions::enCount, 0, 0, 1, 1, 9, 1, 118,
     FIELD(Gmax4)},
    {"Gmax5", "Gmax5 (м³/ч)", K::Edit, T::Float, editions::enCount, 0, 0, 1, 1, 10, 1, 118,
     FIELD(Gmax5)},
    {"thermoSensorType1", "НСХ ТСП t1", K::List, T::None, editions::enRtd, 0, 0, 2, 0, 0, 1, 118,
     FIELD(thermoSensorType1)},
    {"thermoSensorType2", "НСХ ТСП t2", K::List, T::None, editions::enRtd, 0, 0, 2, 0, 1, 1, 118,
     FIELD(thermoSensorType2)},
    {"thermoSensorType3", "НСХ ТСП t3", K::List, T::None, editions::enRtd, 0, 0, 2, 0, 2, 1, 118,
     FIELD(thermoSensorType3)},
    {"thermoSensorType4", "НСХ ТСП t4", K::List, T::None, editions::enRtd, 0, 0, 2, 0, 3, 1, 118,
     FIELD(thermoSensorType4)},
    {"tmin1", "t_min1 (°C)", K::Edit, T::Fixed2, editions::enCount, 0, 0, 2, 0, 5, 1, 118,
     FIELD(tmin1)},
    {"tmin2", "t_min2 (°C)", K::Edit, T::Fixed2, editions::enCount, 0, 0, 2, 0, 6, 1, 118,
     FIELD(tmin2)},
    {"tmin3", "t_min3 (°C)", K::Edit, T::Fixed2, editions::enCount, 0, 0, 2, 0, 7, 1, 118,
     FIELD(tmin3)},
    {"tmin4", "t_min4 (°C)", K::Edit, T::Fixed2, editions::enCount, 0, 0, 2, 0, 8, 1, 118,
     FIELD(tmin4)},
    {"tmax1", "t_max1 (°C)", K::Edit, T::Fixed2, editions::enCount, 0, 0, 2, 1, 5, 1, 118,
     FIELD(tmax1)},
    {"tmax2", "t_max2 (°C)", K::Edit, T::Fixed2, editions::enCount, 0, 0, 2, 1, 6, 1, 118,
     FIELD(tmax2)},
    {"tmax3", "t_max3 (°C)", K::Edit, T::Fixed2, editions::enCount, 0, 0, 2, 1, 7, 1, 118,
     FIELD(tmax3)},
    {"tmax4", "t_max4 (°C)", K::Edit, T::Fixed2, editions::enCount, 0, 0, 2, 1, 8, 1, 118,
     FIELD(tmax4)},
    {"PressureSensorType1", "Датчик P1", K::List, T::None, editions::enPressureSensor, 0, 0, 3, 0,
     0, 1, 118, FIELD(PressureSensorType1)},
    {"PressureSensorType2", "Датчик P2", K::List, T::None, editions::enPressureSensor, 0, 0, 3, 0,
     1, 1, 118, FIELD(PressureSensorType2)},
    {"PressureSensorType3", "Датчик P3", K::List, T::None, editions::enPressureSensor, 0, 0, 3, 0,
     2, 1, 118, FIELD(PressureSensorType3)},
    {"PressureSensorType4", "Датчик P4", K::List, T::None, editions::enPressureSensor, 0, 0, 3, 0,
     3, 1, 118, FIELD(PressureSensorType4)},
    {"PressureSensorCurrent1", "Ток P1", K::List, T::None, editions::enCurrent, 0, 0, 3, 1, 0, 1,
     118, FIELD(PressureSensorCurrent1)},
    {"PressureSensorCurrent2", "Ток P2", K::List, T::None, editions::enCurrent, 0, 0, 3, 1, 1, 1,
     118, FIELD(PressureSensorCurrent2)},
    {"PressureSensorCurrent3", "Ток P3", K::List, T::None, editions::enCurrent, 0, 0, 3, 1, 2, 1,
     118, FIELD(PressureSensorCurrent3)},
    {"PressureSensorCurrent4", "Ток P4", K::List, T::None, editions::enCurrent, 0, 0, 3, 1, 3, 1,
     118, FIELD(PressureSensorCurrent4)},
    {"P_contract1", "Pдог1 (кгс/см2)", K::Edit, T::Fixed3, editions::enCount, 0, 0, 3, 0, 5, 1, 118,
     FIELD(P_contract1)},
    {"P_contract2", "Pдог2 (кгс/см2)", K::Edit, T::Fixed3, editions::enCount, 0, 0, 3, 0, 6, 1, 118,
     FIELD(P_contract2)},
    {"P_contract3", "Pдог3 (кгс/см2)", K::Edit, T::Fixed3, editions::enCount, 0, 0, 3, 0, 7, 1, 118,
     FIELD(P_contract3)},
    {"P_contract4", "Pдог4 (кгс/см2)", K::Edit, T::Fixed3, editions::enCount, 0, 0, 3, 0, 8, 1, 118,
     FIELD(P_contract4)},
    {"Pmin1", "P_min1 (кгс/см2)", K::Edit, T::Fixed3, editions::enCount, 0, 0, 3, 0, 10, 1, 118,
     FIELD(Pmin1)},
    {"Pmin2", "P_min2 (кгс/см2)", K::Edit, T::Fixed3, editions::enCount, 0, 0, 3, 0, 11, 1, 118,
     FIELD(Pmin2)},
    {"Pmin3", "P_min3 (кгс/см2)", K::Edit, T::Fixed3, editions::enCount, 0, 0, 3, 0, 12, 1, 118,
     FIELD(Pmin3)},
    {"Pmin4", "P_min4 (кгс/см2)", K::Edit, T::Fixed3, editions::enCount, 0, 0, 3, 0, 13, 1, 118,
     FIELD(Pmin4)},
    {"Pmax1", "P_max1 (кгс/см2)", K::Edit, T::Fixed3, editions::enCount, 0, 0, 3, 1, 10, 1, 118,
     FIELD(Pmax1)},
    {"Pmax2", "P_max2 (кгс/см2)", K::Edit, T::Fixed3, editions::enCount, 0, 0, 3, 1, 11, 1, 118,
     FIELD(Pmax2)},
    {"Pmax3", "P_max3 (кгс/см2)", K::Edit, T::Fixed3, editions::enCount, 0, 0, 3, 1, 12, 1, 118,
     FIELD(Pmax3)},
    {"Pmax4", "P_max4 (кгс/см2)", K::Edit, T::Fixed3, editions::enCount, 0, 0, 3, 1, 13, 1, 118,
     FIELD(Pmax4)},
    {"StopMode_TS", "Режим останова ТС", K::List, T::None, editions::enR1, 0, 0, 4, 0, 0, 1, 333,
     FIELD(StopMode_TS)},
    {"ChanelReaction_DT", "Реакция dt<dt_min", K::List, T::None, editions::enR2, 0, 0, 4, 0, 1, 1,
     333, FIELD(ChanelReaction_DT)},
    {"ChanelReaction_PRES_ERR", "Реакция Неисправность ПД", K::List, T::None, editions::enR3, 0, 0,
     4, 0, 2, 1, 333, FIELD(ChanelReaction_PRES_ERR)},
    {"ChanelReaction_EXP_ERR", "Реакция Неисправность ПР", K::List, T::None, editions::enR4, 0, 0,
     4, 0, 3, 1, 333, FIELD(ChanelReaction_EXP_ERR)},
    {"ChanelReaction_G_MAX", "Реакция Gv>Gmax", K::List, T::None, editions::enR7, 0, 0, 4, 0, 4, 1,
     333, FIELD(ChanelReaction_G_MAX)},
    {"ChanelReaction_G_MIN", "Реакция Gотс<Gv<Gmin", K::List, T::None, editions::enR6, 0, 0, 4, 0,
     5, 1, 333, FIELD(ChanelReaction_G_MIN)},
    {"ChanelReaction_G_OTS", "Реакция Gv<Gотс", K::List, T::None, editions::enR5, 0, 0, 4, 0, 6, 1,
     333, FIELD(ChanelReaction_G_OTS)},
    {"ChanelReaction_DISBALANSE_1", "Реакция Небаланс ТС1", K::List, T::None, editions::enR8, 0, 0,
     4, 0, 7, 1, 333, FIELD(ChanelReaction_DISBALANSE_1)},
    {"ChanelReaction_DISBALANSE_2", "Реакция Небаланс ТС2", K::List, T::None, editions::enR8, 0, 0,
     4, 0, 8, 1, 333, FIELD(ChanelReaction_DISBALANSE_2)},
    {"ChanelReaction_tminMaxReactionArray", "Реакция t<t_min t>t_max", K::List, T::None,
     editions::enR9, 0, 0, 4, 0, 9, 1, 333, FIELD(ChanelReaction_tminMaxReactionArray)},
    {"ChanelReaction_PminMaxReactionArray", "Реакция P<P_min P>P_max", K::List, T::None,
     editions::enR10, 0, 0, 4, 0, 10, 1, 333, FIELD(ChanelReaction_PminMaxReactionArray)},
    {"ChanelReaction_dPReactionArray", "Реакция dP<dP_min", K::List, T::None, editions::enR11, 0, 0,
     4, 0, 11, 1, 333, FIELD(ChanelReaction_dPReactionArray)},
    {"ChanelReaction_WminMaxReactionArray", "Реакция W<W_min W>W_max", K::List, T::None,
     editions::enR12, 0, 0, 4, 0, 12, 1, 333, FIELD(ChanelReaction_WminMaxReactionArray)},
};

// Unlike the version-3 table, this one has no W limits, no dP minima, no temperature or pressure
// limits and none of the four limit reactions, and all its controls sit on one surface. Fields
// without a control here are never read or written, so ReadSetupParamsValues leaves them
// value-initialized. Control positions also differ from the version-3 table, so a Values vector
// built for one edition does not line up with the other.
constexpr SetupControl ControlsV2[] = {
    {"SerialNum", "Серийный номер", K::Edit, T::Serial, editions::enCount, 0, 0, 0, 0, 0, 1, 118,
     FIELD(SerialNum)},
    {"NetAddress", "Сетевой адрес", K::Edit, T::Integer, editions::enCount, 0, 0, 0, 0, 1, 1, 118,
     FIELD(NetAddress)},
    {"CurrentTime", "Время", K::TimePicker, T::None, editions::enCount, 0, 0, 0, 0, 2, 1, 102,
     FIELD(CurrentTime)},
    {"CurrentDate", "Дата", K::DatePicker, T::None, editions::enCount, 0, 0, 0, 0, 3, 1, 118,
     FIELD(CurrentDate)},
    {"RtcCorrection", "Корректировка (с/сут)", K::Spin, T::None, editions::enCount, -30, 30, 0, 0,
     4, 1, 118, FIELD(RtcCorrection)},
    {"MounthDayCreate", "Отчетный день месяца", K::Spin, T::None, editions::enCount, 1, 31, 0, 0, 5,
     1, 118, FIELD(MounthDayCreate)},
    {"MeasurePeriod", "Период теплопотребления", K::List, T::None, editions::enPeriod, 0, 0, 0, 0,
     6, 1, 118, FIELD(MeasurePeriod)},
    {"SummerStart", "Начало летнего периода", K::SeasonPicker, T::None, editions::enCount, 0, 0, 0,
     0, 7, 1, 118, FIELD(SummerStart)},
    {"WinterStart", "Начало зимнего периода", K::SeasonPicker, T::None, editions::enCount, 0, 0, 0,
     0, 8, 1, 118, FIELD(WinterStart)},
    {"ThermoSheme1", "Схема ТС1", K::List, T::None, editions::enScheme1, 0, 0, 0, 0, 9, 1, 118,
     FIELD(ThermoSheme1)},
    {"ThermoSheme2", "Схема ТС2", K::List, T::None, editions::enScheme2, 0, 0, 0, 0, 10, 1, 118,
     FIELD(ThermoSheme2)},
    {"ChanelV5Enable", "Канал V5", K::List, T::None, editions::enOnOff, 0, 0, 0, 0, 11, 1, 118,
     FIELD(ChanelV5Enable)},
    {"UnitOfMeasure", "Ед.изм Q", K::List, T::None, editions::enUnit, 0, 0, 0, 0, 12, 1, 118,
     FIELD(UnitOfMeasure)},
    {"Delta_t1_Low", "dt1мин (°C)", K::Edit, T::Fixed2, editions::enCount, 0, 0, 0, 0, 13, 1, 118,
     FIELD(Delta_t1_Low)},
    {"Delta_t2_Low", "dt2мин (°C)", K::Edit, T::Fixed2, editions::enCount, 0, 0, 0, 0, 14, 1, 118,
     FIELD(Delta_t2_Low)},
    {"tColdWaterSummer", "tхв дог. летн.", K::Edit, T::Fixed2, editions::enCount, 0, 0, 0, 0, 15, 1,
     118, FIELD(tColdWaterSummer)},
    {"tColdWaterWinter", "tхв дог. зимн.", K::Edit, T::Fixed2, editions::enCount, 0, 0, 0, 0, 16, 1,
     118, FIELD(tColdWaterWinter)},
    {"PColdWater", "Pхв дог.", K::Edit, T::Fixed3, editions::enCount, 0, 0, 0, 0, 17, 1, 118,
     FIELD(PColdWater)},
    {"Kprev", "Уставка небаланса расхода (%)", K::Edit, T::Fixed3, editions::enCount, 0, 0, 0, 0,
     18, 1, 118, FIELD(Kprev)},
    {"ImpulseWeight1", "Вес имп.V1 (л/имп)", K::EditableList, T::Float, editions::enPulseWeight, 0,
     0, 0, 1, 0, 1, 118, FIELD(ImpulseWeight1)},
    {"ImpulseWeight2", "Вес имп.V2 (л/имп)", K::EditableList, T::Float, editions::enPulseWeight, 0,
     0, 0, 1, 1, 1, 118, FIELD(ImpulseWeight2)},
    {"ImpulseWeight3", "Вес имп.V3 (л/имп)", K::EditableList, T::Float, editions::enPulseWeight, 0,
     0, 0, 1, 2, 1, 118, FIELD(ImpulseWeight3)},
    {"ImpulseWeight4", "Вес имп.V4 (л/имп)", K::EditableList, T::Float, editions::enPulseWeight, 0,
     0, 0, 1, 3, 1, 118, FIELD(ImpulseWeight4)},
    {"ImpulseWeight5", "Вес имп.V5 (л/имп)", K::EditableList, T::Float, editions::enPulseWeight, 0,
     0, 0, 1, 4, 1, 118, FIELD(ImpulseWeight5)},
    {"Gots1", "Gотс1 (м³/ч)", K::Edit, T::Float, editions::enCount, 0, 0, 0, 1, 6, 1, 118,
     FIELD(Gots1)},
    {"Gots2", "Gотс2 (м³/ч)", K::Edit, T::Float, editions::enCount, 0, 0, 0, 1, 7, 1, 118,
     FIELD(Gots2)},
    {"Gots3", "Gотс3 (м³/ч)", K::Edit, T::Float, editions::enCount, 0, 0, 0, 1, 8, 1, 118,
     FIELD(Gots3)},
    {"Gots4", "Gотс4 (м³/ч)", K::Edit, T::Float, editions::enCount, 0, 0, 0, 1, 9, 1, 118,
     FIELD(Gots4)},
    {"Gots5", "Gотс5 (м³/ч)", K::Edit, T::Float, editions::enCount, 0, 0, 0, 1, 10, 1, 118,
     FIELD(Gots5)},
    {"thermoSensorType1", "НСХ ТСП t1", K::List, T::None, editions::enRtd, 0, 0, 0, 3, 0, 1, 118,
     FIELD(thermoSensorType1)},
    {"thermoSensorType2", "НСХ ТСП t2", K::List, T::None, editions::enRtd, 0, 0, 0, 3, 1, 1, 118,
     FIELD(thermoSensorType2)},
    {"thermoSensorType3", "НСХ ТСП t3", K::List, T::None, editions::enRtd, 0, 0, 0, 3, 2, 1, 118,
     FIELD(thermoSensorType3)},
    {"thermoSensorType4", "НСХ ТСП t4", K::List, T::None, editions::enRtd, 0, 0, 0, 3, 3, 1, 118,
     FIELD(thermoSensorType4)},
    {"P_contract1", "Pдог1", K::Edit, T::Fixed3, editions::enCount, 0, 0, 0, 3, 15, 1, 118,
     FIELD(P_contract1)},
    {"P_contract2", "Pдог2", K::Edit, T::Fixed3, editions::enCount, 0, 0, 0, 3, 16, 1, 118,
     FIELD(P_contract2)},
    {"P_contract3", "Pдог3", K::Edit, T::Fixed3, editions::enCount, 0, 0, 0, 3, 17, 1, 118,
     FIELD(P_contract3)},
    {"P_contract4", "Pдог4", K::Edit, T::Fixed3, editions::enCount, 0, 0, 0, 3, 18, 1, 118,
     FIELD(P_contract4)},
    {"Gmin1", "Gmin1 (м³/ч)", K::Edit, T::Float, editions::enCount, 0, 0, 0, 2, 0, 1, 118,
     FIELD(Gmin1)},
    {"Gmin2", "Gmin2 (м³/ч)", K::Edit, T::Float, editions::enCount, 0, 0, 0, 2, 1, 1, 118,
     FIELD(Gmin2)},
    {"Gmin3", "Gmin3 (м³/ч)", K::Edit, T::Float, editions::enCount, 0, 0, 0, 2, 2, 1, 118,
     FIELD(Gmin3)},
    {"Gmin4", "Gmin4 (м³/ч)", K::Edit, T::Float, editions::enCount, 0, 0, 0, 2, 3, 1, 118,
     FIELD(Gmin4)},
    {"Gmin5", "Gmin5 (м³/ч)", K::Edit, T::Float, editions::enCount, 0, 0, 0, 2, 4, 1, 118,
     FIELD(Gmin5)},
    {"Gmax1", "Gmax1 (м³/ч)", K::Edit, T::Float, editions::enCount, 0, 0, 0, 2, 6, 1, 118,
     FIELD(Gmax1)},
    {"Gmax2", "Gmax2 (м³/ч)", K::Edit, T::Float, editions::enCount, 0, 0, 0, 2, 7, 1, 118,
     FIELD(Gmax2)},
    {"Gmax3", "Gmax3 (м³/ч)", K::Edit, T::Float, editions::enCount, 0, 0, 0, 2, 8, 1, 118,
     FIELD(Gmax3)},
    {"Gmax4", "Gmax4 (м³/ч)", K::Edit, T::Float, editions::enCount, 0, 0, 0, 2, 9, 1, 118,
     FIELD(Gmax4)},
    {"Gmax5", "Gmax5 (м³/ч)", K::Edit, T::Float, editions::enCount, 0, 0, 0, 2, 10, 1, 118,
     FIELD(Gmax5)},
    {"PressureSensorType1", "Датчик P1", K::List, T::None, editions::enPressureSensor, 0, 0, 0, 3,
     5, 1, 118, FIELD(PressureSensorType1)},
    {"PressureSensorType2", "Датчик P2", K::List, T::None, editions::enPressureSensor, 0, 0, 0, 3,
     6, 1, 118, FIELD(PressureSensorType2)},
    {"PressureSensorType3", "Датчик P3", K::List, T::None, editions::enPressureSensor, 0, 0, 0, 3,
     7, 1, 118, FIELD(PressureSensorType3)},
    {"PressureSensorType4", "Датчик P4", K::List, T::None, editions::enPressureSensor, 0, 0, 0, 3,
     8, 1, 118, FIELD(PressureSensorType4)},
    {"PressureSensorCurrent1", "Ток P1", K::List, T::None, editions::enCurrent, 0, 0, 0, 3, 10, 1,
     118, FIELD(PressureSensorCurrent1)},
    {"PressureSensorCurrent2", "Ток P2", K::List, T::None, editions::enCurrent, 0, 0, 0, 3, 11, 1,
     118, FIELD(PressureSensorCurrent2)},
    {"PressureSensorCurrent3", "Ток P3", K::List, T::None, editions::enCurrent, 0, 0, 0, 3, 12, 1,
     118, FIELD(PressureSensorCurrent3)},
    {"PressureSensorCurrent4", "Ток P4", K::List, T::None, editions::enCurrent, 0, 0, 0, 3, 13, 1,
     118, FIELD(PressureSensorCurrent4)},
    {"StopMode_TS", "Режим останова ТС", K::List, T::None, editions::enR1, 0, 0, 0, 1, 12, 2, 333,
     FIELD(StopMode_TS)},
    {"ChanelReaction_DT", "Реакция dt<dt_мин", K::List, T::None, editions::enR2, 0, 0, 0, 1, 13, 2,
     333, FIELD(ChanelReaction_DT)},
    {"ChanelReaction_PRES_ERR", "Реакция Неисправность ПД", K::List, T::None, editions::enR3, 0, 0,
     0, 1, 14, 2, 333, FIELD(ChanelReaction_PRES_ERR)},
    {"ChanelReaction_EXP_ERR", "Реакция Неисправность ПР", K::List, T::None, editions::enR4, 0, 0,
     0, 1, 15, 2, 333, FIELD(ChanelReaction_EXP_ERR)},
    {"ChanelReaction_G_MAX", "Реакция Gv>Gmax", K::List, T::None, editions::enR7, 0, 0, 0, 1, 16, 2,
     333, FIELD(ChanelReaction_G_MAX)},
    {"ChanelReaction_G_MIN", "Реакция Gотс<Gv<Gmin", K::List, T::None, editions::enR6, 0, 0, 0, 1,
     17, 2, 333, FIELD(ChanelReaction_G_MIN)},
    {"ChanelReaction_G_OTS", "Реакция Gv<Gотс", K::List, T::None, editions::enR5, 0, 0, 0, 1, 18, 2,
     333, FIELD(ChanelReaction_G_OTS)},
    {"ChanelReaction_DISBALANSE_1", "Реакция Небаланс ТС1", K::List, T::None, editions::enR8, 0, 0,
     0, 1, 19, 2, 333, FIELD(ChanelReaction_DISBALANSE_1)},
    {"ChanelReaction_DISBALANSE_2", "Реакция Небаланс ТС2", K::List, T::None, editions::enR8, 0, 0,
     0, 1, 20, 2, 333, FIELD(ChanelReaction_DISBALANSE_2)},
};
#undef FIELD

// Tab-page captions for the version-3 layout. SetupParamsPages returns an empty span for version
// 2, which has no pages.
constexpr const char* PagesV3[] = {"Каналы расхода", "Каналы температур", "Каналы давлений",
                                   "Реакции на НС"};

// The most rows a drop-down shows; a shorter list shows all its items.
constexpr int MaxDropDownRows = 40;

// Reads the field at the entry's offset in its own type and widens it to double. memcpy copies the
// bytes, so the offset need not be aligned for the type. A U32 of 4000000000 comes back exactly,
// because a double holds every 32-bit integer.
double GetField(const SetupField& field, const RX58SetupParams& record) {
    const auto* p = reinterpret_cast<const std::byte*>(&record) + field.Offset;
    // A generic lambda: its argument only selects the type V, and the argument's value is ignored.
    const auto get = [p]<class V>(V) {
        V v;
        std::memcpy(&v, p, sizeof v);
        return static_cast<double>(v);
    };
    switch (field.Type) {
    case editions::FieldType::Double:
        return get(double{});
    case editions::FieldType::U32:
        return get(std::uint32_t{});
    case editions::FieldType::I32:
        return get(std::int32_t{});
    case editions::FieldType::U16:
        return get(std::uint16_t{});
    case editions::FieldType::I16:
        return get(std::int16_t{});
    case editions::FieldType::U8:
        return get(std::uint8_t{});
    case editions::FieldType::Bool:
        return get(bool{});
    }
    // Reached only for a type tag outside the cases above; such a field reads as 0.
    return 0;
}

// Integral fields keep their low bits, as the record's own type would.
void SetField(const SetupField& field, RX58SetupParams& record, double value) {
    // Writes the value into the field at the entry's offset in the field's own type, again through
    // memcpy, so alignment does not matter.
    auto* p = reinterpret_cast<std::byte*>(&record) + field.Offset;
    const auto put = [p](auto v) { std::memcpy(p, &v, sizeof v); };
    const auto whole = [value] {
        // Truncates toward zero: 3.9 gives 3 and -3.9 gives -3. NaN, infinities and magnitudes
        // from 9.2e18 up, which would not fit int64_t, become 0 instead.
        return std::isfinite(value) && std::fabs(value) < 9.2e18 ? static_cast<std::int64_t>(value)
                                                                 : std::int64_t{0};
    };
    switch (field.Type) {
    case editions::FieldType::Double:
        put(value);
        break;
    // The narrowing casts keep only the low bits: 70000 stored into a U16 field becomes 4464, and
    // -1 stored into a U8 field becomes 255.
    case editions::FieldType::U32:
        put(static_cast<std::uint32_t>(whole()));
        break;
    case editions::FieldType::I32:
        put(static_cast<std::int32_t>(whole()));
        break;
    case editions::FieldType::U16:
        put(static_cast<std::uint16_t>(whole()));
        break;
    case editions::FieldType::I16:
        put(static_cast<std::int16_t>(whole()));
        break;
    case editions::FieldType::U8:
        put(static_cast<std::uint8_t>(whole()));
        break;
    case editions::FieldType::Bool:
        // Any nonzero value stores true, negatives and NaN included.
        put(value != 0);
        break;
    }
}

// Produces the text for an Edit or EditableList control. Serial and Integer truncate the double
// toward zero first, and Serial is zero-padded to five digits, so 42 gives "00042". None gives
// empty text.
std::string FormatText(SetupTextFormat format, double value) {
    switch (format) {
    case T::Serial:
        return Int5Text(static_cast<long long>(value));
    case T::Integer:
        return IntText(static_cast<long long>(value));
    case T::Fixed2:
        return Fixed2Text(value);
    case T::Fixed3:
        return Fixed3Text(value);
    case T::Float:
        return FloatText(value);
    case T::None:
        break;
    }
    return {};
}

} // namespace

// Version 2 gets its own table and every other protocol version gets the version-3 one. The span
// views a static array, so it stays valid for the whole program.
std::span<const SetupControl> SetupParamsControls(const Edition& edition) {
    if (edition.ProtocolVersion == 2) {
        return ControlsV2;
    }
    return ControlsV3;
}

std::span<const char* const> SetupParamsPages(const Edition& edition) {
    if (edition.ProtocolVersion == 2) {
        return {};
    }
    return PagesV3;
}

// A linear search by object name. It returns the first matching position, which indexes both this
// table and SetupParamsValues::Values, or -1 when the edition has no control of that name.
int FindSetupControl(const Edition& edition, std::string_view name) {
    const auto controls = SetupParamsControls(edition);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (name == controls[i].Name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

editions::TextList SetupControlItems(const Edition& edition, const SetupControl& control) {
    // An Items value of enCount or above marks a control that takes no list, as the edits, spins
    // and pickers do; such a control gets an empty list.
    if (control.Items >= editions::enCount) {
        return {};
    }
    return edition.Enums->Lists[control.Items];
}

int SetupDropDownRows(const Edition& edition, const SetupControl& control) {
    // A 5-item list shows 5 rows; a 60-item list shows 40.
    return std::min(static_cast<int>(SetupControlItems(edition, control).size()), MaxDropDownRows);
}

SetupControlValue* SetupParamsValues::Find(std::string_view name) {
    // Returns null when no edition is set or the edition has no such control. Values must hold one
    // entry per control, as InitialSetupParamsValues builds it.
    const int index = Ed ? FindSetupControl(*Ed, name) : -1;
    return index < 0 ? nullptr : &Values[static_cast<std::size_t>(index)];
}

const SetupControlValue* SetupParamsValues::Find(std::string_view name) const {
    // Delegates to the non-const overload and hands the result back as a pointer to const.
    return const_cast<SetupParamsValues*>(this)->Find(name);
}

std::string SetupParamsValues::ShownText(std::string_view name) const {
    // Returns empty text when no edition is set or the name is unknown.
    const int index = Ed ? FindSetupControl(*Ed, name) : -1;
    if (index < 0) {
        return {};
    }
    // The same index selects both the control and its value.
    const SetupControl& control = SetupParamsControls(*Ed)[static_cast<std::size_t>(index)];
    const SetupControlValue& value = Values[static_cast<std::size_t>(index)];
    switch (control.Kind) {
    case K::Edit:
    case K::EditableList:
        return value.Text;
    case K::List: {
        // A list shows the text of its selected item. When EnumText returns null, for example for
        // an index of -1, the shown text is empty.
        const char* text = editions::EnumText(SetupControlItems(*Ed, control), value.Index);
        return text ? text : "";
    }
    case K::Spin:
        // A spin shows its plain integer. The pickers show their date-time through the NumberText
        // helpers as "hh:nn:ss", "dd/mm/yyyy" or "dd / MM".
        return IntText(value.Number);
    case K::TimePicker:
        return TimeText(value.DateTime);
    case K::DatePicker:
        return DateText(value.DateTime);
    case K::SeasonPicker:
        return SeasonText(value.DateTime);
    }
    return {};
}

double DatePart(double dateTime) {
    // Keeps whole days: 45000.75 gives 45000. A negative value is also truncated toward zero.
    return std::trunc(dateTime);
}

double TimeOfDayPart(double dateTime) {
    // Keeps the fraction of a day, never negative: 45000.75 gives 0.75, which is 18:00, and -1.25
    // gives 0.25.
    return std::fabs(dateTime - std::trunc(dateTime));
}

// Builds one default value per control, in table order. Only spins get a starting number; every
// other value keeps SetupControlValue's defaults.
SetupParamsValues InitialSetupParamsValues(const Edition& edition) {
    SetupParamsValues values;
    values.Ed = &edition;
    for (const SetupControl& control : SetupParamsControls(edition)) {
        SetupControlValue value;
        if (control.Kind == K::Spin) {
            // Moves zero into the spin's range, so RtcCorrection (-30..30) starts at 0 and
            // MounthDayCreate (1..31) at 1. std::clamp requires Min not to exceed Max.
            value.Number =
                std::clamp(0, static_cast<int>(control.Min), static_cast<int>(control.Max));
        }
        // Pushing in table order keeps Values[i] paired with the control at position i.
        values.Values.push_back(std::move(value));
    }
    return values;
}

SetupParamsValues ShowSetupParamsValues(const Edition& edition, const RX58SetupParams& record) {
    // Starting from the defaults gives Values its full size before the loop indexes it by i.
    SetupParamsValues values = InitialSetupParamsValues(edition);
    const auto controls = SetupParamsControls(edition);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const SetupControl& control = controls[i];
        SetupControlValue& value = values.Values[i];
        // Every kind first reads its field widened to double, then converts it according to the
        // control's kind.
        const double field = GetField(control.Field, record);
        switch (control.Kind) {
        case K::Edit:
        case K::EditableList:
            // Edits and editable lists get text in the entry's format, so an editable list shows
            // the record's value whether or not it matches a listed item.
            value.Text = FormatText(control.Format, field);
            break;
        case K::List: {
            const auto count = static_cast<double>(SetupControlItems(edition, control).size());
            // An index outside the list becomes -1, meaning no selection: a field of 7 with five
            // items gives -1. A fractional value inside the range is cut, so 2.5 gives 2.
            value.Index = field >= 0 && field < count ? static_cast<int>(field) : -1;
            break;
        }
        case K::Spin:
            // The value is clamped into the spin's range: an RtcCorrection of 45 shows 30, and a
            // MounthDayCreate of 0 shows 1.
            value.Number = static_cast<int>(std::clamp(field, static_cast<double>(control.Min),
                                                       static_cast<double>(control.Max)));
            break;
        case K::TimePicker:
            // The time picker keeps only the time of day; the date and season pickers keep only
            // whole days.
            value.DateTime = TimeOfDayPart(field);
            break;
        case K::DatePicker:
        case K::SeasonPicker:
            value.DateTime = DatePart(field);
            break;
        }
    }
    return values;
}

// Builds a new record from the controls alone. Fields without a control stay value-initialized,
// and without an edition the whole record is returned that way.
RX58SetupParams ReadSetupParamsValues(const SetupParamsValues& values) {
    RX58SetupParams record{};
    if (!values.Ed) {
        return record;
    }
    const auto controls = SetupParamsControls(*values.Ed);
    // The shorter of the table and Values bounds the loop, so a Values vector shorter than the
    // table leaves the remaining fields as initialized.
    const std::size_t count = std::min(controls.size(), values.Values.size());
    for (std::size_t i = 0; i < count; ++i) {
        const SetupControl& control = controls[i];
        const SetupControlValue& value = values.Values[i];
        switch (control.Kind) {
        case K::Edit:
            if (control.Format == T::Serial || control.Format == T::Integer) {
                // Serial and Integer edits are cut to 16 bits before SetField narrows them again
                // to the field's type: "70000" gives 4464 and "-1" gives 65535.
                SetField(control.Field, record,
                         static_cast<double>(ReadInteger(value.Text) & 0xFFFF));
            } else {
                // Other edits read as decimals with either a comma or a full stop, so "1,5" gives
                // 1.5; SetField then truncates the value if the field is integral.
                SetField(control.Field, record, ReadNumber(value.Text));
            }
            break;
        case K::EditableList:
            // An editable list is read from its text, so a typed value outside the listed items is
            // stored as well.
            SetField(control.Field, record, ReadNumber(value.Text));
            break;
        case K::List:
            // No selection (-1) writes 0, the first item's index. Any other index is written as it
            // stands.
            SetField(control.Field, record, value.Index > 0 ? value.Index : 0);
            break;
        case K::Spin:
            // The number is clamped again because it may have been changed after
            // ShowSetupParamsValues filled it.
            SetField(control.Field, record,
                     std::clamp(value.Number, static_cast<int>(control.Min),
                                static_cast<int>(control.Max)));
            break;
        case K::TimePicker:
            // The stored time carries no date and the stored dates carry no time of day, whatever
            // the picker values hold.
            SetField(control.Field, record, TimeOfDayPart(value.DateTime));
            break;
        case K::DatePicker:
        case K::SeasonPicker:
            SetField(control.Field, record, DatePart(value.DateTime));
            break;
        }
    }
    // Set explicitly, because no control in either table maps to this field.
    record.ArchiveResetPending = false;
    return record;
}

} // namespace views
