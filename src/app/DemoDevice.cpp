#include "app/DemoDevice.h"

#include "app/DemoArchives.h"
#include "persistence/ProgramKeys.h"
#include "persistence/ProgramSettings.h"
#include "persistence/RX58ChanelSetup.h"
#include "rx58sim/Simulator.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace app {

namespace {

std::filesystem::path MakeTempFolder() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec)
        base = "/tmp";
    std::string pattern = (base / "rx58manager-demo-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("не удалось создать временную папку для демонстрации");
    return pattern;
}

} // namespace

DemoDevice::DemoDevice(const Edition& edition)
    : Folder(MakeTempFolder()), SettingsStore(Folder / persistence::StoreFileName) {
    // Everything in this process that asks for the user's store gets the
    // demo's.
    ::setenv(persistence::ConfigDirVariable, Folder.c_str(), 1);

    sim::SimulatorConfig config;
    config.Device.DeviceEdition = &edition;
    config.Device.Archives = DemoArchives();
    // A fixed name that follows the pseudo-terminal across hang-ups, so
    // every read finds the device at the stored port.
    config.Link.LinkPath = (Folder / "ttyRX58").string();
    Simulator = std::make_unique<sim::Simulator>(config);
    try {
        Simulator->Start();
    } catch (const std::exception& e) {
        Simulator.reset();
        std::error_code ec;
        std::filesystem::remove_all(Folder, ec);
        throw std::runtime_error(std::string("симулятор не запущен: ") + e.what());
    }

    RX58ChanelSetup setup{};
    setup.CurrentChanel = 0;
    setup.ComPortName = Endpoint();
    setup.MonitoringInterval = 2;
    setup.Save(SettingsStore);
    // The demonstration shows every tab, the calibration one too.
    persistence::WriteProgramInteger(persistence::EnableCalibrationValue, 1, SettingsStore);
}

DemoDevice::~DemoDevice() {
    if (Simulator)
        Simulator->Stop();
    Simulator.reset();
    std::error_code ec;
    std::filesystem::remove_all(Folder, ec);
}

std::string DemoDevice::Endpoint() const {
    return Simulator ? Simulator->Endpoint() : std::string();
}

std::string DemoDevice::Note() const {
    return "Демонстрация: симулятор прибора на " + Endpoint();
}

} // namespace app
