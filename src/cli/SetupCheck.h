#pragma once

#include "editions/Edition.h"
#include "editions/Rx58Records.h"

#include <string>
#include <vector>

namespace cli {

// A setup value that no setup view could produce: a code outside its list
// or a spin value outside its range.
struct SetupFault {
    std::string Name;
    long long Value;
    int Min;
    int Max;
};

// Every such value of `setup`, in the setup view's order; fields the
// edition lacks are not looked at.
std::vector<SetupFault> FindSetupFaults(const Edition& edition, const RX58SetupParams& setup);

} // namespace cli
