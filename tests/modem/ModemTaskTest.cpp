/*
 * Runs the program's read tasks through the modem channel against the device simulator, which
 * serves a modem on a pseudo-terminal and answers dialled calls. Each test saves a channel setup
 * naming ModemName and a phone number in a private settings store. It starts the telephony service
 * in the shared TapiVault on the test loop with StartService, then has a TaskRunner drive a task
 * until it ends. The simulator writes its log from its own thread, so the log is read under a
 * mutex to see what the modem did. Each test runs once for each device edition.
 */
#include "channels/core/QueuedExchangeSink.h"
#include "channels/modem/TTapiQueueIDChanel.h"
#include "channels/modem/TtapiTexts.h"
#include "persistence/RX58ChanelSetup.h"
#include "platform/EventLoop.h"
#include "rx58sim/Simulator.h"
#include "support/ChanelEventLog.h"
#include "support/SimulatedModem.h"
#include "support/TempFolder.h"
#include "tasks/RX58ReadAllParamsTask.h"
#include "tasks/RX58ServiceTask.h"
#include "tasks/TaskRunner.h"
#include "tasks/TaskTexts.h"

#include <gtest/gtest.h>
#include <mutex>
#include <unistd.h>

// The read-all task on the program's own channel factory, dialling the
// simulated calculator through its modem front, with a private settings
// store that selects the modem and the program's telephony service on the
// test's loop.
namespace modemtest {
namespace {

using channels::testing::SettledThreadCount;
using channels::testing::ThreadBaseline;
using channels::testing::ThreadCount;

constexpr const char* ModemName = "Модем стенда";

class ModemTask : public ::testing::TestWithParam<const Edition*> {
protected:
    ModemTask() {
        // The archive counts checked later, 12, 5, 3 and 40 records, are the second members of
        // these four pairs.
        sim::SimulatorConfig config;
        config.Device.DeviceEdition = GetParam();
        config.Device.Archives.Rings = {{{40, 12}, {20, 5}, {12, 3}, {64, 40}}};
        config.Device.StartClock = sim::CivilTime{2024, 3, 5, 14, 7, 9};
        config.Device.FrozenClock = true;
        config.Link.Transport = sim::TransportKind::Pty;
        // The process id keeps this pseudo-terminal path apart from that of another test run at
        // the same time.
        config.Link.LinkPath =
            ::testing::TempDir() + "rx58-modem-task-" + std::to_string(::getpid());
        config.Link.Address = DeviceAddress;
        config.Link.Modem = true;
        config.Link.ModemSettings.AnswerDelayMs = 100;
        // The simulator's modem and the line use the same SimGuardTimeMs.
        config.Link.ModemSettings.GuardTimeMs = SimGuardTimeMs;
        // Called from the simulator's thread, so the log is guarded by logMutex, which Logged also
        // takes.
        config.Link.Log = [this](const std::string& line) {
            std::lock_guard lock(logMutex);
            log.push_back(line);
        };
        simulator = std::make_unique<sim::Simulator>(config);
        simulator->Start();
        line.Name = ModemName;
        line.Device = config.Link.LinkPath;
        line.GuardTime = std::chrono::milliseconds(SimGuardTimeMs);

        context.DeviceEdition = GetParam();
        context.Queue = &loop;
        // The settings file sits in the test's own temporary folder, so stored setups do not carry
        // over between tests.
        context.Store = persistence::SettingsStore(folder / "RX58Manager.reg");
    }
    ~ModemTask() override {
        // Empties the shared vault so that the next test starts without a service unless it starts
        // one. The test that never calls StartService relies on this.
        TapiVault().Clear();
        simulator->Stop();
    }

    // Saves CurrentChanel 1, the device address, ModemName and the phone number. The task reads
    // these from context.Store, as the empty-number test shows.
    void Store(const std::string& phone) {
        RX58ChanelSetup setup;
        setup.CurrentChanel = 1;
        setup.NetAddress = DeviceAddress;
        setup.ModemName = ModemName;
        setup.PhoneNumber = phone;
        ASSERT_TRUE(setup.Save(context.Store));
    }
    void StartService() {
        // Sets up the one line on the simulator's pseudo-terminal, with the TTapi on the test loop
        // so that its events arrive while Drive runs.
        ASSERT_TRUE(TapiVault().Make([&] {
            return std::make_unique<TTapi>(loop, std::vector<channels::ModemLineConfig>{line});
        }));
    }
    // Runs the loop, where the runner ticks the task as the main window
    // does, until `done`.
    bool Drive(const std::function<bool()>& done,
               std::chrono::seconds limit = std::chrono::seconds(120)) {
        return loop.RunUntil(done, limit);
    }
    bool RunToEnd(RX58Task& task) {
        // States at or past tsDone are final, so this covers both done and failed.
        return Drive([&] { return task.GetState() >= tsDone; });
    }
    bool Logged(const std::string& text) {
        std::lock_guard lock(logMutex);
        for (const std::string& entry : log) {
            if (entry.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // The calls have ended; with the simulator stopped no thread is left.
    void ExpectAllEnded() {
        // After the calls end, clears the vault and stops the simulator, whose threads would
        // otherwise still count against the baseline.
        EXPECT_TRUE(loop.RunUntil([] { return TapiVault().Get()->ActiveCalls() == 0; }, Patience));
        TapiVault().Clear();
        simulator->Stop();
        EXPECT_EQ(SettledThreadCount(baseline), baseline);
    }

    int baseline = ThreadBaseline();
    platform::EventLoop loop;
    TempFolder folder;
    tasks::TaskContext context;
    channels::ModemLineConfig line;
    std::mutex logMutex;
    std::vector<std::string> log;
    // After the log: the simulator's thread writes to it until it stops.
    std::unique_ptr<sim::Simulator> simulator;
    RX58Valve data;
};

TEST_P(ModemTask, AFullReadThroughADialledCall) {
    Store(AnsweredNumber);
    StartService();
    {
        // The runner lives in this block, so the task and its channel are gone before the device
        // snapshot and the thread check.
        tasks::TaskRunner runner(loop);
        auto& task = runner.Emplace<RX58ReadAllParamsTask>(context, &data, true);
        ASSERT_TRUE(RunToEnd(task));
        ASSERT_EQ(task.GetState(), tsDone) << task.GetStatusText();
        EXPECT_EQ(task.GetStatusText(), tasks::texts::ReadAllDone);
        EXPECT_EQ(task.GetChanel()->GetState(), csDisconnected);
    }
    const sim::DeviceSnapshot device = simulator->Snapshot();
    EXPECT_EQ(data.Ident, device.Identification);
    EXPECT_EQ(data.HourArchive.size(), 12u);
    EXPECT_EQ(data.DayArchive.size(), 5u);
    EXPECT_EQ(data.MonthArchive.size(), 3u);
    EXPECT_EQ(data.Journal.size(), 40u);
    EXPECT_TRUE(Logged("dialling 84951234567"));
    // The hang-up can reach the simulator after the task is done, so the test waits for it.
    EXPECT_TRUE(loop.RunUntil([&] { return Logged("call ended by ATH"); }, Patience));
    ExpectAllEnded();
}

TEST_P(ModemTask, TheFarEndHangingUpMidReadFailsTheTaskAsBrokenOff) {
    Store(AnsweredNumber);
    StartService();
    {
        tasks::TaskRunner runner(loop);
        auto& task = runner.Emplace<RX58ReadAllParamsTask>(context, &data, true);
        // Somewhere in the archives, well past the connection.
        ASSERT_TRUE(Drive([&] { return task.GetStep() >= 5 || task.GetState() >= tsDone; }));
        // The task must still be running when the carrier goes, or the failure below would not
        // come from the lost carrier.
        ASSERT_EQ(task.GetState(), tsRunning) << task.GetStatusText();
        simulator->LoseCarrier();
        ASSERT_TRUE(RunToEnd(task));
        EXPECT_EQ(task.GetState(), tsFailed);
        EXPECT_EQ(task.GetStatusText(), tasks::texts::ConnectionLost);
        EXPECT_EQ(task.GetChanel()->GetState(), csDisconnected);
    }
    ExpectAllEnded();
}

TEST_P(ModemTask, AnEmptyPhoneNumberFailsTheTaskAtOnceWithItsReason) {
    Store("");
    StartService();
    tasks::TaskRunner runner(loop);
    auto& task = runner.Emplace<RX58ReadAllParamsTask>(context, &data, true);
    ASSERT_TRUE(RunToEnd(task));
    EXPECT_EQ(task.GetState(), tsFailed);
    // The channel's own reason becomes the task's status text, and no line is opened.
    EXPECT_EQ(task.GetStatusText(), channels::text::NoPhoneNumber);
    ASSERT_NE(task.GetChanel(), nullptr);
    EXPECT_EQ(task.GetChanel()->GetState(), csDisconnected);
    EXPECT_EQ(TapiVault().Get()->ActiveCalls(), 0) << "no line was opened";
}

TEST_P(ModemTask, WithoutTheTelephonyServiceTheTaskFailsSayingSo) {
    Store(AnsweredNumber);
    tasks::TaskRunner runner(loop);
    auto& task = runner.Emplace<RX58ReadAllParamsTask>(context, &data, true);
    ASSERT_TRUE(RunToEnd(task));
    EXPECT_EQ(task.GetState(), tsFailed);
    // With no service in the vault, the task fails with TapiNotReady as its status text.
    EXPECT_EQ(task.GetStatusText(), channels::text::TapiNotReady);
}

TEST_P(ModemTask, BusyAndUnansweredNumbersFailTheTaskAsNotConnected) {
    StartService();
    for (const char* number : {BusyNumber, NoAnswerNumber}) {
        Store(number);
        tasks::TaskRunner runner(loop);
        auto& task = runner.Emplace<RX58ReadAllParamsTask>(context, &data, true);
        ASSERT_TRUE(RunToEnd(task)) << number;
        EXPECT_EQ(task.GetState(), tsFailed);
        // Busy and no answer both fail the task with the task's NotConnected text instead of the
        // call's reason, unlike the empty number, whose reason passes through.
        EXPECT_EQ(task.GetStatusText(), tasks::texts::NotConnected) << number;
    }
    ExpectAllEnded();
}

// The exchange log tells the call's course beside the frames: dialling,
// the connection, the hang-up, and why a call did not come about.
TEST_P(ModemTask, TheExchangeLogTellsTheCallsStates) {
    StartService();
    struct Case {
        const char* Number;
        std::vector<std::string> States;
    };
    const Case cases[] = {
        {AnsweredNumber,
         {std::string("Подключение: ") + ModemName + ", " + AnsweredNumber, "Набор номера",
          "Соединение установлено", "Канал открыт", "Вызов завершен"}},
        {BusyNumber, {"Набор номера", "Линия занята"}},
    };
    for (const Case& c : cases) {
        Store(c.Number);
        std::vector<std::string> states;
        int frames = 0;
        // Line events carry the call's state texts; every other event counts as a frame.
        auto sink = channels::QueuedExchangeSink::Make(loop, [&](const channels::ExchangeEvent& e) {
            if (e.Kind == channels::ExchangeKind::Line)
                states.push_back(e.Text);
            else
                ++frames;
        });
        context.ExchangeLog = sink;
        {
            tasks::TaskRunner runner(loop);
            RX58Calibration calibration{};
            // Each case runs a calibration read with its own runner and sink, and waits for the
            // call to be released before the block ends.
            auto& task = runner.Emplace<RX58ReadCalibrationParamsTask>(context, &calibration, true);
            ASSERT_TRUE(RunToEnd(task)) << c.Number;
            EXPECT_TRUE(
                loop.RunUntil([] { return TapiVault().Get()->ActiveCalls() == 0; }, Patience));
        }
        // Delivers sink events still queued on the loop before the lists are checked.
        loop.ProcessPending();
        std::string told;
        for (const std::string& state : states)
            told += state + "\n";
        // Each expected text is searched for from where the previous one was found, so the texts
        // must appear in this order, with other texts allowed between them.
        auto at = states.begin();
        for (const std::string& state : c.States) {
            at = std::find(at, states.end(), state);
            EXPECT_NE(at, states.end()) << c.Number << ": " << state << " in order, in\n" << told;
        }
        // Frames flow only on the answered call; the busy call never connects.
        EXPECT_EQ(frames > 0, c.Number == std::string(AnsweredNumber)) << c.Number;
        // Closed after each case, so that only the next case's sink receives events.
        sink->Close();
    }
    // Clears the context's sink before teardown, because the last sink has been closed.
    context.ExchangeLog = nullptr;
    ExpectAllEnded();
}

INSTANTIATE_TEST_SUITE_P(Editions, ModemTask, ::testing::Values(&EditionV3, &EditionV2),
                         [](const auto& info) { return info.param == &EditionV3 ? "V3" : "V2"; });

} // namespace
} // namespace modemtest
