// The route dialog after reading a route of four sites: one read from the
// in-process simulator over a pseudo-terminal, one on a serial port that is
// not there, one behind a modem line that does not exist and one behind a
// network adapter that refuses the connection, so every kind of link and a
// failure text of each show in the table.
#include "ScreenRegistry.h"
#include "ScreenStore.h"
#include "channels/modem/TTapi.h"
#include "route/RouteFile.h"
#include "route/RouteReader.h"
#include "route/SiteArchive.h"
#include "rx58sim/Simulator.h"
#include "tasks/ProgramTapi.h"
#include "ui/dialogs/TRouteDialog.h"
#include "ui/queue/QtUiQueue.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// The dialog with what it reads with: the dialog goes first, since it hands
// the runner's events back when it goes.
class RouteScreen : public QWidget {
public:
    explicit RouteScreen(const Edition& edition) {
        sim::SimulatorConfig config;
        config.Device.DeviceEdition = &edition;
        config.Device.Archives.Rings = {{{96, 30}, {31, 12}, {12, 6}, {64, 15}}};
        config.Device.StartClock = sim::CivilTime{2026, 3, 14, 10, 30, 0};
        config.Device.FrozenClock = true;
        config.Link.Address = 4;
        config.Link.LinkPath = (Scratch.Folder / "ttyUSB0").string();
        sim::Simulator device(config);
        device.Start();
        // Modem sites are dialled through the telephony service, as the
        // window's are.
        if (TapiVault().IsEmpty())
            MadeTapi =
                TapiVault().Make([this] { return tasks::MakeProgramTapi(Queue, Scratch.Store); });

        route::Route route;
        route.Sites.push_back(PortSite("Котельная №1", device.Endpoint(), 4));
        route.Sites.push_back(PortSite("ЦТП Лесная", (Scratch.Folder / "ttyUSB7").string(), 2));
        route::RouteSite modem;
        modem.Name = "Школа №3";
        modem.Link = route::SiteLink::Modem;
        modem.Modem = "/dev/ttyACM0";
        modem.Phone = "8-3452-41-17-09";
        route.Sites.push_back(modem);
        route::RouteSite adapter;
        adapter.Name = "Больница, корпус 2";
        adapter.Link = route::SiteLink::Adapter;
        adapter.AdapterHost = "127.0.0.1";
        adapter.AdapterDataPort = 9;
        adapter.Address = 1;
        route.Sites.push_back(adapter);

        const fs::path output = Scratch.Folder / "Маршрут";
        if (!route::CheckOutputFolder(output, route).empty())
            return;
        tasks::TaskContext base;
        base.DeviceEdition = &edition;
        base.Queue = &Queue;
        base.Store = Scratch.Store;
        route::ReaderOptions options;
        options.Output = output;
        options.Retries = 0;
        Reader = std::make_unique<route::RouteReader>(std::move(route), options, base);
        Dialog = std::make_unique<TRouteDialog>(*Reader, Runner, output / route::SummaryFileName);
        Dialog->setWindowFlags(Qt::Widget);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(Dialog.get());
        resize(Dialog->size());

        Dialog->StartReading();
        QElapsedTimer clock;
        clock.start();
        while (Dialog->IsReading() && clock.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        device.Stop();
    }
    ~RouteScreen() override {
        Dialog.reset();
        Runner.Clear();
        Reader.reset();
        if (MadeTapi)
            TapiVault().Clear();
    }
    bool Finished() const { return Dialog && !Dialog->IsReading(); }

private:
    static route::RouteSite PortSite(std::string name, std::string port, int address) {
        route::RouteSite site;
        site.Name = std::move(name);
        site.Port = std::move(port);
        site.Address = address;
        return site;
    }

    screens::ScreenStore Scratch; // removed last, with what the reading saved
    ui::QtUiQueue Queue;
    tasks::TaskRunner Runner{Queue};
    bool MadeTapi = false;
    std::unique_ptr<route::RouteReader> Reader;
    std::unique_ptr<TRouteDialog> Dialog;
};

const screens::ScreenRegistration RouteDialog{
    "dialog-route",
    [](const screens::ScreenContext& c) -> std::unique_ptr<QWidget> {
        auto screen = std::make_unique<RouteScreen>(c.Ed);
        if (!screen->Finished())
            return nullptr;
        return screen;
    },
    QSize(1180, 440)};

} // namespace
