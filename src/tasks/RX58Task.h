#pragma once

#include "channels/core/TQueueIDChanel.h"
#include "persistence/RX58ChanelSetup.h"
#include "tasks/TaskContext.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Where a task is; the established names are used unqualified.
enum class TaskState : std::uint32_t { tsStopped = 0, tsRunning = 1, tsDone = 2, tsFailed = 3 };
using enum TaskState;

enum TaskKind : int {
    tkNone = 0,
    tkReadAll = 1,
    tkMonitoring = 2,
    tkWriteAllParams = 3,
    tkWriteCurrentTime = 4,
    tkClearArchive = 5,
    tkReadCalibration = 6,
    tkWriteCalibration = 7,
};

// What DoStep asks the engine to do next.
enum StepResult : int { srWaitEvent = 0, srNext = 1, srWaitReply = 2, srRestart = 3 };

// The step machine every conversation with the device runs on. A driver
// calls Tick every 100 ms on the user-interface thread; a step sends at most
// one request (its id is the step number), the reply or the channel's events
// move the task on, and it ends done or failed with a status text. Nothing
// here raises to the driver: a failure inside a running task ends it with
// its text, inside a stopped one it is dropped.
class RX58Task {
public:
    RX58Task(const tasks::TaskContext& context, bool start);
    virtual ~RX58Task();
    RX58Task(const RX58Task&) = delete;
    RX58Task& operator=(const RX58Task&) = delete;

    virtual void Stop();
    virtual void Tick();
    virtual int GetProgress();
    virtual std::string GetStatusText() const { return StatusText; }
    // What a user is told when the task failed: the status text first and
    // unchanged, then " — ", the port (or modem line) and the reason the
    // channel gave ("Соединение не установлено — /dev/ttyUSB0: нет прав
    // доступа; …"); the status text alone otherwise.
    std::string GetFailureText() const;
    [[nodiscard]] virtual TaskState GetState() const { return State; }
    virtual int GetKind() const { return tkNone; }

    bool IsChanged();
    int GetStep() const { return Step; }
    void Start();

    // Fast exchange: called, on the channel's queue, after a reply has been
    // handled and has left the task ready for its next step, so that the
    // driver need not wait for its next tick. Never called otherwise.
    void SetReadyHandler(std::function<void()> handler) { ReadyHandler = std::move(handler); }
    bool IsFastExchange() const { return Setup.FastExchange != 0; }

    // The identification bytes the device answered with (byte 2 is its
    // protocol version), also when they did not fit this edition; zero
    // before the identification step.
    const std::array<std::uint8_t, 4>& GetDeviceIdent() const { return DeviceIdent; }

    // The channel, for drivers and tests that watch it; null before step 1.
    TQueueIDChanel* GetChanel() const { return Chanel.get(); }
    const Edition& GetEdition() const { return *Context.DeviceEdition; }

    // Reply time-outs in ticks.
    static constexpr int ComPortTimeoutTicks = 20;
    static constexpr int ModemTimeoutTicks = 40;
    static constexpr int FrameCapacity = 265;

protected:
    virtual void OnChanelState(ChanelState state);
    virtual void OnRecvPacket(const std::uint8_t* data, std::uint16_t length, std::int32_t id);
    virtual void OnLostPacket(std::int32_t id);
    virtual bool CreateChanel();
    virtual void CloseChanel();
    virtual void DestroyChanel();
    virtual bool CheckReply(const std::uint8_t* data, std::uint16_t length, std::int32_t id);
    virtual void SetStep(int step, bool resetRetries);
    virtual void NextStep();
    virtual void Fail(const std::string& text);
    virtual void Finish(const std::string& text);
    virtual void Retry(const std::string& text);
    virtual int GetRetryCount(int step) const;
    virtual int GetStepCount() const { return 1; }
    virtual StepResult DoStep(int step);
    virtual int GetTimeout(int step) const;

    // Step 1 of every task: make and start the channel, or fail.
    StepResult DoConnectStep();
    // Sends Frame[0..length) with the current step as id; `replyRecordSize`
    // is the size of a record in the reply, when it carries records.
    void SendFrame(int length, std::uint16_t replyRecordSize = 0);
    std::uint8_t Address() const { return static_cast<std::uint8_t>(Setup.NetAddress); }

    const tasks::TaskContext Context;
    std::unique_ptr<TQueueIDChanel> Chanel;
    TaskState State;
    std::int32_t Step = 0;
    std::int32_t Progress = 0;
    bool Changed = false;
    bool Waiting = false;
    std::int32_t RetriesLeft = 0;
    std::int32_t TimeoutTicks = 0;
    std::string StatusText;
    RX58ChanelSetup Setup{};
    std::uint8_t Frame[FrameCapacity] = {};
    std::array<std::uint8_t, 4> DeviceIdent{};

private:
    void TickRunning();
    void TickStopped();
    void AttachHandlers(TQueueIDChanel& chanel);
    void OnChanelConsole(const std::string& text);
    void HandleChanelState(ChanelState state);
    // An entry of the exchange log: built only while someone listens.
    bool ExchangeLogged() const;
    void LogExchange(channels::ExchangeKind kind, std::string text, int retriesLeft = 0);
    // Where the channel connects, as the log names it.
    std::string ChanelTarget() const;
    void DetachHandlers();
    void HandleRecvPacket(const std::uint8_t* data, std::uint16_t length, std::int32_t id);

    std::function<void()> ReadyHandler;
    // Set by Retry: a reply that was retried waits for the next tick.
    bool Retried = false;

    // Why the last channel could not start connecting (a dial that could
    // not begin); empty when it began.
    std::string StartFailure;
    // The channel's last diagnostic text (an OS reason, a dial failure).
    std::string ChanelMessage;
    // A stopped task asks its channel to close once, and again only when
    // that request has been performed and the channel is still not
    // disconnected, so closes never pile up in the channel's queue.
    bool StopCloseQueued = false;
    bool StoppedOnce = false;
};
