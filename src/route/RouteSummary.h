#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// What a route run did with each site it was to read, as a table for the
// reader and as DIR/route-summary.json for the scripts that come after:
//
//     {"sites": [{"name": "...", "ok": true, "file": "DIR/SITE/....arch",
//                 "error": null, "records": {"hourly": 12, "daily": 5,
//                 "monthly": 3, "journal": 40}, "seconds": 7.4}, ...]}

namespace route {

enum class SiteState {
    Waiting,     // not read yet
    Reading,     // on the line now
    Retrying,    // failed, to be tried again later in the run
    Read,        // read and saved in this run
    AlreadyRead, // a complete file of today was there (--missing)
    Failed,      // no attempt left
    Unread,      // the run was stopped before its turn
};

struct SiteResult {
    std::string Name;
    SiteState State = SiteState::Waiting;
    std::optional<std::filesystem::path> File;
    // The last failure's text; empty while none.
    std::string Error;
    // Hourly, daily, monthly, journal records of the last reading (or of
    // the file found).
    std::array<std::size_t, 4> Records{};
    // Time on the line over every attempt.
    double Seconds = 0;
    int Attempts = 0;

    bool Ok() const { return State == SiteState::Read || State == SiteState::AlreadyRead; }
};

// The short Russian word of a state ("считан", "ошибка" ...).
const char* StateText(SiteState state);

// The summary's JSON text, keys in the order above.
std::string SummaryJson(const std::vector<SiteResult>& results);
// Writes it whole or not at all; throws std::runtime_error with the reason.
void WriteSummaryFile(const std::filesystem::path& file, const std::vector<SiteResult>& results);

// The table: site, result or failure text, records read, time on the line.
void WriteSummaryTable(std::ostream& out, const std::vector<SiteResult>& results);

} // namespace route
