#pragma once

#include "persistence/SettingsStore.h"

class QWidget;

namespace ui {

// Tells the user that the chosen settings could not be stored: names the
// settings file and why, and that the choice holds only until the program
// ends. A warning box over `parent`.
void WarnSettingsNotStored(QWidget* parent, const persistence::SettingsStore& store);

// Tells, in one warning box, of every damaged settings file the store has
// moved aside since the last call (each is told once); nothing when none.
void WarnKeptAsideStores(QWidget* parent);

// Why the store's file cannot be written, as a sentence in the user's
// language; empty when no reason can be found.
std::string SettingsStoreFailureReason(const persistence::SettingsStore& store);

} // namespace ui
