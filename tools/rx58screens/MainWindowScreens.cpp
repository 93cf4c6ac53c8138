// The main window on each of its tabs after a demonstration read (a real
// read of the in-process simulator over a pseudo-terminal, the calibration
// tab switched on), the two settings dialogs and the About box.
#include "ScreenRegistry.h"
#include "ScreenStore.h"
#include "persistence/ProgramKeys.h"
#include "persistence/ProgramSettings.h"
#include "persistence/RX58ChanelSetup.h"
#include "rx58sim/Simulator.h"
#include "ui/dialogs/TChanelSetup.h"
#include "ui/dialogs/TReadParamsSetupDialog.h"
#include "ui/main/AboutBox.h"
#include "ui/main/TMainForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

screens::ScreenStore& Store() {
    static screens::ScreenStore store;
    return store;
}

// The window of the edition after "Считать данные" against the simulator;
// null when the read did not end done within its bound. `prepare` is done
// to the window before the read; `faults` are the simulator's.
std::unique_ptr<TMainForm> WindowAfterRead(const Edition& edition, int tab,
                                           const std::function<void(TMainForm&)>& prepare = {},
                                           const sim::FaultConfig& faults = {}) {
    sim::SimulatorConfig config;
    config.Device.DeviceEdition = &edition;
    config.Device.Archives.Rings = {{{96, 30}, {31, 12}, {12, 6}, {64, 15}}};
    config.Device.StartClock = sim::CivilTime{2026, 3, 14, 10, 30, 0};
    config.Device.FrozenClock = true;
    config.Link.LinkPath = (Store().Folder / "ttyRX58").string();
    sim::Simulator simulator(config);
    simulator.SetFaults(faults);
    simulator.Start();

    RX58ChanelSetup setup{};
    setup.ComPortName = simulator.Endpoint();
    setup.MonitoringInterval = 2;
    setup.Save(Store().Store);
    persistence::WriteProgramInteger(persistence::EnableCalibrationValue, 1, Store().Store);

    auto window = std::make_unique<TMainForm>(
        edition, TMainForm::Options{Store().Store,
                                    "Демонстрация: симулятор прибора на " + simulator.Endpoint()});
    // The read-data options are answered OK as soon as they show.
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&answer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* ok = modal->findChild<QAbstractButton*>(QStringLiteral("BitBtn1")))
                ok->click();
            answer.stop();
        }
    });
    answer.start();
    if (prepare)
        prepare(*window);
    window->ReadAllDataActionExecute();
    QElapsedTimer clock;
    clock.start();
    // Ended, and taken in by the window (views, actions, status text).
    const QAction* cancel = window->findChild<QAction*>(QStringLiteral("CancelAction"));
    const auto ended = [&] {
        const RX58Task* task = window->GetCurrentTask();
        return task && task->GetState() >= tsDone && !cancel->isEnabled();
    };
    while (!ended() && clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    simulator.Stop();
    if (!ended() || window->GetCurrentTask()->GetState() != tsDone)
        return nullptr;
    window->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(tab);
    return window;
}

constexpr QSize WindowSize{1100, 820};

// One screen per tab, "main-window-tab0" to "main-window-tab8".
const std::vector<screens::ScreenRegistration> MainTabs = [] {
    std::vector<screens::ScreenRegistration> tabs;
    for (int tab = 0; tab < 9; ++tab)
        tabs.emplace_back(
            "main-window-tab" + std::to_string(tab),
            [tab](const screens::ScreenContext& c) -> std::unique_ptr<QWidget> {
                return WindowAfterRead(c.Ed, tab);
            },
            WindowSize);
    return tabs;
}();

// The exchange log open under the current parameters, after a read over a
// line that damages some replies and loses a few.
const screens::ScreenRegistration ExchangeLog{
    "main-window-exchange-log",
    [](const screens::ScreenContext& c) -> std::unique_ptr<QWidget> {
        sim::FaultConfig faults;
        faults.CorruptShare = 0.08;
        faults.DropShare = 0.03;
        faults.Seed = 7;
        return WindowAfterRead(
            c.Ed, 0,
            [](TMainForm& window) {
                window.findChild<QAction*>(QStringLiteral("ExchangeLogAction"))->trigger();
            },
            faults);
    },
    WindowSize};

const screens::ScreenRegistration ChanelSetupDialog{
    "dialog-chanel-setup", [](const screens::ScreenContext&) -> std::unique_ptr<QWidget> {
        RX58ChanelSetup setup{};
        setup.Load(Store().Store);
        setup.ComPortName = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
        setup.MonitoringInterval = 6;
        return std::make_unique<TChanelSetup>(TChanelSetup::Sources{
            Store().Store,
            setup,
            {"COM1", "COM2", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"},
            {"Модем на COM2"}});
    }};

const screens::ScreenRegistration ReadParamsDialog{
    "dialog-read-params", [](const screens::ScreenContext&) -> std::unique_ptr<QWidget> {
        return std::make_unique<TReadParamsSetupDialog>(Store().Store);
    }};

const screens::ScreenRegistration About{
    "dialog-about", [](const screens::ScreenContext& c) -> std::unique_ptr<QWidget> {
        return ui::MakeAboutBox(c.Ed, nullptr);
    }};

} // namespace
