#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <cstdio>

namespace bench {

// Notes each paint of the widget it filters (a view's viewport, a chart).
class PaintWatcher : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return false;
    }
    long Paints = 0;
};

// Runs the event loop until the watched widget has been painted once more
// (a paint is delivered and finished inside one processEvents call).
inline void WaitForPaint(PaintWatcher& watcher) {
    const long before = watcher.Paints;
    for (int i = 0; i < 100000 && watcher.Paints == before; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (watcher.Paints == before)
        std::fprintf(stderr, "the view was never painted\n");
}

} // namespace bench
