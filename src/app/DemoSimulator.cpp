/*
 * Starts the demo's device simulator for an edition and hands it back behind the command line's
 * demo device interface, which exposes only its endpoint.
 */
#include "app/DemoSimulator.h"

#include "app/DemoArchives.h"
#include "rx58sim/Simulator.h"

namespace app {
namespace {

class SimulatedCalculator final : public cli::DemoDevice {
public:
    explicit SimulatedCalculator(const sim::SimulatorConfig& config) : Simulator(config) {
        // Started in the constructor, so a failed start throws out of StartDemoSimulator and no
        // device is returned.
        Simulator.Start();
    }
    std::string Endpoint() const override { return Simulator.Endpoint(); }

private:
    sim::Simulator Simulator;
};

} // namespace

std::unique_ptr<cli::DemoDevice> StartDemoSimulator(const Edition& edition) {
    sim::SimulatorConfig config;
    config.Device.DeviceEdition = &edition;
    config.Device.Archives = DemoArchives();
    return std::make_unique<SimulatedCalculator>(config);
}

} // namespace app
