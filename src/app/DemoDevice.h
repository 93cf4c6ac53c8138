#pragma once

#include "editions/Edition.h"
#include "persistence/SettingsStore.h"

#include <filesystem>
#include <memory>
#include <string>

namespace sim {
class Simulator;
}

// The desktop program's demonstration: the simulated calculator of the
// edition on a pseudo-terminal in this process, and a settings store of the
// run's own in a temporary folder that points the connection at it. The
// user's own store is never read or written: the settings variable points
// at the temporary folder while the demo lives.
namespace app {

class DemoDevice {
public:
    // Throws std::runtime_error with the user's text when it cannot start.
    explicit DemoDevice(const Edition& edition);
    // Stops the simulator and removes the temporary folder.
    ~DemoDevice();
    DemoDevice(const DemoDevice&) = delete;
    DemoDevice& operator=(const DemoDevice&) = delete;

    const persistence::SettingsStore& Store() const { return SettingsStore; }
    // The path the connection settings name.
    std::string Endpoint() const;
    // What the window says about the run.
    std::string Note() const;

private:
    std::filesystem::path Folder;
    persistence::SettingsStore SettingsStore;
    std::unique_ptr<sim::Simulator> Simulator;
};

} // namespace app
