#pragma once

#include "editions/Edition.h"

#include <string>

// What the window says about the edition it runs: its caption at start and
// the version string its About box and --version give. Compiled in; the
// two editions differ only here and in their Edition descriptor.
namespace ui {

struct EditionTexts {
    const char* Caption; // the window caption at start
    const char* Version; // the program's own version
    const char* Program; // the executable's name
};

const EditionTexts& TextsOf(const Edition& edition);

// The caption after a file has been opened or saved: "<prefix> - <path>".
inline constexpr const char* OpenedCaptionPrefix = "YTK36.1.7 Менеджер";
inline constexpr const char* SavedCaptionPrefix = "RX-58 Менеджер";
// The application title once the About box has been shown.
inline constexpr const char* ApplicationTitle = "YTK36.1.7 Менеджер";

// The About box text: the program's name and "Версия : <version>".
std::string AboutText(const Edition& edition);

} // namespace ui
