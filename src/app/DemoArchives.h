#pragma once

#include "rx58sim/ArchiveFiller.h"

namespace app {

// The demo device's archives: a few days of hours, a season of days, a
// year of months — a full read takes some seconds and every tab gets rows.
inline sim::FillPlan DemoArchives() {
    sim::FillPlan plan;
    plan.Rings = {{{240, 96}, {62, 40}, {24, 14}, {256, 60}}};
    return plan;
}

} // namespace app
