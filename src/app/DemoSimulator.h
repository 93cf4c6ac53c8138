#pragma once

#include "cli/DeviceSession.h"
#include "editions/Edition.h"

#include <memory>

namespace app {

// The demo's calculator: the device simulator of the edition, in this
// process on a pseudo-terminal, with a few days of hours, a season of days
// and a year of months, so that a full read takes some seconds and every
// list has rows. Throws when it cannot start.
std::unique_ptr<cli::DemoDevice> StartDemoSimulator(const Edition& edition);

} // namespace app
