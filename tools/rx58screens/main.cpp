// rx58screens [DIR]: renders every registered screen of both editions into
// PNG files in DIR (default "screens"), on the offscreen platform.
#include "ScreenRegistry.h"
#include "SimulatedData.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>

// The offscreen platform is set only when QT_QPA_PLATFORM is unset (the overwrite flag is 0), and
// before QApplication, which reads it.
int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screens");
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "rx58screens: cannot make the folder %s\n", qPrintable(folder));
        return 1;
    }
    const auto screens = screens::RegisteredScreens();
    int written = 0;
    // Version 3 renders first, then version 2; each edition gets its own simulated data.
    for (const Edition* edition : {&EditionV3, &EditionV2}) {
        const screens::SimulatedData data = screens::MakeSimulatedData(*edition);
        const screens::ScreenContext context{*edition, data.Valve, data.Calibration};
        for (const screens::Screen& screen : screens) {
            std::unique_ptr<QWidget> widget = screen.Make(context);
            if (!widget) {
                continue;
            }
            // The widget is shown but kept off screen, so it gets show and resize events without a
            // visible window.
            widget->setAttribute(Qt::WA_DontShowOnScreen);
            widget->show();
            QSize size = screen.Size;
            if (size.isEmpty()) {
                // An empty size means the size hint, grown to at least 640 x 480. For example, a
                // 500 x 700 hint gives 640 x 700.
                size = widget->sizeHint().expandedTo(QSize(640, 480));
            }
            widget->resize(size);
            // Runs the pending show, resize and layout events before the grab, such as
            // DropDownScene's resizeEvent that pictures its list.
            QApplication::processEvents();
            // For example, "archive-hourly" on version 3 is saved as archive-hourly-v3.png.
            const QString path = QDir(folder).filePath(QStringLiteral("%1-v%2.png")
                                                           .arg(QString::fromStdString(screen.Name))
                                                           .arg(edition->ProtocolVersion));
            // The first file that cannot be saved ends the run with status 1.
            if (!widget->grab().save(path)) {
                std::fprintf(stderr, "rx58screens: cannot write %s\n", qPrintable(path));
                return 1;
            }
            std::printf("%s\n", qPrintable(path));
            ++written;
        }
    }
    // The run also fails when every factory returned null.
    return written > 0 ? 0 : 1;
}
