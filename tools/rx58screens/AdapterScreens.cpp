// The connection dialog set to a network serial adapter.
#include "ScreenRegistry.h"
#include "persistence/ProgramKeys.h"
#include "persistence/RX58ChanelSetup.h"
#include "ui/dialogs/TChanelSetup.h"

#include <filesystem>

namespace {

const screens::ScreenRegistration AdapterChanelSetup{
    "dialog-chanel-setup-adapter", [](const screens::ScreenContext&) -> std::unique_ptr<QWidget> {
        RX58ChanelSetup setup{};
        setup.CurrentChanel = 2;
        setup.ComPortName = "COM1";
        setup.AdapterHost = "192.168.10.47";
        setup.AdapterDataPort = 4001;
        setup.AdapterCommandPort = 966;
        setup.MonitoringInterval = 6;
        // The settings are shown as given: the store is never read or written.
        persistence::SettingsStore unused{std::filesystem::temp_directory_path() /
                                          "rx58screens-adapter" / persistence::StoreFileName};
        return std::make_unique<TChanelSetup>(
            TChanelSetup::Sources{unused, setup, {"COM1", "COM2"}, {"Модем на COM2"}});
    }};

} // namespace
