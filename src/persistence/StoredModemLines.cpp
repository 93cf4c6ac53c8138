/*
 * Builds the stored modem lines from the subkeys under ModemsKey, one entry per subkey with a
 * nonempty name and device text; when a name repeats, the first subkey of that name is kept.
 */
#include "persistence/StoredModemLines.h"

#include "persistence/ProgramKeys.h"
#include "persistence/StoredValues.h"

#include <algorithm>

namespace persistence {

std::vector<StoredModemLine> LoadModemLines(const RegistryDocument& document) {
    std::vector<StoredModemLine> lines;
    for (const std::string& name : document.SubkeyNames(ModemsKey)) {
        const std::string key = std::string(ModemsKey) + "\\" + name;
        const auto device = LoadText(document, key, ModemDeviceValue);
        const bool taken = std::any_of(lines.begin(), lines.end(),
                                       [&](const StoredModemLine& l) { return l.Name == name; });
        if (name.empty() || !device || device->empty() || taken)
            continue;
        // Init falls back to empty text, while the guard time stays unset when absent so that a
        // later check can tell it apart from zero.
        lines.push_back({name, *device, LoadText(document, key, ModemInitValue).value_or(""),
                         LoadInteger(document, key, ModemGuardTimeValue)});
    }
    return lines;
}

} // namespace persistence
