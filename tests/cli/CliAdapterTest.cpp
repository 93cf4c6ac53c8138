/*
 * Each test runs on both editions. The fixture constructor starts a TCP simulator, and the
 * destructor stops the adapter first and then the simulator. RunTool runs one command line and
 * returns its status with what it printed to out and err.
 */
#include "RunTool.h"
#include "network/FakeAdapter.h"
#include "persistence/RX58ChanelSetup.h"
#include "rx58sim/Simulator.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// The tool through a network serial adapter: its command connection goes to
// a fake adapter that agrees to the line settings, its data connection to
// the device simulator on TCP, as an adapter puts the serial line on the
// network.
namespace {

using clitest::Outcome;
using clitest::RunTool;
using nettest::Bytes;

class CliAdapter : public ::testing::TestWithParam<const Edition*> {
protected:
    CliAdapter() {
        sim::SimulatorConfig config;
        config.Device.DeviceEdition = GetParam();
        // Small archive rings keep a read short. With the clock frozen at its start, the dumped
        // date and time must equal StartClock exactly.
        config.Device.Archives.Rings = {{{40, 12}, {20, 5}, {12, 3}, {64, 40}}};
        config.Device.StartClock = sim::CivilTime{2024, 3, 5, 14, 7, 9};
        config.Device.FrozenClock = true;
        config.Link.Transport = sim::TransportKind::Tcp;
        simulator = std::make_unique<sim::Simulator>(config);
        simulator->Start();
    }
    ~CliAdapter() override {
        adapter.Stop();
        simulator->Stop();
    }

    TempFolder folder;
    nettest::FakeAdapter adapter{1};
    std::unique_ptr<sim::Simulator> simulator;
};

// The data connection goes to the simulator's endpoint and the command connection to the fake
// adapter's port. The dump of the saved file then shows the device's frozen time, which proves the
// data passed through.
TEST_P(CliAdapter, AReadOverTheAdapterSavesWhatTheDeviceHoldsAndSetsTheLine) {
    const std::filesystem::path file = folder / "adapter.arch";
    const Outcome read =
        RunTool({"--edition", GetParam()->Name, "read", "--tcp", simulator->Endpoint(),
                 "--tcp-command", std::to_string(adapter.CommandBase()), "--config",
                 folder.Path().string(), "-o", file.string(), "--no-hourly", "--no-daily"});
    ASSERT_EQ(read.Status, 0) << read.Err;
    EXPECT_NE(read.Err.find("Чтение параметров выполнено"), std::string::npos) << read.Err;

    const Outcome dump = RunTool({"--edition", GetParam()->Name, "dump", "--json", file.string()});
    ASSERT_EQ(dump.Status, 0) << dump.Err;
    const nlohmann::json json = nlohmann::json::parse(dump.Out);
    EXPECT_EQ(json["current"]["Date"], "2024-03-05");
    EXPECT_EQ(json["current"]["Time"], "14:07:09");

    // 19200 bit/s, DTR low and RTS high, as on the serial line.
    const std::vector<Bytes> commands = adapter.Commands();
    // The adapter records every command it received; the first two must be the line settings, in
    // this order.
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands[0], nettest::MakeBytes({0x17, 4, 0x00, 0x4B, 0, 0}));
    EXPECT_EQ(commands[1], nettest::MakeBytes({0x12, 2, 0, 1}));

    // A run's connection is never stored.
    RX58ChanelSetup stored;
    // Loading the private store after the run shows no channel was saved by it.
    stored.Load(persistence::SettingsStore(folder / "RX58Manager.reg"));
    EXPECT_EQ(stored.CurrentChanel, 0);
}

TEST_P(CliAdapter, AnAdapterThatRefusesTheLineSettingsFailsTheCommand) {
    // This adapter answers each command with its first byte followed by "NO" and is stopped by the
    // test itself, not by the fixture.
    nettest::FakeAdapter refusing{1, [](const Bytes& c) {
                                      return nettest::MakeBytes({c[0], 'N', 'O'});
                                  }};
    const Outcome read =
        RunTool({"--edition", GetParam()->Name, "read-calibration", "--tcp", simulator->Endpoint(),
                 "--tcp-command", std::to_string(refusing.CommandBase()), "--config",
                 folder.Path().string()});
    EXPECT_EQ(read.Status, 1) << read.Err;
    EXPECT_NE(read.Err.find("Соединение не установлено"), std::string::npos) << read.Err;
    refusing.Stop();
}

// Test names end in V plus the edition name.
INSTANTIATE_TEST_SUITE_P(Editions, CliAdapter, ::testing::Values(&EditionV3, &EditionV2),
                         [](const auto& info) { return std::string("V") + info.param->Name; });

} // namespace
