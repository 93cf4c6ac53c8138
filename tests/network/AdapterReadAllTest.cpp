/*
 * Runs the read-all task over the network adapter channel for each edition and for both exchange
 * modes. The fixture saves a setup choosing channel 2. It replaces the task context's channel
 * factory with one that builds the adapter channel and opens it with a request whose data port is
 * the simulator's TCP port, while the command connection goes to a FakeAdapter. After the read,
 * each archive is compared record by record with the simulator's rings, newest first, and the
 * commands the adapter received are checked.
 */
#include "channels/network/TMoxaQueueIDChanel.h"
#include "network/FakeAdapter.h"
#include "platform/EventLoop.h"
#include "rx58sim/Simulator.h"
#include "support/TempFolder.h"
#include "tasks/RX58ReadAllParamsTask.h"
#include "tasks/TaskRunner.h"
#include "tasks/TaskTexts.h"

#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <tuple>

// The read-all task over the adapter channel: the adapter's command
// connection goes to a fake adapter, its data connection to the device
// simulator listening on TCP, as a network serial adapter would put the
// device's serial line on the network.

using namespace nettest;

namespace {

using Records = std::vector<Bytes>;

// Copies each record into a Bytes value, so that task data and simulator rings compare as the same
// type.
template <class List>
Records BytesOf(const List& list) {
    Records out;
    for (const auto& record : list)
        out.emplace_back(record.data(), record.data() + record.size());
    return out;
}

std::uint16_t PortOf(const std::string& endpoint) {
    return static_cast<std::uint16_t>(std::stoi(endpoint.substr(endpoint.rfind(':') + 1)));
}

// An edition, and whether the exchange is the fast one.
class AdapterReadAll : public testing::TestWithParam<std::tuple<const Edition*, bool>> {
protected:
    const Edition* EditionOf() const { return std::get<0>(GetParam()); }
    bool Fast() const { return std::get<1>(GetParam()); }

    AdapterReadAll() {
        sim::SimulatorConfig config;
        config.Device.DeviceEdition = EditionOf();
        config.Device.Archives.Rings = {{{40, 12}, {20, 5}, {12, 3}, {64, 40}}};
        config.Device.Archives.Wrapped = true;
        config.Device.StartClock = sim::CivilTime{2024, 3, 5, 14, 7, 9};
        config.Device.FrozenClock = true;
        config.Link.Transport = sim::TransportKind::Tcp;
        simulator = std::make_unique<sim::Simulator>(config);
        simulator->Start();

        context.DeviceEdition = EditionOf();
        context.Queue = &loop;
        context.Store = persistence::SettingsStore(folder / "RX58Manager.reg");
        RX58ChanelSetup setup;
        setup.CurrentChanel = 2;
        setup.FastExchange = Fast() ? 1 : 0;
        EXPECT_TRUE(setup.Save(context.Store));
        // Replaces the program's channel choice: every setup gets an adapter channel aimed at this
        // fixture's adapter and simulator.
        context.MakeChanel = [this](const RX58ChanelSetup&, platform::UiQueue& ui) {
            // The serial line's settings, carried to the adapter.
            channels::MoxaRequest fields = OpenRequest(adapter, 1, 1000);
            fields.ReadIntervalTimeout = 20;
            // The data connection goes to the simulator's listening port.
            fields.DataPortBase = PortOf(simulator->Endpoint());
            // Matches the FastExchange flag saved in the setup above.
            fields.FastExchange = Fast() ? 1 : 0;
            tasks::ChanelPlan plan;
            plan.Chanel = std::make_unique<TMoxaQueueIDChanel>(ui);
            // fields is captured by copy because the plan outlives this factory call. Start
            // reports success as an empty string and failure as the channel's open error.
            plan.Start = [fields](TQueueIDChanel& chanel) {
                auto& adapter = static_cast<TMoxaQueueIDChanel&>(chanel);
                return adapter.Open(fields) == channels::OpenResult::Started
                           ? std::string()
                           : adapter.LastOpenError();
            };
            return plan;
        };
    }
    ~AdapterReadAll() override { simulator->Stop(); }

    // The runner that owns the task ticks it while the loop runs.
    bool RunToEnd(RX58Task& task) {
        return loop.RunUntil([&] { return task.GetState() >= tsDone; }, std::chrono::seconds(120));
    }

    platform::EventLoop loop;
    // Declared after the loop, so it is set up once the loop exists and undone before the loop is
    // destroyed.
    platform::MainQueueScope mainQueue{loop};
    TempFolder folder;
    tasks::TaskContext context;
    FakeAdapter adapter{1};
    std::unique_ptr<sim::Simulator> simulator;
};

TEST_P(AdapterReadAll, ReadsEverythingTheDeviceHolds) {
    RX58Valve data;
    {
        // The block ends the runner and its task before the snapshot and the adapter checks.
        tasks::TaskRunner runner(loop);
        auto& task = runner.Emplace<RX58ReadAllParamsTask>(context, &data, true);
        ASSERT_TRUE(RunToEnd(task));
        ASSERT_EQ(task.GetState(), tsDone) << task.GetStatusText();
        EXPECT_EQ(task.GetStatusText(), tasks::texts::ReadAllDone);
    }
    const sim::DeviceSnapshot s = simulator->Snapshot();
    EXPECT_EQ(data.Ident, s.Identification);
    EXPECT_EQ(BytesOf(data.HourArchive), s.Rings[0].NewestFirst());
    EXPECT_EQ(BytesOf(data.DayArchive), s.Rings[1].NewestFirst());
    EXPECT_EQ(BytesOf(data.MonthArchive), s.Rings[2].NewestFirst());
    EXPECT_EQ(BytesOf(data.Journal), s.Rings[3].NewestFirst());
    EXPECT_EQ(data.HourArchive.size(), 12u);

    // The adapter is stopped first, and then its recorded commands must be exactly these two.
    adapter.Stop();
    const std::vector<Bytes> commands = {MakeBytes({0x17, 0x04, 0x00, 0x4B, 0x00, 0x00}),
                                         MakeBytes({0x12, 0x02, 0x00, 0x01})};
    EXPECT_EQ(adapter.Commands(), commands) << "19200 bit/s, DTR low, RTS high, once";
    // The simulator saw no hang-up during the whole read.
    EXPECT_EQ(simulator->Stats().HangUps, 0);
}

INSTANTIATE_TEST_SUITE_P(EditionsAndExchanges, AdapterReadAll,
                         testing::Combine(testing::Values(&EditionV3, &EditionV2), testing::Bool()),
                         [](const auto& info) {
                             // Builds each name from V, the edition's ProtocolVersion and either
                             // Fast or Default.
                             return std::string("V") +
                                    std::to_string(std::get<0>(info.param)->ProtocolVersion) +
                                    (std::get<1>(info.param) ? "Fast" : "Default");
                         });

} // namespace
