/*
 * Checks that ui::QtUiQueue runs posted tasks and timer callbacks on the GUI thread. Posts from
 * several threads keep each thread's order, and a post made inside a task waits behind earlier
 * posts. Nothing runs once the queue or its owner QObject is gone. The timer tests check that ids
 * are nonzero and unique and that a timer can stop itself. They also check that start and stop may
 * come from another thread and that platform::Timer runs over the queue. Tasks run only while the
 * GUI thread processes events, so every check first pumps them with QTest::qWaitFor or PumpFor.
 */
#include "ui/queue/QtUiQueue.h"

#include "platform/Timer.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Generous: a wait that normally takes milliseconds must not fail on a slow
// machine (or under the thread sanitizer).
constexpr int PatienceMs = 20000;

// Compares the calling thread with the application object's thread, which these tests treat as the
// GUI thread; tasks record the result to show where they ran.
bool OnGuiThread() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Runs the GUI thread's events for a while, for checks that something does
// NOT happen.
void PumpFor(std::chrono::milliseconds duration) {
    // qWait processes events while it waits, so any task that is due does run; a later check that
    // something did not run therefore means it had the chance and stayed silent.
    QTest::qWait(static_cast<int>(duration.count()));
}

TEST(QtUiQueue, PostsFromManyThreadsRunOnTheGuiThreadInEachThreadsOrder) {
    ui::QtUiQueue queue;
    constexpr int Threads = 4;
    constexpr int PerThread = 500;
    std::vector<std::vector<int>> seen(Threads);
    int total = 0;
    bool offThread = false;
    // Holds every poster back until all four exist, so their posts interleave in the queue.
    std::atomic<bool> go{false};
    std::vector<std::thread> posters;
    for (int t = 0; t < Threads; ++t) {
        posters.emplace_back([&, t] {
            while (!go.load()) {
                std::this_thread::yield();
            }
            for (int i = 0; i < PerThread; ++i) {
                // The task writes seen, total and offThread without locks; that is sound only
                // while every task runs on the GUI thread, which offThread records.
                queue.Post([&, t, i] {
                    offThread |= !OnGuiThread();
                    seen[t].push_back(i);
                    ++total;
                });
            }
        });
    }
    go = true;
    // 4 × 500 = 2000 tasks in all; the wait pumps events until each has run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return total == Threads * PerThread; }, PatienceMs));
    for (auto& poster : posters) {
        poster.join();
    }
    EXPECT_FALSE(offThread);
    for (const auto& s : seen) {
        ASSERT_EQ(static_cast<int>(s.size()), PerThread);
        for (int i = 0; i < PerThread; ++i) {
            // Each thread's posts must run in the order that thread made them, however the threads
            // interleave.
            ASSERT_EQ(s[i], i);
        }
    }
}

TEST(QtUiQueue, APostMadeByATaskRunsAfterEverythingPostedBeforeIt) {
    ui::QtUiQueue queue;
    std::vector<int> order;
    queue.Post([&] {
        order.push_back(1);
        // Posted while task 1 runs, after task 2 was already queued, so it must run third.
        queue.Post([&] { order.push_back(3); });
    });
    queue.Post([&] { order.push_back(2); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return order.size() == 3; }, PatienceMs));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// Workers keep posting while the GUI thread destroys the queue's owner: the
// posts that were waiting and every later one are dropped, none runs after
// the owner is gone, and posting stays safe.
TEST(QtUiQueue, NothingRunsAfterTheOwnerIsGoneWhileThreadsKeepPosting) {
    auto owner = std::make_unique<QObject>();
    ui::QtUiQueue queue(owner.get());
    std::atomic<bool> stop{false};
    int ranBefore = 0;
    int ranAfter = 0;
    bool ownerGone = false;
    std::vector<std::thread> posters;
    for (int t = 0; t < 3; ++t) {
        posters.emplace_back([&] {
            for (int i = 0; !stop.load(); ++i) {
                // ownerGone is written on the GUI thread, where the tasks also run, so a task
                // counts into ranAfter exactly when it ran after the owner was destroyed.
                queue.Post([&] { ++(ownerGone ? ranAfter : ranBefore); });
                // Only the first five iterations of each thread start a timer, so a few timers are
                // pending while posts keep coming.
                if (i < 5) {
                    queue.StartTimer(1ms, [&] { ++(ownerGone ? ranAfter : ranBefore); });
                }
            }
        });
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return ranBefore > 100; }, PatienceMs));
    // The owner is destroyed while posters still run; the queue must report itself dead at once.
    owner.reset();
    ownerGone = true;
    EXPECT_FALSE(queue.IsAlive());
    PumpFor(50ms);
    stop = true;
    for (auto& poster : posters) {
        poster.join();
    }
    // Posts and timers made after the owner is gone and the threads are joined must be dropped
    // too.
    queue.Post([&] { ++ranAfter; });
    queue.StartTimer(1ms, [&] { ++ranAfter; });
    PumpFor(50ms);
    EXPECT_EQ(ranAfter, 0);
}

TEST(QtUiQueue, TasksWaitingWhenTheQueueIsDestroyedNeverRun) {
    bool ran = false;
    {
        ui::QtUiQueue queue;
        // The task is queued, but no events are processed before the queue leaves scope, so
        // destroying the queue must discard it.
        std::thread poster([&] { queue.Post([&] { ran = true; }); });
        poster.join();
    }
    PumpFor(20ms);
    EXPECT_FALSE(ran);
}

TEST(QtUiQueue, ATaskThatDestroysTheOwnerEndsTheBatch) {
    auto owner = std::make_unique<QObject>();
    ui::QtUiQueue queue(owner.get());
    bool secondRan = false;
    // The first task destroys the owner; the second, waiting in the same batch, must not run after
    // it.
    queue.Post([&] { owner.reset(); });
    queue.Post([&] { secondRan = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return owner == nullptr; }, PatienceMs));
    PumpFor(20ms);
    EXPECT_FALSE(secondRan);
}

TEST(QtUiQueue, ATimerMayStopItselfFromItsOwnCallback) {
    ui::QtUiQueue queue;
    int ticks = 0;
    platform::UiQueue::TimerId id = 0;
    // Ticks run only while events are pumped, so id already holds the returned value when the
    // callback first reads it.
    id = queue.StartTimer(5ms, [&] {
        if (++ticks == 3) {
            queue.StopTimer(id);
        }
    });
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, PatienceMs));
    PumpFor(60ms);
    EXPECT_EQ(ticks, 3);
}

TEST(QtUiQueue, TimersStartedAndStoppedFromAnotherThreadTickOnTheGuiThread) {
    ui::QtUiQueue queue;
    std::atomic<int> ticks{0};
    std::atomic<bool> offThread{false};
    platform::UiQueue::TimerId id = 0;
    std::thread([&] {
        id = queue.StartTimer(2ms, [&] {
            offThread = offThread || !OnGuiThread();
            ++ticks;
        });
    }).join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks.load() >= 2; }, PatienceMs));
    // The stop is made from another thread. The marker task posted next runs after the stop has
    // taken effect, so no tick may follow it.
    std::thread([&] { queue.StopTimer(id); }).join();
    // The stop travels through the queue; once it has run, no tick follows.
    bool stopped = false;
    queue.Post([&] { stopped = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return stopped; }, PatienceMs));
    const int atStop = ticks.load();
    PumpFor(30ms);
    EXPECT_EQ(ticks.load(), atStop);
    EXPECT_FALSE(offThread.load());
}

TEST(QtUiQueue, TimerIdsAreNeverZeroNorReusedAndUnknownIdsAreIgnored) {
    ui::QtUiQueue queue;
    std::set<platform::UiQueue::TimerId> ids;
    for (int i = 0; i < 20; ++i) {
        const auto id = queue.StartTimer(1h, [] {});
        EXPECT_NE(id, 0u);
        ids.insert(id);
        // The second stop must ignore an id already stopped; the one-hour interval keeps every
        // timer from ticking.
        queue.StopTimer(id);
        queue.StopTimer(id);
    }
    EXPECT_EQ(ids.size(), 20u);
    // An id never handed out must be ignored.
    queue.StopTimer(12345);
}

TEST(QtUiQueue, DrivesThePlatformTimerLikeTheStandaloneLoop) {
    ui::QtUiQueue queue;
    int ticks = 0;
    platform::Timer timer(
        queue, 3ms, [&] { ++ticks; }, false);
    EXPECT_FALSE(timer.Enabled());
    timer.Start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, PatienceMs));
    timer.Stop();
    const int atStop = ticks;
    PumpFor(30ms);
    EXPECT_EQ(ticks, atStop);
}

} // namespace
