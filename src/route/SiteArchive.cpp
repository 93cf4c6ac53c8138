/*
 * Maps a site to OUTPUT/site-name and handles the files in it. SaveSiteReading makes the folder
 * and writes a reading under the default archive name. TodaysSiteFile picks today's files by name
 * and returns the newest one that reads back. CheckOutputFolder checks the whole output tree
 * before a run. The folder scan uses error codes rather than exceptions, so a missing site folder
 * simply yields no file.
 */
#include "route/SiteArchive.h"

#include "persistence/ArchiveFileName.h"
#include "persistence/ArchiveFileReader.h"
#include "persistence/ArchiveFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace route {
namespace {

namespace fs = std::filesystem;

std::string Quoted(const fs::path& path) {
    return "«" + path.string() + "»";
}

// "yymmdd" of a local date, as the default file name spells it.
std::string DayStamp(const std::tm& day) {
    char stamp[16];
    // tm_year counts from 1900 and tm_mon from 0. The double modulo keeps the year in 0..99 even
    // when tm_year is negative.
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d", (day.tm_year % 100 + 100) % 100,
                  day.tm_mon + 1, day.tm_mday);
    return stamp;
}

// Whether `name` is a default archive file name stamped on `day`:
// "0000_YTK36_<serial>_<yymmdd>_<hhnnss>.arch".
bool SavedOn(const std::string& name, const std::string& day) {
    static const std::string Prefix = "0000_YTK36_";
    static const std::string Suffix = ".arch";
    // "_yymmdd_hhnnss.arch" is 19 characters.
    if (name.size() < Prefix.size() + 19 || name.compare(0, Prefix.size(), Prefix) != 0 ||
        name.compare(name.size() - Suffix.size(), Suffix.size(), Suffix) != 0)
        return false;
    // The 14 characters before ".arch" must be "_yymmdd_hhnnss": underscores at 0 and 7, the day
    // at 1..6 and digits at 8..13. The serial between prefix and stamp is not checked.
    const std::string stamp = name.substr(name.size() - 19, 14);
    return stamp[0] == '_' && stamp[7] == '_' && stamp.compare(1, 6, day) == 0 &&
           std::all_of(stamp.begin() + 8, stamp.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

fs::path SiteFolder(const fs::path& output, const RouteSite& site) {
    return output / site.Name;
}

fs::path SaveSiteReading(const fs::path& output, const RouteSite& site, const Edition& edition,
                         const RX58Valve& data, const RX58Calibration& calibration,
                         const std::tm& localTime) {
    const fs::path folder = SiteFolder(output, site);
    std::error_code ec;
    // The error is ignored here: is_directory decides, so an existing folder passes, and ec only
    // adds its message.
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder))
        throw std::runtime_error("не удалось создать папку " + Quoted(folder) +
                                 (ec ? ": " + ec.message() : std::string()));
    const fs::path file = folder / persistence::DefaultArchiveFileName(
                                       std::to_string(data.SetupParams.SerialNum), localTime);
    // Never onto something that is not a file of ours (a link to a device,
    // a folder of that name).
    if (fs::exists(fs::symlink_status(file)) && !fs::is_regular_file(fs::symlink_status(file)))
        throw std::runtime_error(Quoted(file) + " существует и не является файлом");
    persistence::WriteArchiveFile(file, edition, persistence::ArchiveContentOf(data, &calibration));
    return file;
}

std::optional<fs::path> TodaysSiteFile(const fs::path& output, const RouteSite& site,
                                       const Edition& edition, const std::tm& today,
                                       RX58Valve& data) {
    const std::string day = DayStamp(today);
    std::vector<fs::path> candidates;
    std::error_code ec;
    // The loop stops at the first error, so an absent or unreadable folder gives no candidates.
    for (fs::directory_iterator it(SiteFolder(output, site), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Uses symlink_status, so a link with a matching name is not taken.
        if (SavedOn(name, day) && fs::is_regular_file(fs::symlink_status(it->path())))
            candidates.push_back(it->path());
    }
    // The stamp sorts by time within a day; the newest first.
    std::sort(candidates.begin(), candidates.end(), [](const fs::path& a, const fs::path& b) {
        // The last 11 characters are "hhnnss.arch". The digits have fixed width, so comparing the
        // strings orders by time, and ">" puts the newest first.
        return a.filename().string().substr(a.filename().string().size() - 11) >
               b.filename().string().substr(b.filename().string().size() - 11);
    });
    for (const fs::path& file : candidates) {
        RX58Valve read;
        try {
            // A file that fails to read is skipped in favour of the next older one.
            persistence::ReadArchiveFile(file, edition, read);
        } catch (const std::exception&) {
            continue;
        }
        // `data` is set only on success, so the caller's data set stays untouched when nothing is
        // found.
        data = std::move(read);
        return file;
    }
    return std::nullopt;
}

std::string CheckOutputFolder(const fs::path& output, const Route& route) {
    std::error_code ec;
    fs::create_directories(output, ec);
    if (!fs::is_directory(output))
        return "не удалось создать папку " + Quoted(output) +
               (ec ? ": " + ec.message() : std::string());
    // A probe file says what access() cannot (a read-only mount, root on a
    // folder it may not write, a full disk's inode table).
    std::string probe = (output / ".rx58-route-XXXXXX").string();
    // mkstemp replaces the X's in the string in place, so `probe` then names the created file.
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return "в папку " + Quoted(output) + " нельзя записать: " + std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    for (const RouteSite& site : route.Sites) {
        const fs::path folder = SiteFolder(output, site);
        // status follows links, so a link to a folder counts as a folder. An error in reading the
        // status leaves it not existing, and the site passes.
        const fs::file_status status = fs::status(folder, ec);
        if (fs::exists(status) && !fs::is_directory(status))
            return "участок «" + site.Name + "»: " + Quoted(folder) +
                   " существует и не является папкой";
    }
    // Empty means the folder can take the route.
    return {};
}

} // namespace route
