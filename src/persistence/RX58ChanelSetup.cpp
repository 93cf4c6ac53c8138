#include "persistence/RX58ChanelSetup.h"

#include "persistence/ProgramKeys.h"
#include "persistence/StoredRecord.h"

using namespace persistence;

namespace {

using Field = StoredField<RX58ChanelSetup>;

// NetAddress is stored as well: without it a device at any address but 0
// could never be reached.
const Field ChanelSetupFields[] = {
    IntegerField<RX58ChanelSetup>{"CurrentChanel", &RX58ChanelSetup::CurrentChanel, 0},
    TextField<RX58ChanelSetup>{"ComPortName", &RX58ChanelSetup::ComPortName, "COM1"},
    TextField<RX58ChanelSetup>{"ModemName", &RX58ChanelSetup::ModemName, ""},
    TextField<RX58ChanelSetup>{"PhoneNumber", &RX58ChanelSetup::PhoneNumber, ""},
    IntegerField<RX58ChanelSetup>{"MonitoringInterval", &RX58ChanelSetup::MonitoringInterval, 6},
    IntegerField<RX58ChanelSetup>{"NetAddress", &RX58ChanelSetup::NetAddress, 0, 0, 254},
    // The adapter's values come after all others: a store without them
    // still loads, and a program that does not know them skips them.
    TextField<RX58ChanelSetup>{"AdapterHost", &RX58ChanelSetup::AdapterHost, ""},
    IntegerField<RX58ChanelSetup>{"AdapterDataPort", &RX58ChanelSetup::AdapterDataPort, 4001, 1,
                                  65535},
    IntegerField<RX58ChanelSetup>{"AdapterCommandPort", &RX58ChanelSetup::AdapterCommandPort, 966,
                                  1, 65535},
    IntegerField<RX58ChanelSetup>{"FastExchange", &RX58ChanelSetup::FastExchange, 0, 0, 1},
};

} // namespace

bool RX58ChanelSetup::Load() {
    return Load(SettingsStore::ForCurrentUser());
}

bool RX58ChanelSetup::Load(const SettingsStore& store) {
    LoadRecord<RX58ChanelSetup>(store, ChanelSetupKey, *this, ChanelSetupFields);
    return true;
}

bool RX58ChanelSetup::Save() const {
    return Save(SettingsStore::ForCurrentUser());
}

bool RX58ChanelSetup::Save(const SettingsStore& store) const {
    return SaveRecord<RX58ChanelSetup>(store, ChanelSetupKey, *this, ChanelSetupFields);
}
