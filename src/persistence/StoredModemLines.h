#pragma once

#include "persistence/RegistryDocument.h"

#include <optional>
#include <string>
#include <vector>

namespace persistence {

// A modem line the user added under ModemsKey.
struct StoredModemLine {
    std::string Name;
    std::string Device;
    std::string Init;
    std::optional<int> GuardTimeMs; // as stored, not yet checked
};

// The user's lines in the order they are stored. A line without a device
// text, or with a name already taken, is left out.
std::vector<StoredModemLine> LoadModemLines(const RegistryDocument& document);

} // namespace persistence
