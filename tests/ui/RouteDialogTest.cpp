/*
 * Drives the route dialog over simulated devices and checks what it shows and writes. The fixture
 * starts one simulator per site at a chosen link address and checks the output folder. It then
 * builds a RouteReader from a base task context whose settings store lives in the temporary
 * folder, and wraps the reader in a TRouteDialog that runs its work through a TaskRunner bound to
 * a Qt queue. Tests click the dialog's named buttons and wait with WaitFor until reading ends.
 * They then compare table cells by column, the summary JSON the dialog writes, and which buttons
 * are enabled.
 */
#include "WindowFixture.h"
#include "route/RouteReader.h"
#include "route/SiteArchive.h"
#include "ui/dialogs/TRouteDialog.h"
#include "ui/queue/QtUiQueue.h"

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <nlohmann/json.hpp>

// The route dialog reading simulated devices with a task runner on the GUI
// thread's queue, as the window's: the table follows each site, a failing
// site leaves the others alone, a stop ends the call and keeps the account
// true, and a site's file can be chosen for the window afterwards.
namespace {

using window_testing::WaitFor;
namespace fs = std::filesystem;

// Column indices into SitesTable, so the order here has to match the dialog's columns: cState is
// 3, cRecords is 4, cFile is 6.
enum Column { cName, cLink, cAddress, cState, cRecords, cSeconds, cFile };

class RouteDialogTest : public ::testing::Test {
protected:
    // Each simulator is owned by sims for the whole test; the returned reference stays valid when
    // the vector grows, because only the unique_ptr moves, not the simulator.
    sim::Simulator& StartDevice(std::uint8_t address, const sim::FillPlan& plan) {
        sim::SimulatorConfig config;
        config.Device.Archives = plan;
        config.Link.Address = address;
        sims.push_back(std::make_unique<sim::Simulator>(config));
        sims.back()->Start();
        return *sims.back();
    }
    route::RouteSite Site(const std::string& name, const std::string& port, int address) {
        route::RouteSite site;
        site.Name = name;
        site.Port = port;
        site.Address = address;
        return site;
    }
    // The window checks (and makes) the output folder before the dialog opens.
    void MakeDialog(route::Route route) {
        // An empty string from CheckOutputFolder means the folder is usable.
        ASSERT_EQ(route::CheckOutputFolder(output, route), "");
        tasks::TaskContext base;
        base.DeviceEdition = &EditionV3;
        base.Queue = &queue;
        base.Store = persistence::SettingsStore(folder / persistence::StoreFileName);
        route::ReaderOptions options;
        options.Output = output;
        // No retries, so a site that cannot connect fails on its first attempt and the wait stays
        // short.
        options.Retries = 0;
        reader = std::make_unique<route::RouteReader>(std::move(route), options, base);
        // The dialog writes its summary to this path, and Summary() parses the same file.
        dialog = std::make_unique<TRouteDialog>(*reader, runner, output / "route-summary.json");
        dialog->show();
    }
    template <class T>
    T* Child(const char* name) const {
        return dialog->findChild<T*>(QString::fromUtf8(name));
    }
    QString Cell(int row, int column) const {
        return Child<QTableWidget>("SitesTable")->item(row, column)->text();
    }
    nlohmann::json Summary() const {
        return nlohmann::json::parse(ReadWholeFile(output / "route-summary.json"));
    }
    void TearDown() override {
        dialog.reset();
        runner.Clear();
    }

    // Members are built in declaration order: output needs folder, and runner needs queue, so
    // those come first. They are destroyed in reverse order, so dialog goes before the reader it
    // was built on.
    TempFolder folder;
    fs::path output = folder / "out";
    std::vector<std::unique_ptr<sim::Simulator>> sims;
    ui::QtUiQueue queue;
    tasks::TaskRunner runner{queue};
    std::unique_ptr<route::RouteReader> reader;
    std::unique_ptr<TRouteDialog> dialog;
};

TEST_F(RouteDialogTest, ReadsEverySiteAroundAFailingOneAndOpensAChosenFile) {
    const sim::Simulator& device = StartDevice(4, window_testing::SmallArchives());
    // The first site names a path inside the temporary folder that does not exist, so its
    // connection fails; the second site is the simulator at address 4.
    MakeDialog({{Site("Нет линии", (folder / "no-such-tty").string(), 1),
                 Site("Котельная", device.Endpoint(), 4)}});
    EXPECT_EQ(Cell(0, cState), "ожидает");
    EXPECT_FALSE(Child<QPushButton>("OpenButton")->isEnabled());

    Child<QPushButton>("ReadButton")->click();
    EXPECT_TRUE(dialog->IsReading());
    EXPECT_FALSE(Child<QPushButton>("CloseButton")->isEnabled()) << "no closing mid-route";
    // Reading both sites, including the failed one, may take a while, so this wait allows up to 60
    // seconds instead of the default 30.
    ASSERT_TRUE(WaitFor([&] { return !dialog->IsReading(); }, 60000));

    EXPECT_EQ(Cell(0, cState).toStdString(), "Соединение не установлено — " +
                                                 (folder / "no-such-tty").string() +
                                                 ": такого порта нет")
        << "the failure with its reason";
    EXPECT_EQ(Cell(0, cFile), "");
    EXPECT_EQ(Cell(1, cState), "считан");
    // The four counts are the second numbers of the rings in SmallArchives: {48,20}, {16,7},
    // {8,4}, {32,9} give 20/7/4/9.
    EXPECT_EQ(Cell(1, cRecords), "20/7/4/9");
    // The cell shows only the file name; the full path is in the item's tooltip.
    const QString file = Child<QTableWidget>("SitesTable")->item(1, cFile)->toolTip();
    EXPECT_TRUE(fs::exists(file.toStdString()));
    EXPECT_EQ(fs::path(file.toStdString()).parent_path(), output / "Котельная");
    EXPECT_EQ(Cell(1, cFile).toStdString(), fs::path(file.toStdString()).filename().string())
        << "the folder is the site's own";
    const nlohmann::json summary = Summary();
    EXPECT_EQ(summary["sites"][0]["ok"], false);
    EXPECT_EQ(summary["sites"][1]["ok"], true);
    EXPECT_EQ(summary["sites"][1]["file"], file.toStdString());
    // Only one site of the two was read, and the status says so.
    EXPECT_TRUE(Child<QLabel>("RouteStatus")->text().startsWith("Считано участков: 1 из 2"));
    // The read button stays disabled after a route has ended.
    EXPECT_FALSE(Child<QPushButton>("ReadButton")->isEnabled());

    auto* table = Child<QTableWidget>("SitesTable");
    table->selectRow(0);
    EXPECT_FALSE(Child<QPushButton>("OpenButton")->isEnabled()) << "no file for a failed site";
    table->selectRow(1);
    ASSERT_TRUE(Child<QPushButton>("OpenButton")->isEnabled());
    Child<QPushButton>("OpenButton")->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->ChosenFile(), file);
}

TEST_F(RouteDialogTest, StopEndsTheCallUnderWayAndMarksTheRestUnread) {
    sim::FillPlan big;
    // A first ring of {600,600}, against 48/20 in SmallArchives, makes the first site's hour
    // archive long enough that the stop lands while it is still being read.
    big.Rings = {{{600, 600}, {16, 7}, {8, 4}, {32, 9}}};
    const sim::Simulator& first = StartDevice(1, big);
    sim::Simulator& second = StartDevice(2, window_testing::SmallArchives());
    MakeDialog({{Site("Большой", first.Endpoint(), 1), Site("Малый", second.Endpoint(), 2)}});

    Child<QPushButton>("ReadButton")->click();
    // Waiting for the hour archive to be reported ensures the first site is mid-call when Stop is
    // pressed.
    ASSERT_TRUE(WaitFor(
        [&] { return Child<QLabel>("RouteStatus")->text().contains("Чтение часового архива"); }));
    EXPECT_EQ(Cell(0, cState), "читается");
    Child<QPushButton>("StopButton")->click();
    ASSERT_TRUE(WaitFor([&] { return !dialog->IsReading(); }));

    EXPECT_FALSE(runner.IsRunning());
    EXPECT_EQ(Cell(0, cState), "чтение прервано");
    EXPECT_EQ(Cell(1, cState), "не считывался: маршрут прерван");
    // Zero frames on the second simulator shows it was never contacted after the stop.
    EXPECT_EQ(second.Stats().Frames, 0);
    // The interrupted site leaves no site folder behind.
    EXPECT_FALSE(fs::exists(output / "Большой"));
    const nlohmann::json summary = Summary();
    EXPECT_EQ(summary["sites"][0]["error"], "чтение прервано");
    EXPECT_EQ(summary["sites"][1]["ok"], false);
    EXPECT_TRUE(Child<QPushButton>("CloseButton")->isEnabled());
}

class RouteInWindow : public window_testing::WindowFixture {};

TEST_P(RouteInWindow, TheToolsMenuOffersTheRoute) {
    TMainForm& window = MakeWindow();
    auto* tools = window.menuBar()->findChild<QMenu*>(QStringLiteral("ToolsMenu"));
    ASSERT_NE(tools, nullptr);
    QAction* route = action("RouteAction");
    ASSERT_NE(route, nullptr);
    EXPECT_TRUE(tools->actions().contains(route));
    EXPECT_EQ(route->text(), "Маршрут…");
}

// Only edition V3 is instantiated for the menu check.
INSTANTIATE_TEST_SUITE_P(Editions, RouteInWindow, ::testing::Values(&EditionV3));

} // namespace
