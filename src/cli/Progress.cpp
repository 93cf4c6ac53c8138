/*
 * Draws device-task progress on the error stream. On a terminal it redraws one bar line in place;
 * otherwise it prints a plain line each time the status text changes. Finish closes the bar's line
 * only when one was drawn.
 */
#include "cli/Progress.h"

#include <algorithm>
#include <cstdio>

namespace cli {

std::string ProgressBarLine(int percent, const std::string& text) {
    percent = std::clamp(percent, 0, 100);
    // With BarWidth 30, 42% gives 42*30/100 = 12 '#' and 18 '.'.
    const int filled = percent * ProgressReporter::BarWidth / 100;
    std::string line = "[";
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(ProgressReporter::BarWidth - filled), '.');
    char number[8];
    // "] 100%" is the longest result, six characters plus the terminator, so it fits in `number`.
    std::snprintf(number, sizeof number, "] %3d%%", percent);
    line += number;
    if (!text.empty())
        line += " " + text;
    return line;
}

void ProgressReporter::Update(int percent, const std::string& text) {
    if (Terminal) {
        // Carriage return, the line, then erase whatever a longer text left.
        Err << '\r' << ProgressBarLine(percent, text) << "\x1b[K" << std::flush;
        BarShown = true;
        return;
    }
    // Without a terminal the percentage is dropped; only new, non-empty texts are printed.
    if (!text.empty() && text != LastText)
        Err << text << '\n' << std::flush;
    LastText = text;
}

void ProgressReporter::Update(RX58Task& task) {
    Update(TaskShare.Update(task), task.GetStatusText());
}

void ProgressReporter::Finish() {
    if (BarShown)
        Err << '\n' << std::flush;
    BarShown = false;
}

} // namespace cli
