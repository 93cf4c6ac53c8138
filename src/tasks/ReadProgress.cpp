/*
 * Turns a task's progress into the shown percentage: a full read by its plan steps and its chosen
 * archives' records, other tasks by their own figure, never dropping before Reset.
 */
#include "tasks/ReadProgress.h"

#include "tasks/RX58ReadAllParamsTask.h"

#include <algorithm>

namespace tasks {

namespace {
constexpr int ParameterShare = 10;
} // namespace

int ReadAllPercent(const ReadShare& s) {
    const int steps = std::max(s.StepCount, 1);
    if (!s.CountersKnown)
        return std::clamp(s.Step * ParameterShare / steps, 0, ParameterShare);
    // Counters are known but the chosen archives hold no records, so the steps fill 10 to 99: step
    // 5 of 10 gives 10 + 445/10 = 54.
    if (s.RecordsTotal <= 0)
        return std::clamp(ParameterShare + s.Step * (99 - ParameterShare) / steps, ParameterShare,
                          99);
    const int read = std::clamp(s.RecordsRead, 0, s.RecordsTotal);
    // The product is widened to long long before dividing; 300 of 1000 records read gives 10 +
    // 26700/1000 = 36.
    return ParameterShare +
           static_cast<int>(static_cast<long long>(read) * (99 - ParameterShare) / s.RecordsTotal);
}

ReadShare ShareOf(const RX58ReadAllParamsTask& task) {
    ReadShare share;
    share.Step = task.GetStep();
    share.StepCount = task.StepsInPlan();
    share.CountersKnown = task.CountersKnown();
    for (int type = atHourly; type <= atJournal; ++type) {
        if (!task.ArchiveSelected(type))
            continue;
        const auto& c = task.GetCounters(type);
        share.RecordsTotal += c.Total;
        share.RecordsRead += c.Total - c.Remaining;
    }
    return share;
}

int ReadProgress::Update(RX58Task& task) {
    int now = std::clamp(task.GetProgress(), 0, 100);
    if (task.GetKind() == tkReadAll && task.GetState() != tsDone) {
        if (task.GetState() == tsFailed)
            return Shown; // a failed read keeps what it had shown
        now = ReadAllPercent(ShareOf(static_cast<const RX58ReadAllParamsTask&>(task)));
    }
    Shown = std::max(Shown, now);
    return Shown;
}

} // namespace tasks
