#pragma once

#include "persistence/ProgramKeys.h"
#include "persistence/ProgramSettings.h"
#include "persistence/RX58ChanelSetup.h"
#include "rx58sim/Simulator.h"
#include "support/TempFolder.h"
#include "ui/main/TMainForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace window_testing {

// Runs the GUI's events until `done` holds or `limitMs` has passed; the
// bounded wait of every test here.
inline bool WaitFor(const std::function<bool()>& done, int limitMs = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Answers the next modal window (dialog or message box) with `answer` once
// it shows; what it was is kept for the test to look at.
class ModalAnswer {
public:
    // With a name, only the modal window of that object name is answered.
    explicit ModalAnswer(std::function<void(QWidget&)> answer, QString name = {})
        : Answer(std::move(answer)) {
        Poll.setInterval(20);
        QObject::connect(&Poll, &QTimer::timeout, [this, name] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || (!name.isEmpty() && modal->objectName() != name))
                return;
            Poll.stop();
            Seen = modal->objectName();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                Text = box->text();
                Title = box->windowTitle();
            }
            Answer(*modal);
        });
        Poll.start();
    }
    bool Answered() const { return !Poll.isActive(); }

    QString Seen, Text, Title;

private:
    std::function<void(QWidget&)> Answer;
    QTimer Poll;
};

// Presses a message box's button of the given role, or a dialog's named button.
inline std::function<void(QWidget&)> Press(QMessageBox::StandardButton button) {
    return [button](QWidget& w) {
        if (auto* box = qobject_cast<QMessageBox*>(&w))
            box->button(button)->click();
    };
}
inline std::function<void(QWidget&)> Click(const char* name) {
    return [name](QWidget& w) {
        if (auto* b = w.findChild<QAbstractButton*>(QString::fromUtf8(name)))
            b->click();
    };
}

inline sim::FillPlan SmallArchives() {
    sim::FillPlan plan;
    plan.Rings = {{{48, 20}, {16, 7}, {8, 4}, {32, 9}}};
    return plan;
}

// A window of one edition with a settings store of its own, pointed at a
// simulated calculator on a pseudo-terminal.
class WindowFixture : public ::testing::TestWithParam<const Edition*> {
protected:
    void SetUp() override {
        ::setenv(persistence::ConfigDirVariable, folder.Path().c_str(), 1);
        store = std::make_unique<persistence::SettingsStore>(folder / persistence::StoreFileName);
    }
    void TearDown() override {
        if (window) {
            window->close();
            WaitFor([this] { return window->IsClosed(); });
            window.reset();
        }
        if (simulator)
            simulator->Stop();
    }

    const Edition& edition() const { return *GetParam(); }

    void StartSimulator(const sim::FillPlan& plan = SmallArchives()) {
        sim::SimulatorConfig config;
        config.Device.DeviceEdition = &edition();
        config.Device.Archives = plan;
        config.Link.LinkPath = (folder / "ttyDevice").string();
        simulator = std::make_unique<sim::Simulator>(config);
        simulator->Start();
        UsePort(simulator->Endpoint(), 2);
    }
    void UsePort(const std::string& port, int interval = 2) {
        RX58ChanelSetup setup{};
        setup.ComPortName = port;
        setup.MonitoringInterval = interval;
        ASSERT_TRUE(setup.Save(*store));
    }
    void EnableCalibration(int value) {
        persistence::WriteProgramInteger(persistence::EnableCalibrationValue, value, *store);
    }
    TMainForm& MakeWindow() {
        window = std::make_unique<TMainForm>(edition(), TMainForm::Options{*store, {}});
        window->show();
        return *window;
    }

    QAction* action(const char* name) const {
        return window->findChild<QAction*>(QString::fromUtf8(name));
    }
    QString statusText() const {
        return window->findChild<QLabel*>(QStringLiteral("StatusText"))->text();
    }
    int progress() const {
        return window->findChild<QProgressBar*>(QStringLiteral("ProgressBar"))->value();
    }
    bool taskRunning() const {
        return window->GetCurrentTask() && window->GetCurrentTask()->GetState() == tsRunning;
    }
    // The task has ended and the window has taken note (actions enabled again).
    bool taskEnded() const {
        return window->GetCurrentTask() && !taskRunning() && !action("CancelAction")->isEnabled();
    }
    // "Считать данные" with the options dialog answered OK; waits for the end.
    bool ReadAll(int limitMs = 60000) {
        ModalAnswer ok(Click("BitBtn1"));
        action("ReadAllDataAction")->trigger();
        if (!WaitFor([&] { return ok.Answered(); }, 10000))
            return false;
        return WaitFor([this] { return taskEnded(); }, limitMs);
    }

    TempFolder folder;
    std::unique_ptr<persistence::SettingsStore> store;
    std::unique_ptr<sim::Simulator> simulator;
    std::unique_ptr<TMainForm> window;
};

inline std::string EditionName(const ::testing::TestParamInfo<const Edition*>& info) {
    return std::string("Edition") + info.param->Name;
}

} // namespace window_testing
