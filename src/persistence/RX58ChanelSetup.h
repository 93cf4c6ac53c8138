#pragma once

#include "persistence/SettingsStore.h"

#include <string>

// The connection settings: how the device is reached and how often
// monitoring polls. Nothing caches them: each user loads them afresh.
struct RX58ChanelSetup {
    int CurrentChanel = 0; // 0 COM port, 1 modem, 2 network serial adapter
    int NetAddress = 0;    // 0..254, put in every request
    std::string ComPortName;
    std::string ModemName;
    std::string PhoneNumber;
    int MonitoringInterval = 0; // seconds
    // The network serial adapter: where the device's serial line is put on
    // the network (data connection) and where the adapter takes its line
    // settings (command connection).
    std::string AdapterHost;
    int AdapterDataPort = 0;    // TCP port
    int AdapterCommandPort = 0; // TCP port
    // 1: each request leaves as soon as the previous reply is handled, and a
    // reply ends with its frame instead of the line's silence.
    int FastExchange = 0;

    // Loads every stored field with its default ("COM1", interval 6,
    // address 0 ...), each on its own, creating the key when missing.
    // Always true: store problems only give defaults.
    bool Load();
    bool Load(const persistence::SettingsStore& store);
    // Stores every field in one atomic change. False when the store cannot
    // be written (the dialogs ignore it; there is no message for it).
    bool Save() const;
    bool Save(const persistence::SettingsStore& store) const;
};
