// The desktop program. Built twice from this one source: rx58manager for
// devices of protocol version 3 and rx58manager-v2 for version 2; the
// build names the edition, main picks its descriptor.
#include "app/DemoDevice.h"
#include "app/ManagerCommandLine.h"
#include "ui/main/EditionTexts.h"
#include "ui/main/TMainForm.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <csignal>
#include <iostream>
#include <memory>

#ifndef RX58_EDITION
#error "RX58_EDITION (3 or 2) names the edition this program is built for"
#endif

namespace {

const Edition& ProgramEdition() {
    static_assert(RX58_EDITION == 3 || RX58_EDITION == 2);
    return RX58_EDITION == 3 ? EditionV3 : EditionV2;
}

} // namespace

int main(int argc, char** argv) {
    // A closed pipe to a reader ends a write, not the program.
    std::signal(SIGPIPE, SIG_IGN);
    const Edition& edition = ProgramEdition();
    const ui::EditionTexts& texts = ui::TextsOf(edition);

    const app::ManagerCommandLine line =
        app::ParseManagerCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!line.Error.empty()) {
        std::cerr << texts.Program << ": " << line.Error << "\n\n"
                  << app::ManagerUsage(texts.Program);
        return 2;
    }
    if (line.Help) {
        std::cout << app::ManagerUsage(texts.Program);
        return 0;
    }
    if (line.Version) {
        std::cout << texts.Program << ' ' << texts.Version << '\n';
        return 0;
    }

    // The demonstration is set up before any thread of the toolkit exists:
    // it points the settings variable at its own folder.
    std::unique_ptr<app::DemoDevice> demo;
    if (line.Demo) {
        try {
            demo = std::make_unique<app::DemoDevice>(edition);
        } catch (const std::exception& e) {
            std::cerr << texts.Program << ": " << e.what() << '\n';
            return 1;
        }
        std::cout << demo->Note() << '\n' << std::flush;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(texts.Program));
    QApplication::setApplicationVersion(QString::fromUtf8(texts.Version));
    // The window decides when the program ends: after a running task's
    // channel has closed, not when the window is hidden.
    QApplication::setQuitOnLastWindowClosed(false);

    TMainForm::Options options;
    if (demo) {
        options.Store = demo->Store();
        options.DemoNote = demo->Note();
    }
    int status = 0;
    {
        TMainForm window(edition, options);
        QObject::connect(&window, &TMainForm::Finished, &application, &QApplication::quit,
                         Qt::QueuedConnection);
        window.show();
        if (!line.File.empty()) {
            const QString file = QString::fromLocal8Bit(line.File.c_str());
            QTimer::singleShot(0, &window, [&window, file] { window.FileOpenAccept(file); });
        }
        status = application.exec();
    }
    return status;
}
