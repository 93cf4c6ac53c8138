#pragma once

#include "persistence/ProgramKeys.h"
#include "persistence/SettingsStore.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace screens {

// A folder and settings store of the screens' own, removed with the object,
// so rendering never reads or changes the user's settings.
struct ScreenStore {
    std::filesystem::path Folder;
    persistence::SettingsStore Store{Folder / persistence::StoreFileName};

    ScreenStore() : Folder(MakeFolder()) {}
    ~ScreenStore() {
        std::error_code ec;
        std::filesystem::remove_all(Folder, ec);
    }
    ScreenStore(const ScreenStore&) = delete;
    ScreenStore& operator=(const ScreenStore&) = delete;

    // Never a shared folder in its place: the folder is removed, whole.
    static std::filesystem::path MakeFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "rx58screens-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::system_error(errno, std::generic_category(),
                                    "rx58screens: cannot make a scratch folder");
        return pattern;
    }
};

} // namespace screens
