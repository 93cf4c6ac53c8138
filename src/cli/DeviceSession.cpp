#include "cli/DeviceSession.h"

#include "cli/EditionHint.h"
#include "cli/StoreWarnings.h"
#include "device/Rx58Valve.h"
#include "platform/Timer.h"
#include "tasks/ProgramTapi.h"
#include "tasks/TaskTexts.h"

namespace cli {

DeviceSession::DeviceSession(const Edition& edition, persistence::SettingsStore store,
                             ConnectionOverride connection, CliIo& io)
    : Io(io) {
    TaskContext.DeviceEdition = &edition;
    TaskContext.Queue = &EventLoop;
    TaskContext.Store = store;
    TaskContext.AdjustSetup = [connection](RX58ChanelSetup& setup) { connection.ApplyTo(setup); };
    if (io.ExchangeLog) {
        ExchangeLog = channels::QueuedExchangeSink::Make(
            EventLoop,
            [log = io.ExchangeLog](const channels::ExchangeEvent& event) { log->Write(event); });
        TaskContext.ExchangeLog = ExchangeLog;
    }
    // The modem lines come from the same store the connection settings do.
    TapiVault().Make([this, store] { return tasks::MakeProgramTapi(EventLoop, store); });
}

DeviceSession::~DeviceSession() {
    // The task's channel goes before the telephony service it may use.
    Runner.Clear();
    if (TTapi* tapi = TapiVault().Get())
        EventLoop.RunUntil([tapi] { return tapi->ActiveCalls() == 0; }, CloseLimit);
    TapiVault().Clear();
    // Completions still queued for channels that are gone are dropped here;
    // the exchange's last lines still reach the log.
    EventLoop.ProcessPending();
    if (ExchangeLog)
        ExchangeLog->Close();
}

TaskEnd DeviceSession::Run(const Watch& watch) {
    ProgressReporter progress(Io.Err, Io.ErrIsTerminal);
    Progress = &progress;
    TaskEnd end = TaskEnd::Done;
    bool stopping = false;

    const auto stop = [&](TaskEnd why) {
        stopping = true;
        end = why;
        Runner.Stop([this](tasks::StopOutcome) { EventLoop.Quit(); });
    };
    Runner.SetEvents({
        .Changed =
            [&](RX58Task& task) {
                // The watcher first: once it has had enough, the task's
                // next status (a pause it will not wait through) is not shown.
                if (!stopping && task.GetState() == tsRunning && watch && !watch(task))
                    stop(TaskEnd::Enough);
                if (end != TaskEnd::Enough)
                    progress.Update(task);
            },
        .Ended =
            [&](RX58Task&, tasks::TaskOutcome outcome) {
                end = outcome == tasks::TaskOutcome::Done ? TaskEnd::Done : TaskEnd::Failed;
                EventLoop.Quit();
            },
    });
    platform::Timer interruptWatch(EventLoop, tasks::TaskRunner::TickInterval, [&] {
        if (!stopping && Io.Interrupted && Io.Interrupted())
            stop(TaskEnd::Interrupted);
    });
    EventLoop.Run();
    interruptWatch.Stop();
    Runner.SetEvents({});
    progress.Finish();
    Progress = nullptr;
    return end;
}

void DeviceSession::BreakProgressLine() {
    if (Progress)
        Progress->Finish();
}

int ReportTaskEnd(TaskEnd end, const RX58Task& task, CliIo& io) {
    // Before the task's end: a kept-aside store may be why it failed.
    TellKeptAsideStores(io.Err);
    switch (end) {
    case TaskEnd::Done:
    case TaskEnd::Enough:
        return ExitDone;
    case TaskEnd::Failed: {
        io.Err << ProgramName << ": " << task.GetFailureText() << '\n';
        if (task.GetStatusText() == tasks::texts::UnknownVersion)
            if (const std::string hint = OtherEditionHint(
                    task.GetEdition(), task.GetDeviceIdent()[IdentVersionIndex], "прибор");
                !hint.empty())
                io.Err << hint << '\n';
        return ExitFailed;
    }
    case TaskEnd::Interrupted:
        io.Err << ProgramName << ": прервано\n";
        return ExitInterrupted;
    }
    return ExitFailed;
}

} // namespace cli
