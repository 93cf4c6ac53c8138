#pragma once

#include "editions/Enumerations.h"

// What the setup view lets a user choose for each setup field that has a
// fixed set of values: the list a code field selects from, and the range
// of the two spin boxes. Anything else is no value the view could make.
namespace editions {

struct SetupListField {
    const char* Name;
    EnumId List;
};

inline constexpr SetupListField SetupListFields[] = {
    {"MeasurePeriod", enPeriod},
    {"ThermoSheme1", enScheme1},
    {"ThermoSheme2", enScheme2},
    {"UnitOfMeasure", enUnit},
    {"thermoSensorType1", enRtd},
    {"thermoSensorType2", enRtd},
    {"thermoSensorType3", enRtd},
    {"thermoSensorType4", enRtd},
    {"PressureSensorType1", enPressureSensor},
    {"PressureSensorType2", enPressureSensor},
    {"PressureSensorType3", enPressureSensor},
    {"PressureSensorType4", enPressureSensor},
    {"PressureSensorCurrent1", enCurrent},
    {"PressureSensorCurrent2", enCurrent},
    {"PressureSensorCurrent3", enCurrent},
    {"PressureSensorCurrent4", enCurrent},
    {"StopMode_TS", enR1},
    {"ChanelReaction_DT", enR2},
    {"ChanelReaction_PRES_ERR", enR3},
    {"ChanelReaction_EXP_ERR", enR4},
    {"ChanelReaction_G_OTS", enR5},
    {"ChanelReaction_G_MIN", enR6},
    {"ChanelReaction_G_MAX", enR7},
    {"ChanelReaction_DISBALANSE_1", enR8},
    {"ChanelReaction_DISBALANSE_2", enR8},
    {"ChanelReaction_tminMaxReactionArray", enR9},
    {"ChanelReaction_PminMaxReactionArray", enR10},
    {"ChanelReaction_dPReactionArray", enR11},
    {"ChanelReaction_WminMaxReactionArray", enR12},
};

struct SetupRangeField {
    const char* Name;
    int Min;
    int Max;
};

inline constexpr SetupRangeField SetupRangeFields[] = {
    {"RtcCorrection", -30, 30},
    {"MounthDayCreate", 1, 31},
};

} // namespace editions
