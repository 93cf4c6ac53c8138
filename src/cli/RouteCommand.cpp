/*
 * Reads every site of a route file in one run. The route file and the output folder are checked
 * before the session opens any line. In each turn, RouteReader::Advance says whether to finish, to
 * wait before a retry, or to run a read-all task. The session runs that task, and the reader gets
 * its end back through Ended. When the loop ends, the summary goes to stdout and to a file in the
 * output folder.
 */
#include "cli/Commands.h"
#include "route/RouteFile.h"
#include "route/RouteReader.h"
#include "route/SiteArchive.h"

#include <algorithm>
#include <optional>

// `rx58cli route`: many devices in one unattended run. Each site's reading
// is one read-all task run by the session like any other; the route reader
// decides what comes next, saves, and keeps the account.

namespace cli {
namespace {

using Clock = route::RouteReader::Clock;

// Enough is grouped with Failed: for a route, any end other than done or interrupted counts as a
// failed visit.
route::VisitEnd VisitEndOf(TaskEnd end) {
    switch (end) {
    case TaskEnd::Done:
        return route::VisitEnd::Done;
    case TaskEnd::Interrupted:
        return route::VisitEnd::Interrupted;
    case TaskEnd::Failed:
    case TaskEnd::Enough:
        break;
    }
    return route::VisitEnd::Failed;
}

bool Interrupted(const CliIo& io) {
    return io.Interrupted && io.Interrupted();
}

// Waits until `until`, a tick at a time, so that Ctrl-C is seen; false
// when it was.
bool Pause(DeviceSession& session, CliIo& io, Clock::time_point until) {
    while (Clock::now() < until) {
        if (Interrupted(io))
            return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        // Runs the loop in slices of 1 to 100 ms, polling for an interrupt between them. For
        // example, 250 ms left gives slices of 100, 100 and 50.
        session.Loop().RunUntil([] { return false; }, std::clamp(left, std::chrono::milliseconds(1),
                                                                 std::chrono::milliseconds(100)));
    }
    return !Interrupted(io);
}

void TellSiteStart(const route::RouteReader& reader, CliIo& io) {
    const std::size_t index = *reader.Current();
    // Settled() + 1 numbers the site about to be read among all Total() sites.
    io.Err << "Маршрут [" << reader.Settled() + 1 << "/" << reader.Total() << "]: участок «"
           << reader.Results()[index].Name << "»";
    if (reader.CurrentAttempt() > 1)
        io.Err << ", попытка " << reader.CurrentAttempt();
    io.Err << '\n';
}

void TellSiteEnd(const route::SiteResult& result, const route::RouteReader& reader, CliIo& io) {
    io.Err << "Участок «" << result.Name << "»: ";
    if (result.Ok())
        io.Err << route::StateText(result.State) << ", файл " << result.File->string();
    else
        io.Err << result.Error
               << (result.State == route::SiteState::Retrying ? " (будет повтор позже)" : "");
    io.Err << '\n';
    // Counts every successful site so far, including those found already read.
    std::size_t ok = 0;
    for (const route::SiteResult& r : reader.Results())
        ok += r.Ok();
    io.Err << "Маршрут: завершено участков " << reader.Settled() << " из " << reader.Total()
           << ", считано " << ok << '\n';
}

} // namespace

int RunRoute(const CommandLine& line, CliIo& io) {
    // Everything about the route is checked before any line is opened.
    route::Route route;
    try {
        route = route::LoadRouteFile(line.File);
    } catch (const route::RouteError& e) {
        io.Err << ProgramName << ": " << line.File.string() << ": " << e.what() << '\n';
        return ExitFailed;
    }
    if (const std::string why = route::CheckOutputFolder(line.Output, route); !why.empty()) {
        io.Err << ProgramName << ": " << why << '\n';
        return ExitFailed;
    }

    // Made before the session, so that it outlives the session's last task,
    // which fills the reader's data set.
    std::optional<route::RouteReader> reader;
    // Uses the stored connection settings alone; an empty override lays nothing over them.
    DeviceSession session(*line.DeviceEdition, StoreOf(line), ConnectionOverride{}, io);
    route::ReaderOptions options;
    options.Output = line.Output;
    options.Retries = line.Route.Retries;
    options.Only = line.Route.Only;
    options.Missing = line.Route.Missing;
    try {
        // Errors in the route's options surface here and end with the usage status rather than a
        // failure.
        reader.emplace(std::move(route), options, session.Context());
    } catch (const route::RouteError& e) {
        io.Err << ProgramName << ": " << e.what() << '\n';
        return ExitUsage;
    }
    // Sites the reader finds already read are reported once, up front. They are never visited.
    for (const route::SiteResult& r : reader->Results())
        if (r.State == route::SiteState::AlreadyRead)
            io.Err << "Участок «" << r.Name << "»: " << route::StateText(r.State) << ", файл "
                   << r.File->string() << '\n';

    bool interrupted = false;
    while (!interrupted) {
        route::RouteReader::Next next = reader->Advance(Clock::now());
        if (next.What == route::RouteReader::Next::Finished)
            break;
        if (next.What == route::RouteReader::Next::Wait) {
            // The seconds are rounded up, and at least 1 is shown, so a wait shorter than a second
            // never prints "0".
            const auto seconds =
                std::chrono::ceil<std::chrono::seconds>(next.WaitUntil - Clock::now()).count();
            io.Err << "Маршрут: повтор через " << std::max<long long>(seconds, 1) << " с\n";
            interrupted = !Pause(session, io, next.WaitUntil);
            continue;
        }
        TellSiteStart(*reader, io);
        // The index is taken before the visit, because the reader may move Current once Ended is
        // called.
        const std::size_t index = *reader->Current();
        const auto& task =
            static_cast<const RX58ReadAllParamsTask&>(session.Install(std::move(next.Task)));
        const TaskEnd end = session.Run();
        reader->Ended(VisitEndOf(end), task, Clock::now());
        TellSiteEnd(reader->Results()[index], *reader, io);
        interrupted = end == TaskEnd::Interrupted;
    }
    if (interrupted) {
        // Lets the reader settle what an interrupted run leaves before the summary is written.
        reader->Stop();
        io.Err << ProgramName << ": прервано\n";
    }

    route::WriteSummaryTable(io.Out, reader->Results());
    const std::filesystem::path summary = line.Output / route::SummaryFileName;
    // A summary file that cannot be written ends with failure, even after an interrupted run.
    try {
        route::WriteSummaryFile(summary, reader->Results());
    } catch (const std::exception& e) {
        io.Err << ProgramName << ": " << e.what() << '\n';
        return ExitFailed;
    }
    io.Out << "Сводка: " << summary.string() << '\n';
    if (interrupted)
        return ExitInterrupted;
    // Without an interrupt, the status is 0 only when every site is read; otherwise it is 1.
    return reader->AllOk() ? ExitDone : ExitFailed;
}

} // namespace cli
