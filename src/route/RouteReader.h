#pragma once

#include "route/Route.h"
#include "route/RouteQueue.h"
#include "route/RouteSummary.h"
#include "tasks/RX58ReadAllParamsTask.h"
#include "tasks/TaskContext.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Reads a route: hands its driver one read-all task per site visit, and
// when the task has ended saves the reading, counts it, or queues the site
// for a retry later in the run. It drives nothing itself: the task runner
// of whoever reads the route (the command-line tool, the window) installs
// each task it is given and tells how it ended.

namespace route {

struct ReaderOptions {
    std::filesystem::path Output;
    // Retries of a failed site, later in the run.
    int Retries = 1;
    // Names of the sites to read; all when empty.
    std::vector<std::string> Only;
    // Leave out the sites that have a complete file of today.
    bool Missing = false;
    // A failed site is not tried again sooner than this after its failure.
    std::chrono::steady_clock::duration RetryPause = std::chrono::seconds(10);
    // The local time files are stamped with; the computer's when null.
    std::function<std::tm()> LocalTime;
};

enum class VisitEnd { Done, Failed, Interrupted };

class RouteReader {
public:
    using Clock = RouteQueue::Clock;

    // Checks the names of Options.Only against the route and, with
    // Options.Missing, looks for today's files; throws RouteError naming an
    // unknown site.
    RouteReader(Route route, ReaderOptions options, const tasks::TaskContext& base);

    struct Next {
        enum Kind { Read, Wait, Finished } What = Finished;
        // Read: the task to run, started. It fills a data set the reader
        // keeps, so it must not outlive the reader.
        std::unique_ptr<RX58ReadAllParamsTask> Task;
        Clock::time_point WaitUntil{};
    };
    // What to do now: run a site's task, wait (every site left pauses
    // before its retry, or the site on the line has not ended), or
    // nothing is left.
    Next Advance(Clock::time_point now = Clock::now());
    // The task handed out by Advance has ended so.
    void Ended(VisitEnd end, const RX58ReadAllParamsTask& task,
               Clock::time_point now = Clock::now());
    // The run stops: every site not read yet is marked so.
    void Stop();

    const Route& GetRoute() const { return TheRoute; }
    const std::vector<SiteResult>& Results() const { return SiteResults; }
    // Index into Results() of the site on the line; nullopt when none.
    std::optional<std::size_t> Current() const;
    int CurrentAttempt() const { return Visit.Attempt; }
    // Sites of the run (selected) and how many have come to an end.
    std::size_t Total() const { return SiteResults.size(); }
    std::size_t Settled() const;
    bool AllOk() const;

    static constexpr const char* InterruptedText = "чтение прервано";
    static constexpr const char* UnreadText = "не считывался: маршрут прерван";

private:
    std::tm Now() const;

    Route TheRoute;
    ReaderOptions Options;
    tasks::TaskContext Base;
    // Results() index -> route site index.
    std::vector<std::size_t> Selected;
    std::vector<SiteResult> SiteResults;
    RouteQueue Queue;

    std::optional<std::size_t> OnLine; // Results() index
    RouteQueue::Visit Visit;
    Clock::time_point VisitStart{};
    // The data set the site's task fills.
    RX58Valve Data;
};

} // namespace route
