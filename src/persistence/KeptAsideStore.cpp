/*
 * Keeps one process-wide list of kept-aside notes behind one mutex. Noting appends a note. Taking
 * swaps the list for an empty one, so each note comes back exactly once, oldest first.
 */
#include "persistence/KeptAsideStore.h"

#include <mutex>
#include <utility>

namespace persistence {
namespace {

std::mutex NotesLock;
std::vector<KeptAsideStore> Notes;

} // namespace

std::string KeptAsideStore::Text() const {
    return "Файл настроек «" + File.string() +
           "» повреждён или записан в неизвестном формате: он сохранён как «" + KeptAs.string() +
           "», непрочитанные настройки взяты по умолчанию";
}

void NoteKeptAsideStore(KeptAsideStore kept) {
    const std::lock_guard lock(NotesLock);
    Notes.push_back(std::move(kept));
}

std::vector<KeptAsideStore> TakeKeptAsideStores() {
    const std::lock_guard lock(NotesLock);
    return std::exchange(Notes, {});
}

} // namespace persistence
