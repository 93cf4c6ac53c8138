#include "ui/log/ExchangeLogModel.h"
#include "ui/log/TExchangeLogDock.h"
#include "ui/queue/QtUiQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <string>
#include <thread>

// Lines of the exchange log come from a channel's worker thread: they reach
// the panel through the window's queue, in order, and the panel keeps the
// last 10 000 of them.
namespace {

bool WaitFor(const std::function<bool()>& done, int limitMs = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

TEST(ExchangeLogQueue, LinesFromAWorkerThreadArriveInOrderAndTheLastTenThousandStay) {
    ui::QtUiQueue queue;
    TExchangeLogDock dock(queue);
    dock.show(); // an open panel listens
    ASSERT_TRUE(dock.Sink()->Listening());

    constexpr int Sent = 10'050;
    std::thread worker([sink = dock.Sink()] {
        for (int i = 0; i < Sent; ++i) {
            channels::ExchangeEvent event;
            event.Kind = channels::ExchangeKind::Line;
            event.Time = std::chrono::system_clock::now();
            event.Text = "#" + std::to_string(i);
            sink->Record(std::move(event));
        }
    });
    const ExchangeLogModel& model = dock.Model();
    const auto meaning = [&](int row) {
        return model.Lines()[static_cast<std::size_t>(row)].Meaning;
    };
    const bool all = WaitFor([&] {
        return model.rowCount() > 0 &&
               meaning(model.rowCount() - 1) == "#" + std::to_string(Sent - 1);
    });
    worker.join();
    ASSERT_TRUE(all);
    ASSERT_EQ(model.rowCount(), 10'000);
    EXPECT_EQ(meaning(0), "#50");
    for (int row = 1; row < model.rowCount(); ++row)
        ASSERT_EQ(meaning(row), "#" + std::to_string(50 + row));

    // Closed: the worker's further events are not even built.
    dock.hide();
    EXPECT_FALSE(dock.Sink()->Listening());
}

} // namespace
