/*
 * Drives RX58ClearArchiveTask, and once RX58MonitoringTask, through the TaskFixture's fake channel
 * to check the task engine as a whole: step order, progress, status texts, retries, disconnects,
 * stop and start. Each test builds a task from the fixture's context, advances it with Ticks,
 * RunToRequest or RunToEnd, and then reads what the fake channel recorded (sent frames, closes,
 * installed handlers) and what the task reports. The fixture's answer callback picks each reply
 * from the request's second byte. Tests replace it to script silence or failures, or clear it and
 * feed replies by hand through OnRecvPacketEvent.
 */
#include "TaskFixture.h"
#include "channels/core/QueuedExchangeSink.h"
#include "tasks/RX58MonitoringTask.h"
#include "tasks/RX58ServiceTask.h"
#include "tasks/TaskTexts.h"

namespace tasks::testing {
namespace {

// The clear-archive task: connect, identification, one write, close.
class EngineTest : public TaskFixture {
protected:
    // Installs the default responder. It counts every request, answers 0x11 requests with
    // IdentReply(3), and answers 0x10 requests with writeReply when a test has set one, else with
    // the ordinary WriteReply. request[1] is read unchecked, so every frame the task sends must
    // have at least two bytes.
    EngineTest() {
        answer = [this](const Bytes& request) -> Bytes {
            ++requests;
            if (request[1] == 0x11)
                return IdentReply(3);
            if (request[1] == 0x10)
                return writeReply ? writeReply(request) : WriteReply(request);
            // An empty Bytes is how a responder stays silent; the retry test's two silent cases
            // rely on it.
            return {};
        };
    }
    // Overrides only the write's reply, so a test can script an exception or a corrupted frame
    // while identification still succeeds.
    std::function<Bytes(const Bytes&)> writeReply;
    // Counts repeats too; the retry and exception tests compare it with one identification plus
    // the write attempts.
    int requests = 0;
};

// A full clear-archive run sends exactly two frames, tagged with the steps 2 and 3 that sent them.
// It closes once and leaves the step back at 0 once done.
TEST_F(EngineTest, RunsThroughEveryStepToDone) {
    RX58ClearArchiveTask task(context, true);
    ASSERT_TRUE(RunToEnd(task));
    EXPECT_EQ(task.GetState(), tsDone);
    EXPECT_EQ(task.GetStatusText(), texts::ClearArchiveDone);
    EXPECT_EQ(task.GetProgress(), 100);
    EXPECT_EQ(task.GetStep(), 0);
    ASSERT_EQ(chanel->SentFrames.size(), 2u);
    EXPECT_EQ(chanel->SentFrames[0].Id, 2);
    EXPECT_EQ(chanel->SentFrames[1].Id, 3);
    EXPECT_EQ(chanel->Closes, 1);
}

TEST_F(EngineTest, RepliesForOtherStepsAndShortRepliesAreIgnored) {
    RX58ClearArchiveTask task(context, true);
    // With no responder and chanel reset, nothing answers automatically; chanel then points at
    // this task's channel, and replies are pushed by hand with a step tag as the third argument.
    answer = nullptr;
    chanel = nullptr;
    ASSERT_TRUE(RunToRequest(task, 2));
    const Bytes ident = IdentReply(3);
    // The bytes are a valid identification, but the tag 1 names an earlier step, so the task in
    // step 2 drops it.
    chanel->OnRecvPacketEvent(ident.data(), static_cast<std::uint16_t>(ident.size()), 1);
    EXPECT_EQ(task.GetStep(), 2) << "a reply to an earlier step moves nothing";
    const Bytes shortReply = WithCrc({0, 0x11});
    // Every truncation of the CRC-framed two-byte frame, lengths 0 to 3, is too short to be a
    // reply: none fails the task or moves the step.
    for (std::uint16_t n = 0; n <= 3; ++n)
        chanel->OnRecvPacketEvent(shortReply.data(), n, 2);
    EXPECT_EQ(task.GetState(), tsRunning);
    EXPECT_EQ(task.GetStep(), 2);
    // The same identification tagged with the current step is accepted and advances to step 3.
    chanel->OnRecvPacketEvent(ident.data(), static_cast<std::uint16_t>(ident.size()), 2);
    EXPECT_EQ(task.GetStep(), 3);
}

TEST_F(EngineTest, ExceptionEndsAtOnceWithItsText) {
    // ExceptionReply(0x10, 7) answers the write. The task fails at once with that exception's own
    // text, and its progress falls to 0 rather than keeping any share.
    writeReply = [](const Bytes&) { return ExceptionReply(0x10, 7); };
    RX58ClearArchiveTask task(context, true);
    ASSERT_TRUE(RunToEnd(task));
    EXPECT_EQ(task.GetState(), tsFailed);
    EXPECT_EQ(task.GetStatusText(), "Доступ к регистру закрыт");
    EXPECT_EQ(requests, 2) << "an exception is never retried";
    EXPECT_EQ(task.GetProgress(), 0);
}

// Three ways the write keeps failing. Each must end after four write attempts, with the case's
// status text and one Retry event per failed attempt in the exchange log.
TEST_F(EngineTest, RepeatedFailuresExhaustTheRetries) {
    struct Case {
        const char* name;
        std::function<Bytes(const Bytes&)> reply;
        bool loseEmpty;
        const char* text;
        int minTicks;       // ticks the four attempts take at least (a time-out each)
        const char* logged; // why, as each retry's line in the exchange log says
    };
    const Case cases[] = {
        {"silent, no loss report", [](const Bytes&) { return Bytes{}; }, false,
         texts::RetriesExhausted, 4 * RX58Task::ComPortTimeoutTicks,
         "Истекло время ожидания ответа"},
        {"lost every time", [](const Bytes&) { return Bytes{}; }, true, texts::NoReply, 0,
         texts::NoReply},
        {"bad CRC",
         [](const Bytes& r) {
             auto b = WriteReply(r);
             // Flipping the low bit of the last byte breaks the CRC while keeping the frame's
             // length.
             b.back() ^= 1;
             return b;
         },
         true, texts::CrcError, 0, texts::CrcError},
    };
    for (const auto& c : cases) {
        requests = 0;
        writeReply = c.reply;
        chanel = nullptr;
        std::vector<channels::ExchangeEvent> retries;
        // The sink delivers events through loop, so retries fills only when loop.ProcessPending
        // runs below.
        auto sink = channels::QueuedExchangeSink::Make(loop, [&](const channels::ExchangeEvent& e) {
            if (e.Kind == channels::ExchangeKind::Retry)
                retries.push_back(e);
        });
        context.ExchangeLog = sink;
        RX58ClearArchiveTask task(context, true);
        // The "lost" cases report each empty reply as lost at once. Their minTicks of 0 shows they
        // end without waiting out a time-out per attempt.
        loseEmptyReplies = c.loseEmpty;
        ASSERT_TRUE(RunToRequest(task, 3)) << c.name;
        int ticks = 0;
        // Bounded at 1000 ticks, so a task that never ends fails the test instead of hanging it.
        while (task.GetState() == tsRunning && ticks < 1000) {
            Ticks(task, 1);
            ++ticks;
        }
        EXPECT_EQ(task.GetState(), tsFailed) << c.name;
        EXPECT_EQ(task.GetStatusText(), c.text) << c.name;
        EXPECT_EQ(requests, 1 + 4) << c.name << ": identification + four attempts";
        EXPECT_GE(ticks, c.minTicks) << c.name;
        loop.ProcessPending();
        ASSERT_EQ(retries.size(), 4u) << c.name;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(retries[i].Text, c.logged) << c.name;
            // For i from 0 to 3 this expects 2, 1, 0 and -1.
            EXPECT_EQ(retries[i].RetriesLeft, 2 - i) << c.name << ": -1 when none is left";
        }
        // Closed before the next case because its callback captures this iteration's local retries
        // by reference.
        sink->Close();
    }
    // Cleared so nothing later in the test reaches the closed sink through context.
    context.ExchangeLog = nullptr;
}

TEST_F(EngineTest, DisconnectEvents) {
    struct Case {
        const char* name;
        int atStep;
        TaskState state;
        const char* text;
    };
    const Case cases[] = {
        {"while connecting", 1, tsFailed, texts::NotConnected},
        {"in a request step", 3, tsFailed, texts::ConnectionLost},
    };
    for (const auto& c : cases) {
        // In the step-1 case the fake channel does not connect on start, so the disconnect arrives
        // while the task still waits to connect.
        connectOnStart = c.atStep != 1;
        chanel = nullptr;
        // The step-3 case answers only identification, so the write is left waiting when the
        // disconnect comes.
        answer = c.atStep == 3 ? FakeChanel::Responder([](const Bytes& r) {
            return r[1] == 0x11 ? IdentReply(3) : Bytes{};
        })
                               : nullptr;
        RX58ClearArchiveTask task(context, true);
        for (int i = 0; i < 100 && task.GetStep() != c.atStep; ++i)
            Ticks(task, 1);
        ASSERT_EQ(task.GetStep(), c.atStep) << c.name;
        // One more tick so the step has actually run before the disconnect.
        Ticks(task, 1);
        // The state is checked with no tick after this call, so the task must react inside the
        // channel's state callback.
        chanel->SetChanelState(csDisconnected);
        EXPECT_EQ(task.GetState(), c.state) << c.name;
        EXPECT_EQ(task.GetStatusText(), c.text) << c.name;
    }
}

// The close in the last step ends the connection. Even so, the done text is kept rather than
// replaced by a connection-lost text.
TEST_F(EngineTest, DisconnectInTheLastStepKeepsItsText) {
    RX58ClearArchiveTask task(context, true);
    ASSERT_TRUE(RunToEnd(task));
    EXPECT_EQ(task.GetState(), tsDone);
    EXPECT_EQ(task.GetStatusText(), "Сброс архива будет выполнен через 30 секунд");
}

TEST_F(EngineTest, ProgressFollowsTheStep) {
    answer = [](const Bytes& r) { return r[1] == 0x11 ? IdentReply(3) : Bytes{}; };
    RX58Valve data;
    RX58MonitoringTask task(context, &data, true);
    ASSERT_TRUE(RunToRequest(task, 3));
    // Progress is step * 100 / step count in integer division: 3 * 100 / 7 = 42.
    EXPECT_EQ(task.GetProgress(), 42) << "step 3 of 7";
}

TEST_F(EngineTest, NoChanelMeansFailure) {
    // Channel creation is refused, so the task fails within 10 ticks with ChanelCreateError.
    refuseChanel = true;
    RX58ClearArchiveTask task(context, true);
    ASSERT_TRUE(RunToEnd(task, 10));
    EXPECT_EQ(task.GetStatusText(), texts::ChanelCreateError);
}

TEST_F(EngineTest, AConnectionThatCannotBeginFailsAtOnceWithItsReason) {
    // The connection cannot begin, so the task fails with that reason itself and does not wait for
    // a state event.
    startFailure = "Нет номера телефона";
    RX58ClearArchiveTask task(context, true);
    ASSERT_TRUE(RunToEnd(task, 10)) << "no state event will ever come";
    EXPECT_EQ(task.GetState(), tsFailed);
    EXPECT_EQ(task.GetStatusText(), "Нет номера телефона");
}

// Stored settings are read when the channel is made, and AdjustSetup then changes the loaded copy.
// The port from the store and the interval 99 from the hook must both reach madeWith.
TEST_F(EngineTest, EachChanelOpenLoadsTheStoredSettings) {
    RX58ChanelSetup stored;
    stored.Load(context.Store);
    stored.ComPortName = "/dev/ttyUSB7";
    stored.NetAddress = 17;
    ASSERT_TRUE(stored.Save(context.Store));
    context.AdjustSetup = [](RX58ChanelSetup& s) { s.MonitoringInterval = 99; };
    // The identification reply is built with 17, the stored address.
    answer = [](const Bytes& r) { return r[1] == 0x11 ? IdentReply(3, 17) : WriteReply(r); };
    RX58ClearArchiveTask task(context, true);
    ASSERT_TRUE(RunToEnd(task));
    EXPECT_EQ(madeWith.ComPortName, "/dev/ttyUSB7");
    EXPECT_EQ(madeWith.MonitoringInterval, 99);
    ASSERT_FALSE(chanel->SentFrames.empty());
    for (const auto& sent : chanel->SentFrames)
        EXPECT_EQ(sent.Frame[0], 17) << "every request goes to the stored address";
}

// After Stop the task detaches from its channel and asks it to close on
// every tick until it is disconnected - but never piles up closes while
// one is still waiting in the channel's queue.
TEST_F(EngineTest, StopClosesOnceWhileTheCloseIsPending) {
    // Only identification is answered, so the task sits in step 3 waiting for the write reply.
    answer = [](const Bytes& r) { return r[1] == 0x11 ? IdentReply(3) : Bytes{}; };
    RX58ClearArchiveTask task(context, true);
    ASSERT_TRUE(RunToRequest(task, 3));
    // The close now waits behind one held request, so the channel stays connected through the next
    // ticks.
    chanel->CloseAtOnce = false;
    chanel->HeldRequests = 1; // the silent transfer is still on the worker
    task.Stop();
    Ticks(task, 10);
    // Ten ticks, yet only one close, because the first is still queued.
    EXPECT_EQ(chanel->Closes, 1);
    EXPECT_FALSE(chanel->OnRecvPacketEvent) << "a late reply reaches nobody";
    EXPECT_FALSE(chanel->OnChanelStateEvent);
    EXPECT_EQ(task.GetStep(), 0);

    // With the request no longer held and the channel still connected, the next tick asks to close
    // again.
    chanel->HeldRequests = 0; // performed, yet still connected: ask again
    Ticks(task, 1);
    EXPECT_EQ(chanel->Closes, 2);
    chanel->SetChanelState(csDisconnected);
    Ticks(task, 5);
    // Once disconnected, further ticks send no closes.
    EXPECT_EQ(chanel->Closes, 2);
    EXPECT_EQ(task.GetState(), tsStopped);
    task.Start();
    EXPECT_EQ(task.GetState(), tsStopped) << "a stopped task never runs again";
}

// Stopped before any tick: no channel is ever made, so there is nothing to close.
TEST_F(EngineTest, StopBeforeTheFirstTickClosesNothing) {
    RX58ClearArchiveTask task(context, true);
    task.Stop();
    Ticks(task, 5);
    EXPECT_EQ(chanelsMade, 0);
}

TEST_F(EngineTest, ChanelExceptionsNeverLeaveTick) {
    {
        RX58ClearArchiveTask task(context, true);
        ASSERT_TRUE(RunToRequest(task, 2));
        // The default responder answers identification as soon as it is sent, so the task is
        // already in step 3. Compare step 2 in the test with no responder.
        ASSERT_EQ(task.GetStep(), 3);
        // The next tick sends the write, which throws; the exception is caught inside the tick and
        // its message becomes the failure text.
        chanel->ThrowOnSend = true;
        EXPECT_NO_THROW(Ticks(task, 3));
        EXPECT_EQ(task.GetState(), tsFailed) << "a running task fails with the text";
        EXPECT_EQ(task.GetStatusText(), "Queue overflow");
    }
    {
        answer = [](const Bytes& r) { return r[1] == 0x11 ? IdentReply(3) : Bytes{}; };
        chanel = nullptr; // went with the first task
        RX58ClearArchiveTask task(context, true);
        ASSERT_TRUE(RunToRequest(task, 3));
        // After Stop the tick asks the channel to close. The throw from that close is swallowed
        // and the task stays tsStopped.
        chanel->ThrowOnDisconnect = true;
        task.Stop();
        EXPECT_NO_THROW(Ticks(task, 3));
        EXPECT_EQ(task.GetState(), tsStopped) << "inside a stopped task it is dropped";
    }
}

TEST_F(EngineTest, StartOnlyStartsATaskMadeStopped) {
    // Built with false, the task starts stopped. Ticks do nothing and make no channel until Start.
    RX58ClearArchiveTask task(context, false);
    Ticks(task, 3);
    EXPECT_EQ(chanelsMade, 0);
    task.Start();
    ASSERT_TRUE(RunToEnd(task));
    EXPECT_EQ(task.GetState(), tsDone);
}

} // namespace
} // namespace tasks::testing
