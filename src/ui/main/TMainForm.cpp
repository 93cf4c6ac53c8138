/*
 * Builds the program's main window and drives its device tasks. The constructor makes the UI queue
 * and, when none exists yet, the telephony object. FormCreate then makes the actions, menu,
 * toolbar, tabs, status bar and exchange log, and last the task runner. Each device action builds
 * a task from MakeTaskContext and hands it to InstallTask, which replaces the runner's task and
 * disables the other device actions. The runner reports back through TaskChanged and TaskEnded,
 * which refresh the views and call FinishTask. Closing hides the window, stops the task and polls
 * for modem calls to end before the window really closes and emits Finished.
 */
#include "ui/main/TMainForm.h"

#include "channels/modem/TTapi.h"
#include "channels/serial/comprt/ComList.h"
#include "device/Rx58datatypes.h"
#include "persistence/ProgramKeys.h"
#include "persistence/ProgramSettings.h"
#include "tasks/ProgramTapi.h"
#include "tasks/RX58MonitoringTask.h"
#include "tasks/RX58ReadAllParamsTask.h"
#include "tasks/RX58ServiceTask.h"
#include "ui/dialogs/SettingsStoreWarning.h"
#include "ui/dialogs/TChanelSetup.h"
#include "ui/dialogs/TReadParamsSetupDialog.h"
#include "ui/log/TActivityLamp.h"
#include "ui/log/TExchangeLogDock.h"
#include "ui/main/AboutBox.h"
#include "ui/main/EditionTexts.h"
#include "ui/main/HelpWindow.h"
#include "ui/main/MainActions.h"
#include "ui/main/ReportExport.h"
#include "ui/queue/QtUiQueue.h"
#include "ui/views/TArchiveFrame.h"
#include "ui/views/TCalibrationFrame.h"
#include "ui/views/TCurrentParamsFrame.h"
#include "ui/views/TSetupParamsFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <cstring>

// Resources of a static library are registered by name from outside any
// namespace.
static void InitMainWindowResources() {
    Q_INIT_RESOURCE(MainWindow);
}

namespace {

// The status-bar progress panel's width in pixels. The bar itself is 4 pixels less than
// StatusBarHeight, so it is 19 high.
constexpr int ProgressPanelWidth = 400;
constexpr int StatusBarHeight = 23;

// Empty when no telephony object is held in the vault.
std::vector<std::string> ModemLineNames() {
    std::vector<std::string> names;
    if (const TTapi* tapi = TapiVault().Get())
        for (const TAPI_DEVICE& device : tapi->GetDevices())
            names.push_back(device.Name);
    return names;
}

} // namespace

TMainForm::TMainForm(const Edition& edition, Options options, QWidget* parent)
    : QMainWindow(parent), EditionInUse(edition), Settings(std::move(options)) {
    InitMainWindowResources();
    setObjectName(QStringLiteral("MainForm"));
    // Made before the telephony object, whose factory lambda uses *Queue, and before FormCreate,
    // whose task runner takes it too.
    Queue = std::make_unique<ui::QtUiQueue>(this);
    // The telephony service lists the modem lines for the connection
    // dialog and places the calls of the modem channel.
    if (TapiVault().IsEmpty())
        MadeTapi =
            TapiVault().Make([this] { return tasks::MakeProgramTapi(*Queue, Settings.Store); });
    FormCreate();
    // A damaged settings file found while the window was made is told of
    // once the window shows.
    QTimer::singleShot(0, this, [this] { ui::WarnKeptAsideStores(this); });
}

TMainForm::~TMainForm() {
    // The task and its channel go before the queue they report on.
    Runner.reset();
    // A telephony object that existed before this window was made is left in the vault.
    if (MadeTapi)
        TapiVault().Clear();
}

void TMainForm::FormCreate() {
    setWindowTitle(QString::fromUtf8(ui::TextsOf(EditionInUse).Caption));
    // The starting size; FitTabsOnScreen may widen it and shrink it to the screen.
    resize(926, 755);
    setAcceptDrops(true);

    // The actions must exist before the menu and toolbar are built from them, and before
    // ConnectActions looks them up by name.
    ui::CreateMainActions(*this);
    ui::BuildMainMenu(*this, *menuBar());
    auto* toolBar = new QToolBar(QStringLiteral("Панель инструментов"), this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setMovable(false);
    ui::BuildMainToolBar(*this, *toolBar);
    addToolBar(Qt::TopToolBarArea, toolBar);

    CreateTabs();
    CreateStatusBar();
    CreateExchangeLog();
    ConnectActions();
    FitTabsOnScreen();

    // Made last, after every widget its event callbacks touch. No task runs yet, so Cancel starts
    // disabled.
    Runner = std::make_unique<tasks::TaskRunner>(*Queue, WindowTaskEvents());
    Action("CancelAction")->setEnabled(false);
    PageControl1->setCurrentIndex(0);
}

void TMainForm::FitTabsOnScreen() {
    // Wide enough that every tab's caption shows without scroll arrows,
    // where the screen has the room; never narrower than the form's own size.
    const int needed = PageControl1->tabBar()->sizeHint().width() + 24;
    int width = std::max(this->width(), needed);
    int height = this->height();
    if (const QScreen* screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        width = std::min(width, std::max(this->width(), room.width() * 95 / 100));
        height = std::min(height, room.height());
    }
    resize(width, height);
}

void TMainForm::CreateTabs() {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    setCentralWidget(PageControl1);

    CurrentParamsFrame = new TCurrentParamsFrame(EditionInUse, PageControl1);
    CurrentParamsFrame->InitCurrentParamsView();
    // A display only: nothing typed here is ever read. Read-only rather
    // than disabled, so that the values stay legible and can be copied.
    CurrentParamsFrame->SetReadOnly(true);
    PageControl1->addTab(CurrentParamsFrame, QStringLiteral("Текущие параметры"));

    SetupParamsFrame = new TSetupParamsFrame(EditionInUse, PageControl1);
    SetupParamsFrame->InitSetupParamsView();
    PageControl1->addTab(SetupParamsFrame, QStringLiteral("Настроечные параметры"));

    // Kind is the value GetArchiveFrame maps back to each frame. The tab order differs from kind
    // order: each totals tab follows its full archive.
    struct ArchiveTab {
        TArchiveFrame** Frame;
        const char* Name;
        const char* Caption;
        int Kind;
    };
    const ArchiveTab archiveTabs[] = {
        {&HourArchiveFrame, "HourArchiveFrame", "Часовой архив", 0},
        {&DayArchiveFrame, "DayArchiveFrame", "Суточный архив", 1},
        {&DayTotalArchiveFrame, "DayTotalArchiveFrame", "Итоговый суточный архив", 4},
        {&MonthArchiveFrame, "MonthArchiveFrame", "Месячный архив", 2},
        {&MonthTotalArchiveFrame, "MonthTotalArchiveFrame", "Итоговый месячный архив", 5},
        {&JournalFrame, "JournalFrame", "Журнал", 3},
    };
    for (const ArchiveTab& tab : archiveTabs) {
        auto* frame = new TArchiveFrame(EditionInUse, PageControl1);
        frame->setObjectName(QString::fromUtf8(tab.Name));
        frame->SetArchiveKind(tab.Kind);
        PageControl1->addTab(frame, QString::fromUtf8(tab.Caption));
        *tab.Frame = frame;
    }

    // The calibration tab is for service staff: only when switched on in
    // the settings, and the switch is written back as 0 otherwise, so that
    // it can be found and changed.
    if (persistence::ReadProgramInteger(persistence::EnableCalibrationValue, 0, Settings.Store) !=
        0) {
        CalibrationFrame = new TCalibrationFrame(PageControl1);
        PageControl1->addTab(CalibrationFrame, QStringLiteral("Калибровка"));
        // The frame's own read and write buttons run the same slots as the menu's calibration
        // actions.
        connect(CalibrationFrame, &TCalibrationFrame::ReadCalibrationRequested, this,
                &TMainForm::ReadCalibrParamsActionExecute);
        connect(CalibrationFrame, &TCalibrationFrame::WriteCalibrationRequested, this,
                &TMainForm::WriteCalibrParamsActionExecute);
    } else {
        persistence::WriteProgramInteger(persistence::EnableCalibrationValue, 0, Settings.Store);
    }
}

void TMainForm::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    // ExportReport finds this bar by its object name. Its range is a percentage.
    ProgressBar = new QProgressBar(bar);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    ProgressBar->setFixedSize(ProgressPanelWidth, StatusBarHeight - 4);
    // Added as normal widgets, so a temporary status-bar message may cover the bar and the text.
    // The lamps and the demonstration label are permanent widgets and stay visible.
    bar->addWidget(ProgressBar);
    StatusText = new QLabel(bar);
    StatusText->setObjectName(QStringLiteral("StatusText"));
    StatusText->setMinimumWidth(50);
    bar->addWidget(StatusText, 1);
    // The channel lights them while a request goes out and a reply comes in.
    TxLamp =
        new TActivityLamp(QStringLiteral("TX"), QStringLiteral("Передача: запрос прибору"), bar);
    TxLamp->setObjectName(QStringLiteral("TxLamp"));
    bar->addPermanentWidget(TxLamp);
    RxLamp = new TActivityLamp(QStringLiteral("RX"), QStringLiteral("Приём: ответ прибора"), bar);
    RxLamp->setObjectName(QStringLiteral("RxLamp"));
    bar->addPermanentWidget(RxLamp);
    // The demonstration label is shown only when the options carry a note.
    if (!Settings.DemoNote.empty()) {
        auto* demo = new QLabel(QStringLiteral("Демонстрация"), bar);
        demo->setObjectName(QStringLiteral("DemoNote"));
        demo->setToolTip(QString::fromStdString(Settings.DemoNote));
        demo->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; padding: 0 6px; }"));
        bar->addPermanentWidget(demo);
    }
}

void TMainForm::ConnectActions() {
    // Maps each action's object name to its slot. Every connection made from this table is queued.
    const struct {
        const char* Name;
        void (TMainForm::*Slot)();
    } handlers[] = {
        {"FileOpen", &TMainForm::FileOpenExecute},
        {"FileSaveAs", &TMainForm::FileSaveAsExecute},
        {"ExcelExport", &TMainForm::ExcelExportExecute},
        {"ReadAllDataAction", &TMainForm::ReadAllDataActionExecute},
        {"SetSetupParamsAction", &TMainForm::SetSetupParamsActionExecute},
        {"MonitoringAction", &TMainForm::MonitoringActionExecute},
        {"CancelAction", &TMainForm::CancelActionExecute},
        {"ChanelTypeAction", &TMainForm::ChanelTypeActionExecute},
        {"RouteAction", &TMainForm::RouteActionExecute},
        {"SetCurrentTime", &TMainForm::SetCurrentTimeExecute},
        {"ClearArchive", &TMainForm::ClearArchiveExecute},
        {"InfoAction", &TMainForm::InfoActionExecute},
        {"HelpAction", &TMainForm::HelpActionExecute},
        {"ReadCalibrParamsAction", &TMainForm::ReadCalibrParamsActionExecute},
        {"WriteCalibrParamsAction", &TMainForm::WriteCalibrParamsActionExecute},
    };
    for (const auto& h : handlers) {
        // Queued: a handler that opens a modal dialog must not run inside
        // the menu's or the shortcut's own event handling.
        connect(Action(h.Name), &QAction::triggered, this, h.Slot, Qt::QueuedConnection);
    }
    // Exit also goes through close(), and so through closeEvent's delayed closing.
    connect(Action("FileExit"), &QAction::triggered, this, &QWidget::close, Qt::QueuedConnection);
}

// Both callbacks route the runner's reports to this window. The route dialog runs with the runner
// set to other events, and RouteActionExecute sets these back afterwards.
tasks::TaskRunnerEvents TMainForm::WindowTaskEvents() {
    return {[this](RX58Task& task) { TaskChanged(task); },
            [this](RX58Task& task, tasks::TaskOutcome o) { TaskEnded(task, o); }};
}

QAction* TMainForm::Action(const char* name) const {
    // Searches only the window's direct children, by object name.
    return findChild<QAction*>(QString::fromUtf8(name), Qt::FindDirectChildrenOnly);
}

// The same kind numbers as the table in CreateTabs. Any other value gives null.
TArchiveFrame* TMainForm::GetArchiveFrame(int kind) const {
    switch (kind) {
    case 0:
        return HourArchiveFrame;
    case 1:
        return DayArchiveFrame;
    case 2:
        return MonthArchiveFrame;
    case 3:
        return JournalFrame;
    case 4:
        return DayTotalArchiveFrame;
    case 5:
        return MonthTotalArchiveFrame;
    default:
        return nullptr;
    }
}

// --- Tasks ---------------------------------------------------------------

tasks::TaskContext TMainForm::MakeTaskContext() const {
    // The edition, queue, log sink and lamps are passed as pointers into this window.
    tasks::TaskContext context;
    context.DeviceEdition = &EditionInUse;
    context.Queue = Queue.get();
    context.Store = Settings.Store;
    context.ExchangeLog = ExchangeLogDock->Sink();
    context.RxLamp = RxLamp;
    context.TxLamp = TxLamp;
    // Unstored settings are copied into the lambdas now, so a task already made keeps what was
    // chosen when it was made. The lambdas overwrite what the task loaded from the store.
    if (UnstoredChanelSetup)
        context.AdjustSetup = [setup = *UnstoredChanelSetup](RX58ChanelSetup& loaded) {
            loaded = setup;
        };
    if (UnstoredReadSettings)
        context.AdjustReadSettings = [options = *UnstoredReadSettings](ReadSettings& loaded) {
            loaded = options;
        };
    return context;
}

bool TMainForm::InstallTask(std::unique_ptr<RX58Task> task) {
    // During closing nothing new is installed, and the runner is left alone.
    if (!task || Closing)
        return false;
    // Deleting the previous task ends it and closes its channel.
    RX58Task& installed = Runner->Install(std::move(task));
    // The bar restarts from 0 for the new task. Setting the step to -1 makes the first pause step
    // of a monitoring run count as a new reading.
    Progress.Reset();
    LastMonitoringStep = -1;
    Action("CancelAction")->setEnabled(true);
    for (const char* name :
         {"ChanelTypeAction", "ReadAllDataAction", "SetSetupParamsAction", "MonitoringAction"})
        Action(name)->setEnabled(false);
    // Started only after the actions are disabled, so a queued action cannot slip in a second
    // task.
    installed.Start();
    return true;
}

// Cancel passes true twice. TaskEnded keeps the status text so its result or error stays visible.
void TMainForm::FinishTask(bool resetProgress, bool clearStatus) {
    // The runner keeps ticking a stopped task until its channel has closed.
    Runner->Stop();
    Action("CancelAction")->setEnabled(false);
    for (const char* name :
         {"ChanelTypeAction", "ReadAllDataAction", "SetSetupParamsAction", "MonitoringAction"})
        Action(name)->setEnabled(true);
    if (resetProgress) {
        Progress.Reset();
        ProgressBar->setValue(0);
    }
    if (clearStatus) {
        StatusText->clear();
        StatusText->setToolTip({});
    }
}

void TMainForm::ShowTaskProgress(RX58Task& task) {
    // A task's own figure may fall back (the read-all task's does once the
    // archive counters are known); the bar shown never does.
    ProgressBar->setValue(Progress.Update(task));
    StatusText->setText(QString::fromStdString(task.GetStatusText()));
    // The panel keeps the task's own text; the tooltip adds the port and the
    // system's reason when the line itself failed.
    StatusText->setToolTip(QString::fromStdString(task.GetFailureText()));
}

void TMainForm::TaskChanged(RX58Task& task) {
    ShowTaskProgress(task);
    // Only monitoring refreshes the views while it runs. Other tasks only show progress.
    if (task.GetKind() != tkMonitoring)
        return;
    // A reading is complete when the pause step is entered: the views
    // follow once per cycle, ViewData stays as the last read left it.
    const int pause = static_cast<RX58MonitoringTask&>(task).PauseStep();
    const int step = task.GetStep();
    // With pause step 3, the steps 0, 1, 2, 3, 3, 0, 1, 2, 3 refresh the views twice: once on each
    // first arrival at 3. The views refresh only while the task is in the running state.
    if (step == pause && LastMonitoringStep != pause && task.GetState() == tsRunning) {
        CurrentParamsFrame->ShowCurrentParams(TaskData.CurrentParams);
        SetupParamsFrame->ShowSetupParams(TaskData.SetupParams);
        if (CalibrationFrame)
            CalibrationFrame->ShowAdcCodes(TaskData.CurrentParams);
    }
    LastMonitoringStep = step;
}

void TMainForm::TaskEnded(RX58Task& task, tasks::TaskOutcome outcome) {
    // Only a completed read-all replaces ViewData; a failed or cancelled read leaves the views as
    // they were.
    if (outcome == tasks::TaskOutcome::Done && task.GetKind() == tkReadAll) {
        ViewData = TaskData;
        ShowViewData();
        // The setup image brings the device's calibration values along:
        // shown, so that a file saved now carries them and not an empty
        // calibration view's zeros.
        if (static_cast<tasks::RX58ParamsReadTask&>(task).GetCalibration(CalibrationData) &&
            CalibrationFrame)
            CalibrationFrame->ShowCalibration(CalibrationData);
    }
    // A calibration read only fills the calibration view. The other views and ViewData stay as
    // they are.
    if (outcome == tasks::TaskOutcome::Done && task.GetKind() == tkReadCalibration &&
        CalibrationFrame)
        CalibrationFrame->ShowCalibration(CalibrationData);
    // The result or error text stays in the status bar.
    FinishTask(true, false);
    // The task loaded the settings: a damaged file it found is told of.
    QTimer::singleShot(0, this, [this] { ui::WarnKeptAsideStores(this); });
}

void TMainForm::ShowViewData() {
    CurrentParamsFrame->ShowCurrentParams(ViewData.CurrentParams);
    SetupParamsFrame->ShowSetupParams(ViewData.SetupParams);
    ShowArchives();
    if (CalibrationFrame)
        CalibrationFrame->ShowAdcCodes(ViewData.CurrentParams);
}

void TMainForm::ShowArchives() {
    HourArchiveFrame->ShowHourArchive(ViewData.HourArchive);
    // The totals frames are fed the same day and month archives as the full frames; only the kind
    // argument differs.
    DayArchiveFrame->ShowFullArchive(ViewData.DayArchive, 1);
    MonthArchiveFrame->ShowFullArchive(ViewData.MonthArchive, 2);
    DayTotalArchiveFrame->ShowFullArchive(ViewData.DayArchive, 4);
    MonthTotalArchiveFrame->ShowFullArchive(ViewData.MonthArchive, 5);
    JournalFrame->ShowJournal(ViewData.Journal);
}

// Cancel is the default button, so pressing Enter does not confirm a change to the device.
bool TMainForm::Confirm(const QString& text) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Внимание"), text,
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("ConfirmBox"));
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

void TMainForm::ReadAllDataActionExecute() {
    // Checked again because the queued call may arrive after another handler has installed a task
    // and disabled this action.
    if (!Action("ReadAllDataAction")->isEnabled())
        return;
    TReadParamsSetupDialog dialog(Settings.Store, UnstoredReadSettings, this);
    const int answer = dialog.exec();
    // Runs whatever the answer was, since the dialog read the settings.
    ui::WarnKeptAsideStores(this);
    if (answer != QDialog::Accepted)
        return;
    // Settings that were stored are read back by the task itself. Settings that were not stored
    // are kept for the rest of this run.
    if (dialog.Stored())
        UnstoredReadSettings.reset();
    else
        UnstoredReadSettings = dialog.Collected();
    // Cleared so that the task fills an empty record.
    TaskData.Clear();
    InstallTask(std::make_unique<RX58ReadAllParamsTask>(MakeTaskContext(), &TaskData, false));
}

void TMainForm::MonitoringActionExecute() {
    if (!Action("MonitoringAction")->isEnabled())
        return;
    TaskData.Clear();
    InstallTask(std::make_unique<RX58MonitoringTask>(MakeTaskContext(), &TaskData, false));
}

void TMainForm::SetSetupParamsActionExecute() {
    if (!Action("SetSetupParamsAction")->isEnabled())
        return;
    // The values typed in the setup view are encoded into a zeroed 512-byte image, then the image
    // is handed to the write task.
    RX58SetupParams params{};
    SetupParamsFrame->ReadSetupParams(params);
    std::uint8_t image[512] = {};
    EncodeSetupParams(EditionInUse, params, image);
    SwapSetupImage(EditionInUse, image);
    InstallTask(std::make_unique<RX58WriteAllParamsTask>(MakeTaskContext(), image, false));
}

// No enabled check here, unlike the other device actions; only the user's confirmation.
void TMainForm::SetCurrentTimeExecute() {
    if (!Confirm(QStringLiteral("Дата и время в приборе будут изменены на текущие")))
        return;
    InstallTask(std::make_unique<RX58WriteCurrentTimeTask>(MakeTaskContext(), false));
}

void TMainForm::ClearArchiveExecute() {
    if (!Confirm(QStringLiteral("Счетчики и все архивы в приборе будут очищены")))
        return;
    InstallTask(std::make_unique<RX58ClearArchiveTask>(MakeTaskContext(), false));
}

void TMainForm::ReadCalibrParamsActionExecute() {
    InstallTask(std::make_unique<RX58ReadCalibrationParamsTask>(MakeTaskContext(), &CalibrationData,
                                                                false));
}

// Nothing to write without the calibration tab, whose edits are the only source.
void TMainForm::WriteCalibrParamsActionExecute() {
    if (!CalibrationFrame)
        return;
    CalibrationFrame->ReadCalibration(CalibrationData);
    InstallTask(std::make_unique<RX58WriteCalibrationParamsTask>(MakeTaskContext(), CalibrationData,
                                                                 false));
}

void TMainForm::CancelActionExecute() {
    if (!Action("CancelAction")->isEnabled())
        return;
    FinishTask(true, true);
}

void TMainForm::ChanelTypeActionExecute() {
    if (!Action("ChanelTypeAction")->isEnabled())
        return;
    // The dialog offers the serial ports present now and the modem lines of the telephony object.
    TChanelSetup::Sources sources{Settings.Store, UnstoredChanelSetup, ComPortList().Names(),
                                  ModemLineNames()};
    TChanelSetup dialog(std::move(sources), this);
    const int answer = dialog.exec();
    ui::WarnKeptAsideStores(this);
    if (answer != QDialog::Accepted)
        return;
    // As with the read settings, a setup that could not be stored still applies to this run's
    // tasks.
    if (dialog.Stored())
        UnstoredChanelSetup.reset();
    else
        UnstoredChanelSetup = dialog.Collected();
}

void TMainForm::InfoActionExecute() {
    ui::MakeAboutBox(EditionInUse, this)->exec();
}

void TMainForm::HelpActionExecute() {
    ui::ShowUserGuide(this);
}

void TMainForm::ExcelExportExecute() {
    // The returned path is not used; the signal is emitted whether or not a file was written.
    ui::ExportReport(*this);
    emit ExcelExportRequested();
}

// --- Closing -------------------------------------------------------------

void TMainForm::closeEvent(QCloseEvent* event) {
    // Reached on the second close(), from WaitForCallsToEnd, once the task and calls are over.
    if (Closed) {
        event->accept();
        return;
    }
    // The window goes now; the program ends once the task's channel has
    // closed and a modem has hung up, or when the limit has passed.
    event->ignore();
    hide();
    // A repeated close request while closing only hides the window again.
    if (!Closing)
        BeginClosing();
}

void TMainForm::BeginClosing() {
    Closing = true;
    // Sets the deadline by which waiting ends, whether or not calls are still active.
    CloseBy = std::chrono::steady_clock::now() + CloseLimit;
    // Every direct child action is disabled, so no task can start while closing.
    for (QAction* action : findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
        action->setEnabled(false);
    // Told after the close event has returned, even when nothing runs.
    Runner->Stop(
        [this](tasks::StopOutcome) {
            QMetaObject::invokeMethod(this, &TMainForm::WaitForCallsToEnd, Qt::QueuedConnection);
        },
        std::chrono::duration_cast<std::chrono::milliseconds>(CloseLimit));
}

// Polls every 100 ms while this window's telephony object still has active calls and the deadline
// has not passed. Then it clears the runner, marks the window closed and closes it for good.
void TMainForm::WaitForCallsToEnd() {
    const TTapi* tapi = TapiVault().Get();
    const bool callsLeft = MadeTapi && tapi && tapi->ActiveCalls() > 0;
    if (callsLeft && std::chrono::steady_clock::now() < CloseBy) {
        QTimer::singleShot(100, this, &TMainForm::WaitForCallsToEnd);
        return;
    }
    Runner->Clear();
    Closed = true;
    close();
    emit Finished();
}
