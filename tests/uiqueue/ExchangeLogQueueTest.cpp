#include "ui/log/ExchangeLogModel.h"
#include "ui/queue/QtUiQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <string>
#include <thread>

// Lines of the exchange log come from a channel's worker thread: they reach
// the panel's model through the window's queue, in order, and the model
// keeps the last 10 000 of them. (No widget here: this binary runs under
// the thread sanitizer, which the widgets' own threads would upset.)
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

void Send(channels::ExchangeSink& sink, int from, int to) {
    for (int i = from; i < to; ++i) {
        channels::ExchangeEvent event;
        event.Kind = channels::ExchangeKind::Line;
        event.Time = std::chrono::system_clock::now();
        event.Text = "#" + std::to_string(i);
        if (sink.Listening())
            sink.Record(std::move(event));
    }
}

TEST(ExchangeLogQueue, LinesFromAWorkerThreadArriveInOrderAndTheLastTenThousandStay) {
    ui::QtUiQueue queue;
    ExchangeLogModel model(queue);
    const auto meaning = [&](int row) {
        return model.Lines()[static_cast<std::size_t>(row)].Meaning;
    };

    // Not listening (the panel closed): nothing is sent at all.
    std::thread([sink = model.Sink()] { Send(*sink, 0, 100); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(model.rowCount(), 0);

    model.Sink()->SetListening(true);
    constexpr int Sent = 10'050;
    std::thread worker([sink = model.Sink()] { Send(*sink, 0, Sent); });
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
}

} // namespace
