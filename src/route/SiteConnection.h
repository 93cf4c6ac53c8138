#pragma once

#include "persistence/RX58ChanelSetup.h"
#include "persistence/ReadSettings.h"
#include "route/Route.h"
#include "tasks/TaskContext.h"

#include <string>

namespace route {

// The site's connection laid over the loaded connection settings: the
// stored ones are never changed by a route.
void ApplySite(const RouteSite& site, RX58ChanelSetup& setup);
// How the site is reached, for a person: the port, "MODEM, тел. PHONE" or
// "Сетевой адаптер HOST:PORT".
std::string LinkText(const RouteSite& site);
// The site's archive choice in place of the stored read-data options.
void ApplyArchives(const ArchiveChoice& archives, ReadSettings& settings);

// The context of a site's reading: `base` (edition, queue, store,
// channel factory) with the site's connection and archives.
tasks::TaskContext SiteContext(const tasks::TaskContext& base, const RouteSite& site);

} // namespace route
