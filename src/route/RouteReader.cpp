/*
 * Turns a route into single-site read tasks. The constructor selects the sites, marks those with a
 * complete file of today as already read and queues the rest. Advance hands out one task at a time
 * through the RouteQueue, and Ended must be called for that task before Advance gives another.
 * Results are indexed in selection order, Selected maps them back to route sites, and the queue
 * holds Results indices. Data is the one data set every task fills, reset at each visit.
 */
#include "route/RouteReader.h"

#include "route/RouteFile.h"
#include "route/SiteArchive.h"
#include "route/SiteConnection.h"

#include <algorithm>

namespace route {
namespace {

// Every name is checked before anything is selected, so an unknown name throws first. The result
// keeps route order, not the order of `only`, and a name given twice still selects its site once.
std::vector<std::size_t> SelectSites(const Route& route, const std::vector<std::string>& only) {
    std::vector<std::size_t> selected;
    for (const std::string& name : only) {
        const auto it = std::find_if(route.Sites.begin(), route.Sites.end(),
                                     [&](const RouteSite& s) { return s.Name == name; });
        if (it == route.Sites.end())
            throw RouteError("в маршруте нет участка «" + name + "»");
    }
    for (std::size_t i = 0; i < route.Sites.size(); ++i)
        if (only.empty() || std::find(only.begin(), only.end(), route.Sites[i].Name) != only.end())
            selected.push_back(i);
    return selected;
}

// Same order as SiteResult::Records: hourly, daily, monthly, journal.
std::array<std::size_t, 4> RecordsOf(const RX58Valve& data) {
    return {data.HourArchive.size(), data.DayArchive.size(), data.MonthArchive.size(),
            data.Journal.size()};
}

} // namespace

RouteReader::RouteReader(Route route, ReaderOptions options, const tasks::TaskContext& base)
    : TheRoute(std::move(route)), Options(std::move(options)), Base(base),
      Selected(SelectSites(TheRoute, Options.Only)), Queue({}, 0, {}) {
    std::vector<std::size_t> toRead;
    // Taken once, so every site is checked against the same day.
    const std::tm today = Now();
    for (std::size_t i = 0; i < Selected.size(); ++i) {
        const RouteSite& site = TheRoute.Sites[Selected[i]];
        SiteResult result;
        result.Name = site.Name;
        RX58Valve found;
        if (Options.Missing) {
            if (auto file =
                    TodaysSiteFile(Options.Output, site, *Base.DeviceEdition, today, found)) {
                result.State = SiteState::AlreadyRead;
                result.File = std::move(*file);
                result.Records = RecordsOf(found);
            }
        }
        // toRead holds Results indices (i), not route indices, so the queue's visits index
        // SiteResults directly.
        if (result.State == SiteState::Waiting)
            toRead.push_back(i);
        SiteResults.push_back(std::move(result));
    }
    Queue = RouteQueue(toRead, Options.Retries, Options.RetryPause);
}

std::tm RouteReader::Now() const {
    if (Options.LocalTime)
        return Options.LocalTime();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return local;
}

RouteReader::Next RouteReader::Advance(Clock::time_point now) {
    Next next;
    if (OnLine) { // one site at a time: the one on the line has not ended
        next.What = Next::Wait;
        // A wait until `now` means no delay: the caller just calls again after Ended.
        next.WaitUntil = now;
        return next;
    }
    const RouteQueue::Next queued = Queue.Take(now);
    if (queued.What == RouteQueue::Next::Wait) {
        next.What = Next::Wait;
        next.WaitUntil = queued.WaitUntil;
        return next;
    }
    if (queued.What == RouteQueue::Next::Finished)
        return next;
    Visit = queued.Visit;
    // Visit.Site is a Results index, since the queue was built from toRead.
    OnLine = Visit.Site;
    SiteResult& result = SiteResults[Visit.Site];
    result.State = SiteState::Reading;
    // Counts every visit, and Stop uses it to tell Failed from Unread.
    ++result.Attempts;
    VisitStart = now;
    // Reset so that the records of the previous site do not carry into this one.
    Data = RX58Valve{};
    next.What = Next::Read;
    next.Task = std::make_unique<RX58ReadAllParamsTask>(
        SiteContext(Base, TheRoute.Sites[Selected[Visit.Site]]), &Data, true);
    return next;
}

void RouteReader::Ended(VisitEnd end, const RX58ReadAllParamsTask& task, Clock::time_point now) {
    // Ended with no site on the line is ignored, for example a second call for the same visit.
    if (!OnLine)
        return;
    SiteResult& result = SiteResults[*OnLine];
    const RouteSite& site = TheRoute.Sites[Selected[*OnLine]];
    OnLine.reset();
    result.Seconds += std::chrono::duration<double>(now - VisitStart).count();
    // Taken whatever the outcome, so a failed visit reports what its task filled before failing.
    result.Records = RecordsOf(Data);
    switch (end) {
    case VisitEnd::Done: {
        RX58Calibration calibration{};
        task.GetCalibration(calibration);
        try {
            result.File = SaveSiteReading(Options.Output, site, *Base.DeviceEdition, Data,
                                          calibration, Now());
            result.State = SiteState::Read;
            // A previous failed attempt may have left its text here.
            result.Error.clear();
        } catch (const std::exception& e) {
            // The line was fine; reading again would not make the folder
            // writable, so the site is not retried.
            result.State = SiteState::Failed;
            result.Error = e.what();
        }
        break;
    }
    case VisitEnd::Failed:
        // With its reason, as a single read tells it: the summary is read
        // the next morning, far from the line.
        result.Error = task.GetFailureText();
        // Visit still holds the attempt just made, which decides whether the queue takes the site
        // back.
        result.State = Queue.Failed(Visit, now) ? SiteState::Retrying : SiteState::Failed;
        break;
    case VisitEnd::Interrupted:
        result.Error = InterruptedText;
        // An interrupted visit is never retried.
        result.State = SiteState::Failed;
        break;
    }
}

void RouteReader::Stop() {
    Queue.Clear();
    // A Waiting site has had no attempt and ends Unread with UnreadText. A Retrying site has had
    // at least one attempt, so it ends Failed and keeps its last failure text. The site on the
    // line is left for Ended.
    for (SiteResult& result : SiteResults)
        if (result.State == SiteState::Waiting || result.State == SiteState::Retrying) {
            if (result.State == SiteState::Waiting)
                result.Error = UnreadText;
            result.State = result.Attempts > 0 ? SiteState::Failed : SiteState::Unread;
        }
}

std::optional<std::size_t> RouteReader::Current() const {
    return OnLine;
}

// Counts Read, AlreadyRead, Failed and Unread.
std::size_t RouteReader::Settled() const {
    return static_cast<std::size_t>(
        std::count_if(SiteResults.begin(), SiteResults.end(), [](const SiteResult& r) {
            return r.State != SiteState::Waiting && r.State != SiteState::Reading &&
                   r.State != SiteState::Retrying;
        }));
}

bool RouteReader::AllOk() const {
    return std::all_of(SiteResults.begin(), SiteResults.end(),
                       [](const SiteResult& r) { return r.Ok(); });
}

} // namespace route
