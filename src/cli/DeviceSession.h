#pragma once

#include "channels/core/QueuedExchangeSink.h"
#include "cli/CommandLine.h"
#include "cli/ExchangeLogFile.h"
#include "cli/Progress.h"
#include "platform/EventLoop.h"
#include "tasks/RX58Task.h"
#include "tasks/TaskContext.h"
#include "tasks/TaskRunner.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

namespace cli {

// A calculator for the demo to read, running until the object goes.
class DemoDevice {
public:
    virtual ~DemoDevice() = default;
    // The line a channel opens to reach it.
    virtual std::string Endpoint() const = 0;
};
// Starts a simulated calculator of the edition; throws with the reason when
// it cannot.
using DemoDeviceStarter = std::function<std::unique_ptr<DemoDevice>(const Edition&)>;

// Where the tool talks: its two streams, whether the error stream is a
// terminal, and how it learns that the user asked it to stop.
struct CliIo {
    std::ostream& Out;
    std::ostream& Err;
    bool ErrIsTerminal = false;
    // Asked on every tick while a task runs; null means never.
    std::function<bool()> Interrupted;
    // How the user started the program, for the commands it suggests.
    std::string Program = ProgramName;
    // errno of a failed write to `out` (0 while none failed); null when
    // `out` cannot tell, and a failure is then an input-output error.
    std::function<int()> OutError = nullptr;
    // What the demo reads; the program provides it (the tool's library does
    // not carry the simulator). Null: the demo has no device to show.
    DemoDeviceStarter StartDemoDevice = nullptr;
    // Where every device session of the run logs its exchange (--log);
    // null: nowhere.
    ExchangeLogFile* ExchangeLog = nullptr;
};

enum class TaskEnd {
    Done,        // the task ended done
    Failed,      // the task ended failed; its status text says why
    Interrupted, // the user stopped it; the channel has closed
    Enough,      // the watcher had what it wanted; the channel has closed
};

// The user-interface thread of one run of the tool: the event loop, the
// settings store, the telephony service, and the task context every task
// of the run gets (with the connection given on the command line laid over
// the stored settings).
class DeviceSession {
public:
    DeviceSession(const Edition& edition, persistence::SettingsStore store,
                  ConnectionOverride connection, CliIo& io);
    // Lets calls end, then ends the telephony service before the loop goes.
    ~DeviceSession();
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    tasks::TaskContext& Context() { return TaskContext; }
    platform::EventLoop& Loop() { return EventLoop; }

    // Makes the run's next task (started, with the run's context), in place
    // of the previous one.
    template <class Task, class... Args>
    Task& Install(Args&&... args) {
        return Runner.Emplace<Task>(TaskContext, std::forward<Args>(args)..., true);
    }

    // Installs a task made elsewhere (with a context of its own).
    RX58Task& Install(std::unique_ptr<RX58Task> task) { return Runner.Install(std::move(task)); }

    // Called after each tick in which the task changed while it runs;
    // returning false stops the task (TaskEnd::Enough).
    using Watch = std::function<bool(RX58Task&)>;

    // Runs the installed task until it ends, showing its progress; on an
    // interrupt (or when the watcher has enough) stops it and waits, within
    // a bound, for its channel to close.
    TaskEnd Run(const Watch& watch = {});
    // Ends a progress bar's line, so that a watcher's output starts on a
    // line of its own.
    void BreakProgressLine();

    // How long a stopped task may take to close its channel.
    static constexpr std::chrono::seconds CloseLimit = tasks::TaskRunner::CloseLimit;

private:
    CliIo& Io;
    platform::EventLoop EventLoop;
    platform::MainQueueScope MainQueue{EventLoop};
    tasks::TaskContext TaskContext;
    // Brings the exchange from the channel's worker to the log file, through
    // the loop; null without --log.
    std::shared_ptr<channels::QueuedExchangeSink> ExchangeLog;
    tasks::TaskRunner Runner{EventLoop};
    ProgressReporter* Progress = nullptr;
};

// The exit status of a task's end, with the failure's text (or the
// interruption) on the error stream.
int ReportTaskEnd(TaskEnd end, const RX58Task& task, CliIo& io);

inline constexpr int ExitDone = 0;
inline constexpr int ExitFailed = 1;
inline constexpr int ExitUsage = 2;
inline constexpr int ExitInterrupted = 130;
// The reader of the output went away: the status of a program that a
// closed pipe ends (128 + SIGPIPE), without a word.
inline constexpr int ExitBrokenPipe = 141;

} // namespace cli
