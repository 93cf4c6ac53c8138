/*
 * Counts this process's threads as the entries of /proc/self/task, and waits, at most Patience,
 * for that count to settle or to reach an expected value.
 */
#include "support/ChanelEventLog.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace channels::testing {

int ThreadCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

int ThreadBaseline() {
    std::thread([] {}).join();
    // The joined thread can still be listed for a moment: count once two
    // readings a little apart agree.
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    int count = ThreadCount();
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const int again = ThreadCount();
        // When Patience runs out, the latest reading is returned even if it is still changing.
        if (again == count || std::chrono::steady_clock::now() >= deadline)
            return again;
        count = again;
    }
}

int SettledThreadCount(int expected) {
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    int count = ThreadCount();
    // Polls every 5 ms. If Patience passes first, the last count is returned, so the caller's
    // comparison with `expected` fails visibly.
    while (count != expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        count = ThreadCount();
    }
    return count;
}

} // namespace channels::testing
