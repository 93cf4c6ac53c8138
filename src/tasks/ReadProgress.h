#pragma once

#include "tasks/RX58Task.h"

class RX58ReadAllParamsTask;

namespace tasks {

// Where a full read stands, in what the user waits for: the steps before the
// archives, then the records of the archives chosen to be read.
struct ReadShare {
    int Step = 0;
    int StepCount = 1;
    bool CountersKnown = false; // the archive counters have arrived
    int RecordsTotal = 0;       // records of the chosen archives
    int RecordsRead = 0;
};

// Per cent of a full read done: the parameter steps fill the first tenth
// until the archive counters are known, the chosen archives' records the
// rest; archives left out do not count. Below 100 until the task is done.
int ReadAllPercent(const ReadShare& share);
ReadShare ShareOf(const RX58ReadAllParamsTask& task);

// The progress shown for a task: a full read by what it has read, other
// tasks by their own figure; it never falls while one task runs.
class ReadProgress {
public:
    int Update(RX58Task& task);
    void Reset() { Shown = 0; }
    int Value() const { return Shown; }

private:
    int Shown = 0;
};

} // namespace tasks
