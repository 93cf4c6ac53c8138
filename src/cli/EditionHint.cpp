#include "cli/EditionHint.h"

#include "cli/CommandLine.h"

namespace cli {

std::string OtherEditionHint(const Edition& edition, int version, const char* what) {
    const Edition* other = EditionForVersion(version);
    if (!other || other == &edition)
        return {};
    // The window of each edition is its own program; version 3 is the main one.
    const std::string window = std::string("rx58manager") +
                               (other->ProtocolVersion == 3 ? "" : "-v" + std::string(other->Name));
    return std::string(what) + " версии протокола " + other->Name + ": " + ProgramName +
           " --edition " + other->Name + " / " + window;
}

} // namespace cli
