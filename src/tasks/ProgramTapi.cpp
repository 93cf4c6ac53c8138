/*
 * Builds the telephony service from the program's modem lines. Each stored line is converted into
 * a line config, and the configs go with the given serial ports to channels::ModemLines. TTapi is
 * constructed from that result.
 */
#include "tasks/ProgramTapi.h"

#include "persistence/StoredModemLines.h"

namespace tasks {

std::vector<channels::ModemLineConfig>
ProgramModemLines(const std::vector<channels::SerialPortEntry>& ports,
                  const persistence::RegistryDocument& document) {
    std::vector<channels::ModemLineConfig> userLines;
    for (const persistence::StoredModemLine& stored : persistence::LoadModemLines(document)) {
        channels::ModemLineConfig line;
        line.Name = stored.Name;
        line.Device = stored.Device;
        line.Init = stored.Init;
        // A stored line with no guard time leaves the config's default guard time in place.
        if (stored.GuardTimeMs)
            line.GuardTime = std::chrono::milliseconds(*stored.GuardTimeMs);
        userLines.push_back(std::move(line));
    }
    return channels::ModemLines(ports, userLines);
}

std::unique_ptr<TTapi> MakeProgramTapi(platform::UiQueue& ui,
                                       const persistence::SettingsStore& store,
                                       const std::vector<channels::SerialPortEntry>& ports) {
    // store.Read() is called once, while the service is being constructed.
    return std::make_unique<TTapi>(ui, ProgramModemLines(ports, store.Read()));
}

} // namespace tasks
