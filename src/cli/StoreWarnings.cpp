/*
 * Drains the store's kept-aside list and writes one warning line per entry, prefixed with the
 * program name.
 */
#include "cli/StoreWarnings.h"

#include "cli/CommandLine.h"
#include "persistence/KeptAsideStore.h"

namespace cli {

void TellKeptAsideStores(std::ostream& err) {
    for (const persistence::KeptAsideStore& kept : persistence::TakeKeptAsideStores())
        err << ProgramName << ": внимание: " << kept.Text() << '\n';
}

} // namespace cli
