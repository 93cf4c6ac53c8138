#pragma once

#include "device/Rx58Valve.h"
#include "editions/Edition.h"
#include "persistence/RX58ChanelSetup.h"
#include "persistence/ReadSettings.h"
#include "persistence/SettingsStore.h"
#include "tasks/RX58Task.h"
#include "tasks/ReadProgress.h"
#include "tasks/TaskRunner.h"

#include <QMainWindow>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QProgressBar;
class QTabWidget;
class QTimer;
class TActivityLamp;
class TArchiveFrame;
class TExchangeLogDock;
class TCalibrationFrame;
class TCurrentParamsFrame;
class TSetupParamsFrame;

namespace ui {
class QtUiQueue;
}

// The program's main window: the tabbed views of one device's data, the
// actions that start device tasks, the status bar with the running task's
// progress and text, and the archive files.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    struct Options {
        persistence::SettingsStore Store = persistence::SettingsStore::ForCurrentUser();
        // Non-empty: a demonstration run, said in the status bar (this text
        // is the label's tooltip).
        std::string DemoNote;
    };

    TMainForm(const Edition& edition, Options options, QWidget* parent = nullptr);
    ~TMainForm() override;

    const Edition& GetEdition() const { return EditionInUse; }
    const RX58Valve& GetViewData() const { return ViewData; }
    RX58Task* GetCurrentTask() const { return Runner ? Runner->Task() : nullptr; }
    TCurrentParamsFrame* GetCurrentParamsFrame() const { return CurrentParamsFrame; }
    TSetupParamsFrame* GetSetupParamsFrame() const { return SetupParamsFrame; }
    TCalibrationFrame* GetCalibrationFrame() const { return CalibrationFrame; }
    TExchangeLogDock* GetExchangeLogDock() const { return ExchangeLogDock; }
    TArchiveFrame* GetArchiveFrame(int kind) const;
    // True once the window has finished closing (a task's channel closed).
    bool IsClosed() const { return Closed; }

    // Reads an archive file into the views; failures in a message box.
    // True when the whole file was read.
    bool FileOpenAccept(const QString& path);
    // Writes the archive file from the views; failures in a message box.
    bool FileSaveAsAccept(const QString& path);
    // The name the save dialog offers.
    QString FileSaveAsBeforeExecute() const;

    // The longest a closing window waits for a task's channel to close.
    static constexpr std::chrono::seconds CloseLimit{15};

signals:
    // The window has closed for good: no task or call is left.
    void Finished();
    // "Экспорт в Excel" was chosen: the report builds from the views.
    void ExcelExportRequested();

public slots:
    void ReadAllDataActionExecute();
    void MonitoringActionExecute();
    void SetSetupParamsActionExecute();
    void SetCurrentTimeExecute();
    void ClearArchiveExecute();
    void ReadCalibrParamsActionExecute();
    void WriteCalibrParamsActionExecute();
    void CancelActionExecute();
    void ChanelTypeActionExecute();
    void InfoActionExecute();
    void HelpActionExecute();
    void ExcelExportExecute();
    void FileOpenExecute();
    void FileSaveAsExecute();
    // "Маршрут…": a route file, a folder for its files, and the route dialog.
    void RouteActionExecute();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormCreate();
    void CreateTabs();
    void FitTabsOnScreen();
    void CreateStatusBar();
    // The "Журнал обмена" panel and its entry in the menu "Вид".
    void CreateExchangeLog();
    void ConnectActions();
    QAction* Action(const char* name) const;

    tasks::TaskContext MakeTaskContext() const;
    bool InstallTask(std::unique_ptr<RX58Task> task);
    void FinishTask(bool resetProgress, bool clearStatus);
    void ShowTaskProgress(RX58Task& task);
    // Every view from ViewData.
    void ShowViewData();
    void ShowArchives();
    bool Confirm(const QString& text);
    void ShowFileError(const QString& text);

    tasks::TaskRunnerEvents WindowTaskEvents();
    // What the task runner tells: the task shows something new; it ended.
    void TaskChanged(RX58Task& task);
    void TaskEnded(RX58Task& task, tasks::TaskOutcome outcome);

    // Closing: stops the task, then waits (on the queue, never blocking)
    // for its channel and for a modem's hang-up.
    void BeginClosing();
    void WaitForCallsToEnd();

    const Edition& EditionInUse;
    Options Settings;
    std::unique_ptr<ui::QtUiQueue> Queue;
    bool MadeTapi = false;

    RX58Valve TaskData;
    RX58Valve ViewData;
    RX58Calibration CalibrationData{};
    // Ticks the one task every 100 ms; installing a task deletes the last.
    std::unique_ptr<tasks::TaskRunner> Runner;
    // Settings chosen in this run that could not be stored: tasks use them.
    std::optional<RX58ChanelSetup> UnstoredChanelSetup;
    std::optional<ReadSettings> UnstoredReadSettings;

    QTabWidget* PageControl1 = nullptr;
    TCurrentParamsFrame* CurrentParamsFrame = nullptr;
    TSetupParamsFrame* SetupParamsFrame = nullptr;
    TArchiveFrame* HourArchiveFrame = nullptr;
    TArchiveFrame* DayArchiveFrame = nullptr;
    TArchiveFrame* DayTotalArchiveFrame = nullptr;
    TArchiveFrame* MonthArchiveFrame = nullptr;
    TArchiveFrame* MonthTotalArchiveFrame = nullptr;
    TArchiveFrame* JournalFrame = nullptr;
    TCalibrationFrame* CalibrationFrame = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLabel* StatusText = nullptr;
    TActivityLamp* TxLamp = nullptr;
    TActivityLamp* RxLamp = nullptr;
    TExchangeLogDock* ExchangeLogDock = nullptr;

    // The bar never falls while one task runs.
    tasks::ReadProgress Progress;
    // The monitoring step seen at the last change: a reading is complete
    // when the pause step is entered.
    int LastMonitoringStep = -1;

    // Where the file dialogs open: the folder of the last file.
    QString LastFolder;
    class FileViews;

    bool Closing = false;
    bool Closed = false;
    std::chrono::steady_clock::time_point CloseBy{};
};
