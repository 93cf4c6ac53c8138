#pragma once

#include "device/Rx58Valve.h"
#include "editions/Edition.h"
#include "route/Route.h"

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

// Where a site's readings live: DIR/SITE/<default archive file name>. A
// file is saved whole or not at all (built beside its name, then renamed),
// so a file with a proper name is a complete reading.

namespace route {

std::filesystem::path SiteFolder(const std::filesystem::path& output, const RouteSite& site);

// Saves a reading under the site's folder (made when missing), named by the
// device's serial number and `localTime`; returns the file's path. Throws
// std::runtime_error with the user's text when it cannot be saved.
std::filesystem::path SaveSiteReading(const std::filesystem::path& output, const RouteSite& site,
                                      const Edition& edition, const RX58Valve& data,
                                      const RX58Calibration& calibration, const std::tm& localTime);

// The newest file of the site saved on the day of `today` that reads whole
// as an archive file of `edition`, with what it holds in `data`; nullopt
// when there is none.
std::optional<std::filesystem::path> TodaysSiteFile(const std::filesystem::path& output,
                                                    const RouteSite& site, const Edition& edition,
                                                    const std::tm& today, RX58Valve& data);

// Why the output folder cannot take the route's files, or empty when it
// can: made when missing, a folder, writable, and no site's folder name
// taken by something that is not a folder.
std::string CheckOutputFolder(const std::filesystem::path& output, const Route& route);

} // namespace route
