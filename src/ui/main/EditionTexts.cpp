/*
 * Picks an edition's compiled-in texts and builds the About text from its version string.
 */
#include "ui/main/EditionTexts.h"

namespace ui {

namespace {
constexpr EditionTexts TextsV3{"YTK36.1.7 Менеджер 3.x", "3.0.0.1", "rx58manager"};
constexpr EditionTexts TextsV2{"YTK36.1.7 Менеджер", "1.1.5.6", "rx58manager-v2"};
} // namespace

const EditionTexts& TextsOf(const Edition& edition) {
    // Every edition whose protocol version differs from EditionV2's gets the 3.x texts.
    return edition.ProtocolVersion == EditionV2.ProtocolVersion ? TextsV2 : TextsV3;
}

std::string AboutText(const Edition& edition) {
    return std::string("Менеджер тепловычислителя YTK36.1.7\nВерсия : ") + TextsOf(edition).Version;
}

} // namespace ui
