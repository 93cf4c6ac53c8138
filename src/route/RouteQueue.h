#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <vector>

// The order in which a route's sites are read: each once, in the route's
// order; a site that failed goes to the back to be tried again later in
// the run, as long as it has retries left, and never sooner than a pause
// after its failure (a busy line may be free later; trying at once would
// find it busy again).

namespace route {

class RouteQueue {
public:
    using Clock = std::chrono::steady_clock;

    struct Visit {
        std::size_t Site = 0; // index into the route's sites
        int Attempt = 1;      // 1 for the first reading
    };
    struct Next {
        enum Kind { Read, Wait, Finished } What = Finished;
        struct Visit Visit;
        Clock::time_point WaitUntil{}; // for Wait
    };

    RouteQueue(const std::vector<std::size_t>& sites, int retries, Clock::duration pause);

    // The first visit due at `now` (taken off the queue); or, when every
    // queued visit waits out its pause, the time the first is due.
    Next Take(Clock::time_point now);
    // The visit ended failed at `now`: queued again when it may be retried;
    // whether it was.
    bool Failed(const Visit& visit, Clock::time_point now);
    // The sites still queued, each once, in queue order.
    std::vector<std::size_t> Queued() const;
    void Clear() { Queue.clear(); }

private:
    struct Entry {
        struct Visit Visit;
        Clock::time_point NotBefore;
    };
    std::deque<Entry> Queue;
    int Retries;
    Clock::duration Pause;
};

} // namespace route
