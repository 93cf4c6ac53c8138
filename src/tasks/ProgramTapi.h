#pragma once

#include "channels/modem/ModemLineList.h"
#include "channels/modem/TTapi.h"
#include "persistence/RegistryDocument.h"
#include "persistence/SettingsStore.h"
#include "platform/UiQueue.h"

#include <memory>
#include <vector>

namespace tasks {

// The modem lines the program offers: the serial ports given, then the
// lines the user added to the store.
std::vector<channels::ModemLineConfig>
ProgramModemLines(const std::vector<channels::SerialPortEntry>& ports,
                  const persistence::RegistryDocument& document);

// The program's telephony service over those lines; by default the serial
// ports present and the user's store.
std::unique_ptr<TTapi> MakeProgramTapi(
    platform::UiQueue& ui,
    const persistence::SettingsStore& store = persistence::SettingsStore::ForCurrentUser(),
    const std::vector<channels::SerialPortEntry>& ports = channels::SerialModemPorts());

} // namespace tasks
