#pragma once

#include "device/Rx58Valve.h"
#include "editions/Edition.h"
#include "editions/Rx58Records.h"

// The data set a read of the simulator would give, made in-process without
// a line: the simulator's current, setup and calibration values and its
// archives and journal, newest record first, at a fixed clock so the
// pictures do not change from run to run.

namespace screens {

struct SimulatedData {
    RX58Valve Valve;
    RX58Calibration Calibration{};
};

SimulatedData MakeSimulatedData(const Edition& edition);

} // namespace screens
