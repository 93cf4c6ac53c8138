#pragma once

#include <string>
#include <vector>

// A route: the devices a meter reader reads in one run, each with how it
// is reached and what is read from it.

namespace route {

enum class SiteLink { Port, Modem, Adapter };

// The archives a reading fetches, in the order the route file names them:
// hourly, daily, monthly, journal.
struct ArchiveChoice {
    bool Hourly = true;
    bool Daily = true;
    bool Monthly = true;
    bool Journal = true;

    bool operator==(const ArchiveChoice&) const = default;
};

struct RouteSite {
    // Unique within the route; also the name of the site's folder.
    std::string Name;
    SiteLink Link = SiteLink::Port;
    std::string Port;  // any serial path or COMn
    std::string Modem; // the modem line's name
    std::string Phone;
    std::string AdapterHost; // the network serial adapter's data connection
    int AdapterDataPort = 0;
    int Address = 0; // 0..254
    ArchiveChoice Archives;
};

struct Route {
    std::vector<RouteSite> Sites;
};

} // namespace route
