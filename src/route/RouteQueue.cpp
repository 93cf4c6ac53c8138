/*
 * Keeps the visits still to make in a deque, each with the earliest time it may start. Take
 * removes the first due entry in queue order, and Failed appends a retry with the next attempt
 * number, so a retry lands behind every site not yet read. An empty queue leaves Take's result at
 * its default, Finished.
 */
#include "route/RouteQueue.h"

#include <algorithm>

namespace route {

RouteQueue::RouteQueue(const std::vector<std::size_t>& sites, int retries, Clock::duration pause)
    : Retries(std::max(0, retries)), Pause(pause) {
    for (std::size_t site : sites)
        Queue.push_back({{site, 1}, Clock::time_point::min()});
}

RouteQueue::Next RouteQueue::Take(Clock::time_point now) {
    Next next;
    if (Queue.empty())
        return next;
    const auto due = std::find_if(Queue.begin(), Queue.end(),
                                  [now](const Entry& e) { return e.NotBefore <= now; });
    if (due != Queue.end()) {
        next.What = Next::Read;
        next.Visit = due->Visit;
        Queue.erase(due);
        return next;
    }
    next.What = Next::Wait;
    next.WaitUntil =
        std::min_element(Queue.begin(), Queue.end(), [](const Entry& a, const Entry& b) {
            return a.NotBefore < b.NotBefore;
        })->NotBefore;
    return next;
}

bool RouteQueue::Failed(const Visit& visit, Clock::time_point now) {
    // Attempt counts from 1: with Retries 1, attempt 1 comes back as attempt 2, and attempt 2 is
    // refused.
    if (visit.Attempt > Retries)
        return false;
    Queue.push_back({{visit.Site, visit.Attempt + 1}, now + Pause});
    return true;
}

std::vector<std::size_t> RouteQueue::Queued() const {
    std::vector<std::size_t> sites;
    for (const Entry& e : Queue)
        sites.push_back(e.Visit.Site);
    return sites;
}

} // namespace route
