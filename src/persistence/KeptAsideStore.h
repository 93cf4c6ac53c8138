#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace persistence {

// A settings file that did not read cleanly and was moved out of the way
// (not rewritten) before the store wrote a fresh one: the user's bytes are
// kept under the second name. The store notes each one for the program to
// tell the user about, once.
struct KeptAsideStore {
    std::filesystem::path File;
    std::filesystem::path KeptAs;

    // The warning the user is shown.
    std::string Text() const;
};

// Called by the store; any thread.
void NoteKeptAsideStore(KeptAsideStore kept);
// The notes since the last call, oldest first; each is handed out once.
std::vector<KeptAsideStore> TakeKeptAsideStores();

} // namespace persistence
