#include "route/RouteFile.h"
#include "route/RouteReader.h"
#include "route/SiteArchive.h"
#include "ui/dialogs/TRouteDialog.h"
#include "ui/main/TMainForm.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>

// "Маршрут…": many devices read in one go, with the window's task runner;
// the route is the window's one task while its dialog is open (the dialog
// is modal, so nothing else can start meanwhile).

void TMainForm::RouteActionExecute() {
    if (Closing || Runner->IsRunning() || Runner->IsStopping())
        return;
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Открыть маршрут"), LastFolder,
                                     QStringLiteral("Файлы маршрута (*.route);;Все файлы (*)"));
    if (path.isEmpty())
        return;
    route::Route route;
    try {
        route = route::LoadRouteFile(path.toStdString());
    } catch (const route::RouteError& e) {
        ShowFileError(QString::fromUtf8(e.what()));
        return;
    }
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Папка для файлов маршрута"), QFileInfo(path).absolutePath());
    if (folder.isEmpty())
        return;
    const std::filesystem::path output = folder.toStdString();
    if (const std::string why = route::CheckOutputFolder(output, route); !why.empty()) {
        ShowFileError(QString::fromUtf8(why.c_str()));
        return;
    }
    route::ReaderOptions options;
    options.Output = output;
    QString chosen;
    {
        route::RouteReader reader(std::move(route), options, MakeTaskContext());
        TRouteDialog dialog(reader, *Runner, output / route::SummaryFileName, this);
        dialog.exec();
        chosen = dialog.ChosenFile();
        // The last site's task fills the reader's data: it goes first.
        Runner->Clear();
    }
    Runner->SetEvents(WindowTaskEvents());
    if (!chosen.isEmpty() && FileOpenAccept(chosen))
        LastFolder = QFileInfo(chosen).absolutePath();
}
