#pragma once

#include "device/Rx58datatypes.h"
#include "device/Sysutil.h"
#include "editions/Edition.h"
#include "editions/Rx58Records.h"

#include <cstdint>
#include <vector>

// Setup records for the view tests: every field set, several of them
// awkward for a text round trip.

namespace test_support {

inline double SampleDate(int year, int month, int day) {
    double value = 0;
    device::TryEncodeDate(year, month, day, value);
    return value;
}

inline double SampleTime(int hour, int minute, int second) {
    double value = 0;
    device::TryEncodeTime(hour, minute, second, 0, value);
    return value;
}

// A record with a value in every field, several of them awkward: floats that
// six digits do not tell apart, thousandths in Kprev, negative temperatures.
inline RX58SetupParams BusyRecord() {
    RX58SetupParams r{};
    r.CurrentDate = SampleDate(2024, 2, 29);
    r.CurrentTime = SampleTime(23, 59, 58);
    r.RtcCorrection = -5;
    r.SerialNum = 42;
    r.NetAddress = 247;
    r.MounthDayCreate = 25;
    r.MeasurePeriod = 1;
    r.SummerStart = SampleDate(2000, 4, 15);
    r.WinterStart = SampleDate(2000, 10, 1);
    r.ThermoSheme1 = 8;
    r.ThermoSheme2 = 7;
    r.ChanelV5Enable = true;
    r.UnitOfMeasure = 1;
    r.thermoSensorType1 = 3;
    r.thermoSensorType4 = 2;
    r.Delta_t1_Low = 3.5;
    r.Delta_t2_Low = -0.25;
    r.tColdWaterSummer = 15;
    r.tColdWaterWinter = 5.05;
    r.tmin3 = -40.5;
    r.tmax2 = 150.25;
    r.PressureSensorType2 = 5;
    r.PressureSensorCurrent3 = 1;
    r.P_contract1 = 6.125;
    r.PColdWater = 0.015;
    r.Delta_P2_Low = 0.5;
    r.Pmin4 = 1.001;
    r.Pmax1 = 16.384;
    r.StopMode_TS = 2;
    r.ChanelReaction_DT = 1;
    r.ChanelReaction_EXP_ERR = 2;
    r.ChanelReaction_G_OTS = 3;
    r.ChanelReaction_G_MIN = 4;
    r.ChanelReaction_G_MAX = 2;
    r.ChanelReaction_DISBALANSE_1 = 6;
    r.ChanelReaction_DISBALANSE_2 = 3;
    r.ChanelReaction_WminMaxReactionArray = 3;
    r.Kprev = 1.234;
    r.ImpulseWeight1 = 0.25;
    r.ImpulseWeight2 = 10;
    r.ImpulseWeight3 = static_cast<float>(0.1234567);
    r.Gots1 = static_cast<float>(0.01);
    r.Gmin2 = static_cast<float>(1.0000001);
    r.Gmax5 = static_cast<float>(16777216);
    r.W1min = static_cast<float>(-3.3333333);
    r.W2max = static_cast<float>(123456.789);
    return r;
}

// The setup image the device would get for a record.
inline std::vector<std::uint8_t> SetupImage(const Edition& edition, const RX58SetupParams& record) {
    std::vector<std::uint8_t> image(static_cast<std::size_t>(edition.Setup.BufferBytes), 0);
    EncodeSetupParams(edition, record, image.data());
    return image;
}

} // namespace test_support
