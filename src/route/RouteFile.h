#pragma once

#include "route/Route.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

// The route file (.route): JSON that a person writes and diffs,
//
//     {"defaults": {"modem": "Модем", "archives": ["daily", "monthly"]},
//      "sites": [{"name": "Котельная 1", "phone": "8 495 123-45-67", "address": 3},
//                {"name": "ЦТП 4", "port": "/dev/ttyUSB0"}]}
//
// Every key of a site may stand in "defaults" instead, except its name. A
// site that names its own connection ("port", or "modem"/"phone") takes
// none of the other kind from the defaults. Everything is checked here, so
// that a route with a mistake is refused whole before any line is opened.

namespace route {

// Why a route was refused; the text names the site (or the place in the
// file) and the reason, in the program's language.
class RouteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Route ParseRoute(std::string_view text);
// Reads and parses the file; a file that cannot be read is a RouteError too.
Route LoadRouteFile(const std::filesystem::path& file);

// The keys a site (or the defaults) may hold, and the archive names.
inline constexpr const char* SiteKeys[] = {"name", "port", "modem", "phone", "address", "archives"};
inline constexpr const char* ArchiveNames[] = {"hourly", "daily", "monthly", "journal"};

// The name of the summary the runner writes beside the site folders; no
// site may take it.
inline constexpr const char* SummaryFileName = "route-summary.json";

} // namespace route
