#pragma once

#include <ostream>

namespace cli {

// Tells, on the error stream, of every settings file the store has kept
// aside since the last call (each one once).
void TellKeptAsideStores(std::ostream& err);

} // namespace cli
