// The whole window against a simulated calculator on a pseudo-terminal:
// reading, failing, cancelling, monitoring, confirmations, files, closing.
#include "WindowFixture.h"
#include "persistence/ArchiveFileReader.h"
#include "ui/views/TArchiveFrame.h"
#include "ui/views/TCalibrationFrame.h"
#include "ui/views/TCurrentParamsFrame.h"
#include "ui/views/TSetupParamsFrame.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <unistd.h>

using namespace window_testing;

namespace {

// Copies the first size bytes of each record, as the archive layout gives them, so the lists
// compare with the device rings byte for byte. For example, with size 16 each journal record
// yields one 16-byte vector.
template <class Record>
std::vector<std::vector<std::uint8_t>> Bytes(const std::vector<Record>& list, int size) {
    std::vector<std::vector<std::uint8_t>> out;
    for (const Record& r : list) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&r);
        out.emplace_back(p, p + size);
    }
    return out;
}

// A 16-bit count of the file header, little-endian.
std::size_t read_count(const std::string& bytes, std::size_t at) {
    // For example, bytes 0x34 then 0x12 starting at at give 0x1234.
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

std::string ThreadName(const std::string& task) {
    // Reads the name the kernel keeps for the task with this id; if the file cannot be read, the
    // result is an empty string.
    std::ifstream in("/proc/self/task/" + task + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// Threads of this process that carry no name of their own: the program's
// (the channel's worker, a call's thread), not the toolkit's, which names
// its threads and may start them at any time.
int ThreadCount() {
    // The main thread's id equals the process id, so its name is the process name that any unnamed
    // thread carries.
    const std::string program = ThreadName(std::to_string(::getpid()));
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/task")) {
        // Entries starting with a dot are the directory's own . and .. links.
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.' && ThreadName(entry->d_name) == program)
                ++count;
        ::closedir(dir);
    }
    return count;
}

class MainWindowTest : public WindowFixture {};

TEST_P(MainWindowTest, StartsWithTheEditionsCaptionTabsAndIdleActions) {
    TMainForm& form = MakeWindow();
    // The caption depends on the protocol version: version 3 has its own title.
    EXPECT_EQ(form.windowTitle().toStdString(),
              edition().ProtocolVersion == 3 ? "YTK36.1.7 Менеджер 3.x" : "YTK36.1.7 Менеджер");
    auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    ASSERT_NE(tabs, nullptr);
    const char* captions[] = {"Текущие параметры",       "Настроечные параметры",
                              "Часовой архив",           "Суточный архив",
                              "Итоговый суточный архив", "Месячный архив",
                              "Итоговый месячный архив", "Журнал"};
    ASSERT_EQ(tabs->count(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(tabs->tabText(i).toStdString(), captions[i]);
    EXPECT_EQ(tabs->currentIndex(), 0);
    // The current values are a display: nothing in it takes typing.
    auto* q1 = form.GetCurrentParamsFrame()->findChild<QLineEdit*>(QStringLiteral("Q1"));
    ASSERT_NE(q1, nullptr);
    EXPECT_TRUE(q1->isReadOnly());
    // While the window is idle, Cancel is the only one of these actions that is off.
    EXPECT_FALSE(action("CancelAction")->isEnabled());
    for (const char* name : {"ReadAllDataAction", "SetSetupParamsAction", "MonitoringAction",
                             "ChanelTypeAction", "SetCurrentTime", "ClearArchive"})
        EXPECT_TRUE(action(name)->isEnabled()) << name;
    EXPECT_EQ(action("FileOpen")->shortcut(), QKeySequence(QKeySequence::Open));
    EXPECT_EQ(action("FileSaveAs")->toolTip().toStdString(), "Сохранить");
    EXPECT_EQ(action("FileSaveAs")->statusTip().toStdString(), "Сохранить файл архива");
    // The switch was missing: it is written back as 0.
    EXPECT_EQ(persistence::ReadProgramInteger(persistence::EnableCalibrationValue, -1, *store), 0);
}

TEST_P(MainWindowTest, ADamagedSettingsFileIsToldOfOnceTheWindowShows) {
    { std::ofstream(store->File()) << "not a settings file\n\x01\x02"; }
    // Seen gives the box's object name, and Text must mention the settings file's name.
    ModalAnswer box(Press(QMessageBox::Ok));
    MakeWindow();
    ASSERT_TRUE(WaitFor([&] { return box.Answered(); }, 10000));
    EXPECT_EQ(box.Seen.toStdString(), "KeptAsideBox");
    EXPECT_NE(box.Text.toStdString().find(store->File().filename().string()), std::string::npos)
        << box.Text.toStdString();
}

TEST_P(MainWindowTest, SettingsThatCannotBeStoredAreToldOfAndUsedForTheRun) {
    StartSimulator();
    // A file stands where the settings folder should be.
    { std::ofstream(folder / "blocker") << "x"; }
    // The store path runs through a regular file, so nothing can be written there.
    window = std::make_unique<TMainForm>(
        edition(),
        TMainForm::Options{persistence::SettingsStore(folder / "blocker" / "s.reg"), {}});
    window->show();
    const QString port = QString::fromStdString(simulator->Endpoint());
    // The connection dialog: the simulator's port typed, OK; then the warning.
    ModalAnswer warning(Press(QMessageBox::Ok), QStringLiteral("SettingsNotStoredBox"));
    // Handles the connection dialog by typing the simulator's endpoint as the port and pressing
    // BitBtn1.
    ModalAnswer dialog(
        [&](QWidget& w) {
            w.findChild<QComboBox*>(QStringLiteral("ComPortCombo"))->setEditText(port);
            w.findChild<QAbstractButton*>(QStringLiteral("BitBtn1"))->click();
        },
        QStringLiteral("ChanelSetup"));
    action("ChanelTypeAction")->trigger();
    ASSERT_TRUE(WaitFor([&] { return dialog.Answered() && warning.Answered(); }, 10000));
    EXPECT_EQ(warning.Seen.toStdString(), "SettingsNotStoredBox");

    // The read-data options cannot be stored either; the read still uses
    // the port chosen above.
    ModalAnswer readWarning(Press(QMessageBox::Ok), QStringLiteral("SettingsNotStoredBox"));
    ModalAnswer options(Click("BitBtn1"), QStringLiteral("ReadParamsSetupDialog"));
    action("ReadAllDataAction")->trigger();
    ASSERT_TRUE(WaitFor([&] { return options.Answered() && readWarning.Answered(); }, 10000));
    ASSERT_TRUE(WaitFor([&] { return taskEnded(); }, 60000));
    // tsDone and a non-empty hourly archive together confirm that the read reached the simulator.
    EXPECT_EQ(window->GetCurrentTask()->GetState(), tsDone) << statusText().toStdString();
    EXPECT_FALSE(window->GetViewData().HourArchive.empty());
}

TEST_P(MainWindowTest, CalibrationTabOnlyWhenSwitchedOn) {
    // Each round resets the window, so the next MakeWindow builds a new one under the new switch
    // value.
    for (int value : {0, 1}) {
        EnableCalibration(value);
        TMainForm& form = MakeWindow();
        auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        EXPECT_EQ(tabs->count(), value ? 9 : 8);
        // The calibration frame exists only when the switch is on, and its tab comes ninth.
        EXPECT_EQ(form.GetCalibrationFrame() != nullptr, value != 0);
        if (value) {
            EXPECT_EQ(tabs->tabText(8).toStdString(), "Калибровка");
        }
        window.reset();
    }
}

TEST_P(MainWindowTest, FullReadFillsEveryViewWithTheDevicesRecords) {
    StartSimulator();
    MakeWindow();
    ASSERT_TRUE(ReadAll());
    ASSERT_EQ(window->GetCurrentTask()->GetState(), tsDone) << statusText().toStdString();
    EXPECT_FALSE(action("CancelAction")->isEnabled());
    EXPECT_TRUE(action("ReadAllDataAction")->isEnabled());
    // Progress drops back to 0 once the task has ended.
    EXPECT_EQ(progress(), 0);
    EXPECT_FALSE(statusText().isEmpty()); // the task's last text stays

    const sim::DeviceSnapshot device = simulator->Snapshot();
    const RX58Valve& data = window->GetViewData();
    EXPECT_EQ(data.Ident, device.Identification);
    EXPECT_EQ(data.SetupParams.SerialNum, device.Setup.SerialNum);
    const auto& layout = *edition().Archive;
    // Archive lists are compared to the rings newest first, at the layout's byte sizes; journal
    // records are 16 bytes each.
    EXPECT_EQ(Bytes(data.HourArchive, layout.HourlyBytes), device.Rings[0].NewestFirst());
    EXPECT_EQ(Bytes(data.DayArchive, layout.FullBytes), device.Rings[1].NewestFirst());
    EXPECT_EQ(Bytes(data.MonthArchive, layout.FullBytes), device.Rings[2].NewestFirst());
    EXPECT_EQ(Bytes(data.Journal, 16), device.Rings[3].NewestFirst());

    // Each archive tab shows a row per record of its list.
    const std::size_t sizes[] = {data.HourArchive.size(),  data.DayArchive.size(),
                                 data.MonthArchive.size(), data.Journal.size(),
                                 data.DayArchive.size(),   data.MonthArchive.size()};
    for (int kind = 0; kind < 6; ++kind) {
        auto* view = window->GetArchiveFrame(kind)->findChild<QAbstractItemView*>();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->model()->rowCount(), static_cast<int>(sizes[kind])) << kind;
    }
}

TEST_P(MainWindowTest, CalibrationTabShowsTheDevicesValuesAndASavedFileKeepsThem) {
    EnableCalibration(1);
    StartSimulator();
    MakeWindow();
    ASSERT_TRUE(ReadAll());
    const RX58Calibration device = simulator->Snapshot().Calibration;
    RX58Calibration shown{};
    window->GetCalibrationFrame()->ReadCalibration(shown);
    EXPECT_EQ(shown.R100, device.R100);
    EXPECT_EQ(shown.I_OFFSET_4, device.I_OFFSET_4);

    const QString file = QString::fromStdString((folder / "calibrated.arch").string());
    ASSERT_TRUE(window->FileSaveAsAccept(file));
    // A listener that keeps the calibration record the file reader passes to it.
    struct Calibration : persistence::ArchiveFileListener {
        RX58Calibration Read{};
        void CalibrationRead(const RX58Calibration& c) override { Read = c; }
    } listener;
    RX58Valve saved;
    // The file is read back with this edition, and the listener's record must match the device's
    // values.
    persistence::ReadArchiveFile(file.toStdString(), edition(), saved, &listener);
    EXPECT_EQ(listener.Read.R700, device.R700);
    EXPECT_EQ(listener.Read.I20_2, device.I20_2);

    // "Считать" on the tab reads them again through the calibration task.
    window->GetCalibrationFrame()->ShowCalibration(RX58Calibration{});
    emit window->GetCalibrationFrame()->ReadCalibrationRequested();
    ASSERT_TRUE(WaitFor(
        [&] { return window->GetCurrentTask()->GetKind() == tkReadCalibration && taskEnded(); }));
    window->GetCalibrationFrame()->ReadCalibration(shown);
    EXPECT_EQ(shown.R100, device.R100);
}

TEST_P(MainWindowTest, FailedReadLeavesTheViewsAndShowsWhyInTheStatusBar) {
    StartSimulator();
    MakeWindow();
    ASSERT_TRUE(ReadAll());
    const RX58Valve before = window->GetViewData();
    // Pointing the channel at a path that does not exist makes the next read fail.
    UsePort((folder / "no-such-port").string());
    ASSERT_TRUE(ReadAll());
    EXPECT_EQ(window->GetCurrentTask()->GetState(), tsFailed);
    EXPECT_FALSE(statusText().isEmpty());
    // The tooltip names the port that failed after the task's own text.
    const QString tip = window->findChild<QLabel*>(QStringLiteral("StatusText"))->toolTip();
    EXPECT_TRUE(tip.startsWith(statusText())) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("no-such-port"))) << tip.toStdString();
    // Data from the earlier good read stays in place after the failure.
    EXPECT_EQ(window->GetViewData().HourArchive.size(), before.HourArchive.size());
    EXPECT_EQ(window->GetViewData().Journal.size(), before.Journal.size());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr); // no message box for task errors
    EXPECT_TRUE(action("ReadAllDataAction")->isEnabled());
}

TEST_P(MainWindowTest, CancelEmptiesTheStatusAndTheBar) {
    StartSimulator();
    MakeWindow();
    ModalAnswer ok(Click("BitBtn1"));
    action("ReadAllDataAction")->trigger();
    // Waiting for progress above zero ensures the cancel hits a read that is already under way.
    ASSERT_TRUE(WaitFor([&] { return ok.Answered() && taskRunning() && progress() > 0; }));
    EXPECT_FALSE(action("ReadAllDataAction")->isEnabled());
    action("CancelAction")->trigger();
    ASSERT_TRUE(WaitFor([&] { return !action("CancelAction")->isEnabled(); }, 5000));
    EXPECT_TRUE(statusText().isEmpty());
    EXPECT_EQ(progress(), 0);
    // No hourly archive was kept from the cancelled read.
    EXPECT_TRUE(window->GetViewData().HourArchive.empty());
    // The stopped task still closes its channel on the timer.
    EXPECT_TRUE(WaitFor([&] {
        const TQueueIDChanel* c = window->GetCurrentTask()->GetChanel();
        return !c || c->GetState() == csDisconnected;
    }));
}

TEST_P(MainWindowTest, DecliningTheDialogOrAConfirmationStartsNothing) {
    StartSimulator();
    MakeWindow();
    {
        // BitBtn2 cancels the read dialog, so no task is created at all.
        ModalAnswer cancel(Click("BitBtn2"));
        action("ReadAllDataAction")->trigger();
        ASSERT_TRUE(WaitFor([&] { return cancel.Answered(); }, 10000));
        // processEvents lets any queued reaction to the closed dialog run before the check.
        QApplication::processEvents();
        EXPECT_EQ(window->GetCurrentTask(), nullptr);
    }
    action("MonitoringAction")->trigger();
    ASSERT_TRUE(WaitFor([&] { return taskRunning(); }, 5000));
    RX58Task* monitoring = window->GetCurrentTask();
    // Declining either confirmation during monitoring must leave the monitoring task current and
    // still running.
    for (const char* name : {"SetCurrentTime", "ClearArchive"}) {
        ModalAnswer decline(Press(QMessageBox::Cancel));
        action(name)->trigger();
        ASSERT_TRUE(WaitFor([&] { return decline.Answered(); }, 10000));
        QApplication::processEvents();
        EXPECT_EQ(decline.Title.toStdString(), "Внимание");
        EXPECT_EQ(window->GetCurrentTask(), monitoring);
        EXPECT_TRUE(taskRunning());
    }
    // Confirmed, the clock task replaces monitoring.
    ModalAnswer confirm(Press(QMessageBox::Ok));
    action("SetCurrentTime")->trigger();
    ASSERT_TRUE(WaitFor([&] { return confirm.Answered(); }, 10000));
    // The confirmation text must match exactly, and the task that follows must end done.
    EXPECT_EQ(confirm.Text.toStdString(), "Дата и время в приборе будут изменены на текущие");
    ASSERT_TRUE(WaitFor(
        [&] { return window->GetCurrentTask()->GetKind() == tkWriteCurrentTime && taskEnded(); }));
    EXPECT_EQ(window->GetCurrentTask()->GetState(), tsDone) << statusText().toStdString();
}

TEST_P(MainWindowTest, MonitoringRefreshesTheViewsAndASavedFileHoldsThem) {
    StartSimulator();
    MakeWindow();
    ASSERT_TRUE(ReadAll());
    const RX58Valve read = window->GetViewData();
    action("MonitoringAction")->trigger();
    ASSERT_TRUE(WaitFor([&] { return taskRunning(); }, 5000));
    // Mark the view so that a refresh shows.
    RX58CurrentParams marked{};
    window->GetCurrentParamsFrame()->ShowCurrentParams(marked);
    const auto shown = [&] {
        RX58CurrentParams p{};
        window->GetCurrentParamsFrame()->ReadCurrentParams(p);
        return p;
    };
    ASSERT_TRUE(WaitFor([&] {
        const RX58CurrentParams p = shown();
        return std::memcmp(&p, &marked, sizeof p) != 0;
    }));
    EXPECT_TRUE(taskRunning());
    // Monitoring refreshes only the current values; the hourly archive keeps the size from the
    // earlier read.
    EXPECT_EQ(window->GetViewData().HourArchive.size(), read.HourArchive.size());

    const QString file = QString::fromStdString((folder / "monitored.arch").string());
    ASSERT_TRUE(window->FileSaveAsAccept(file));
    RX58Valve saved;
    persistence::ReadArchiveFile(file.toStdString(), edition(), saved);
    const RX58CurrentParams last = shown();
    // The saved current values must equal the last ones shown, compared byte for byte.
    EXPECT_EQ(std::memcmp(&saved.CurrentParams, &last, sizeof last), 0);
    EXPECT_EQ(saved.HourArchive.size(), read.HourArchive.size());
    EXPECT_EQ(saved.Journal.size(), read.Journal.size());
    EXPECT_TRUE(taskRunning());
}

TEST_P(MainWindowTest, SaveThenOpenRestoresEveryTab) {
    StartSimulator();
    MakeWindow();
    ASSERT_TRUE(ReadAll());
    const RX58Valve read = window->GetViewData();
    const QString file = QString::fromStdString((folder / "device.arch").string());
    ASSERT_TRUE(window->FileSaveAsAccept(file));
    // After saving, and again after opening, the caption ends with the file path.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("RX-58 Менеджер - ") + file);
    // The window is destroyed so that a fresh window, with no data of its own, opens the file.
    window.reset();

    MakeWindow();
    ASSERT_TRUE(window->FileOpenAccept(file));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("YTK36.1.7 Менеджер - ") + file);
    const RX58Valve& opened = window->GetViewData();
    EXPECT_EQ(opened.Ident, read.Ident);
    EXPECT_EQ(opened.SetupParams.SerialNum, read.SetupParams.SerialNum);
    const auto& layout = *edition().Archive;
    EXPECT_EQ(Bytes(opened.HourArchive, layout.HourlyBytes),
              Bytes(read.HourArchive, layout.HourlyBytes));
    EXPECT_EQ(Bytes(opened.DayArchive, layout.FullBytes), Bytes(read.DayArchive, layout.FullBytes));
    EXPECT_EQ(Bytes(opened.MonthArchive, layout.FullBytes),
              Bytes(read.MonthArchive, layout.FullBytes));
    EXPECT_EQ(Bytes(opened.Journal, 16), Bytes(read.Journal, 16));
    for (int kind = 0; kind < 6; ++kind) {
        auto* view = window->GetArchiveFrame(kind)->findChild<QAbstractItemView*>();
        ASSERT_NE(view, nullptr);
        EXPECT_GT(view->model()->rowCount(), 0) << kind;
    }
}

TEST_P(MainWindowTest, ReaderFailuresShowTheirTextAndLeaveWhatWasRead) {
    StartSimulator();
    MakeWindow();
    ASSERT_TRUE(ReadAll());
    const QString good = QString::fromStdString((folder / "good.arch").string());
    ASSERT_TRUE(window->FileSaveAsAccept(good));
    const std::string bytes = ReadWholeFile(good.toStdString());

    struct Case {
        const char* Name;
        std::string Content;
        const char* Message;
    };
    std::string wrongMagic = bytes;
    // Changing the first byte spoils the file's marker.
    wrongMagic[0] = 'X';
    const auto& layout = *edition().Archive;
    // The header takes 27 bytes and the identification 8, and the counts of hourly and daily
    // records are 16-bit values at offsets 13 and 17. monthsAt is therefore where the first month
    // record starts; with counts 2 and 1 it is 35 + current + setup + 2×HourlyBytes + FullBytes.
    const std::size_t header = 27, ident = 8;
    const std::size_t monthsAt =
        header + ident + edition().Current.BufferBytes + edition().Setup.BufferBytes +
        read_count(bytes, 13) * layout.HourlyBytes + read_count(bytes, 17) * layout.FullBytes;
    // Each case spoils the good file and expects the reader's message: ten bytes cannot hold the
    // header, and the cut case ends halfway through the first month record.
    const Case cases[] = {
        {"short.arch", bytes.substr(0, 10), "Ошибка при чтении заголовка"},
        {"magic.arch", wrongMagic, "Неправильный формат файла"},
        {"cut.arch", bytes.substr(0, monthsAt + layout.FullBytes / 2),
         "Ошибка при чтении архивных параметров"},
    };
    for (const Case& c : cases) {
        const auto path = folder / c.Name;
        { std::ofstream(path, std::ios::binary) << c.Content; }
        // Each failure raises a box that is answered with OK; FileOpenAccept must report false.
        ModalAnswer box(Press(QMessageBox::Ok));
        const QString caption = window->windowTitle();
        EXPECT_FALSE(window->FileOpenAccept(QString::fromStdString(path.string())));
        EXPECT_TRUE(box.Answered());
        EXPECT_EQ(box.Text.toStdString(), c.Message) << c.Name;
        EXPECT_EQ(window->windowTitle(), caption); // unchanged after a failed read
    }
    // The cut file left its hourly and daily records read.
    EXPECT_EQ(window->GetViewData().HourArchive.size(), read_count(bytes, 13));
    EXPECT_EQ(window->GetViewData().DayArchive.size(), read_count(bytes, 17));
}

TEST_P(MainWindowTest, ClosingDuringAReadStopsItAndLeavesNoThread) {
    StartSimulator();
    MakeWindow();
    {
        // The toolkit starts threads of its own with the first dialog.
        ModalAnswer cancel(Click("BitBtn2"));
        action("ReadAllDataAction")->trigger();
        ASSERT_TRUE(WaitFor([&] { return cancel.Answered(); }, 10000));
    }
    // The threads are counted only once the toolkit's first-dialog threads already exist, so only
    // the program's own threads can change the count.
    const int threadsBefore = ThreadCount();
    ModalAnswer ok(Click("BitBtn1"));
    action("ReadAllDataAction")->trigger();
    ASSERT_TRUE(WaitFor([&] { return ok.Answered() && taskRunning() && progress() > 0; }));
    // Closing mid-read must stop the task; IsClosed turns true once the window has finished
    // closing.
    window->close();
    ASSERT_TRUE(WaitFor([&] { return window->IsClosed(); }));
    EXPECT_EQ(window->GetCurrentTask(), nullptr);
    window.reset();
    // After the window is destroyed, the count must fall back to the baseline within ten seconds.
    EXPECT_TRUE(WaitFor([&] { return ThreadCount() <= threadsBefore; }, 10000))
        << ThreadCount() << " threads, " << threadsBefore << " before";
}

// Every test here runs once for each of the two editions.
INSTANTIATE_TEST_SUITE_P(BothEditions, MainWindowTest, ::testing::Values(&EditionV3, &EditionV2),
                         EditionName);

} // namespace
