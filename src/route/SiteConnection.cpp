/*
 * Turns a route site into the settings one reading uses. ApplySite lays the site's link and
 * address over a connection setup, and ApplyArchives copies the site's archive choice into the
 * read settings. SiteContext wraps both in a task context's adjust callbacks, so each reading
 * starts from the loaded values with the site's values on top. LinkText renders the same link
 * choice as text.
 */
#include "route/SiteConnection.h"

#include "channels/network/TcpEndpoint.h"

namespace route {

// CurrentChanel selects the plan in DefaultChanelFactory: 0 is the serial port, 1 the modem, 2 the
// network adapter. Only the fields of the chosen link are written; the others keep their loaded
// values.
void ApplySite(const RouteSite& site, RX58ChanelSetup& setup) {
    switch (site.Link) {
    case SiteLink::Port:
        setup.CurrentChanel = 0;
        setup.ComPortName = site.Port;
        break;
    case SiteLink::Modem:
        setup.CurrentChanel = 1;
        setup.ModemName = site.Modem;
        setup.PhoneNumber = site.Phone;
        break;
    case SiteLink::Adapter:
        // The command connection's port stays as stored.
        setup.CurrentChanel = 2;
        setup.AdapterHost = site.AdapterHost;
        setup.AdapterDataPort = site.AdapterDataPort;
        break;
    }
    // The device address is set after the switch, so it applies to every link kind.
    setup.NetAddress = site.Address;
}

std::string LinkText(const RouteSite& site) {
    switch (site.Link) {
    case SiteLink::Port:
        // Port leaves the switch and reaches the return below, so its text is the plain port name.
        break;
    case SiteLink::Modem:
        return site.Modem + ", тел. " + site.Phone;
    case SiteLink::Adapter:
        // The data port is narrowed to 16 bits for the endpoint text; the command port is not
        // shown.
        return "Сетевой адаптер " +
               channels::TcpEndpointText(
                   {site.AdapterHost, static_cast<std::uint16_t>(site.AdapterDataPort)});
    }
    return site.Port;
}

void ApplyArchives(const ArchiveChoice& archives, ReadSettings& settings) {
    settings.ReadHourArchive = archives.Hourly;
    settings.ReadDayArchive = archives.Daily;
    settings.ReadMonthArchive = archives.Monthly;
    settings.ReadJournal = archives.Journal;
}

tasks::TaskContext SiteContext(const tasks::TaskContext& base, const RouteSite& site) {
    tasks::TaskContext context = base;
    // What the run itself sets (fast exchange, say) holds for every site;
    // the site's own connection is applied over it.
    context.AdjustSetup = [site, run = base.AdjustSetup](RX58ChanelSetup& setup) {
        // The lambda holds copies of the site and the run's own adjuster, so it does not depend on
        // base or site living on. The run's adjuster goes first, so the site wins any field both
        // of them set.
        if (run)
            run(setup);
        ApplySite(site, setup);
    };
    // This replaces any AdjustReadSettings from base rather than chaining it; only the site's
    // archive flags are applied.
    context.AdjustReadSettings = [archives = site.Archives](ReadSettings& settings) {
        ApplyArchives(archives, settings);
    };
    return context;
}

} // namespace route
