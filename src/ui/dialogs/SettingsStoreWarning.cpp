/*
 * Builds the warnings shown when settings cannot be written or when stores were kept aside.
 * Because the store reports only that it failed, the reason is read from the file system. An empty
 * reason leaves just the path and the note that the chosen values last until the program closes.
 */
#include "ui/dialogs/SettingsStoreWarning.h"

#include "persistence/ArchiveFileError.h"
#include "persistence/KeptAsideStore.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace ui {

std::string SettingsStoreFailureReason(const persistence::SettingsStore& store) {
    // The store reports only that it failed; ask the file system where a
    // write would stop: the file itself, else the nearest existing folder.
    const std::filesystem::path& file = store.File();
    std::error_code ec;
    // The error_code overloads keep file system errors from throwing; such an error counts as a
    // missing file.
    if (std::filesystem::exists(file, ec)) {
        if (::access(file.c_str(), W_OK) != 0)
            return persistence::FileSystemErrorText(errno);
    }
    std::filesystem::path folder = file.parent_path();
    // Climbs to the nearest existing folder and stops at the root, whose parent is itself.
    while (!folder.empty() && !std::filesystem::exists(folder, ec)) {
        if (folder == folder.parent_path())
            break;
        folder = folder.parent_path();
    }
    // A bare file name has no parent path, so no reason is given.
    if (folder.empty())
        return {};
    // An existing file where a folder is expected gives the not-a-directory text.
    if (!std::filesystem::is_directory(folder, ec))
        return persistence::FileSystemErrorText(ENOTDIR);
    if (::access(folder.c_str(), W_OK) != 0)
        return persistence::FileSystemErrorText(errno);
    return {};
}

void WarnSettingsNotStored(QWidget* parent, const persistence::SettingsStore& store) {
    QString text = QStringLiteral("Не удалось сохранить настройки в файл\n%1")
                       .arg(QString::fromStdString(store.File().string()));
    const std::string reason = SettingsStoreFailureReason(store);
    if (!reason.empty())
        text += QStringLiteral("\n\n") + QString::fromStdString(reason);
    text += QStringLiteral("\n\nВыбранные значения действуют до закрытия программы.");
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Внимание"), text, QMessageBox::Ok,
                    parent);
    box.setObjectName(QStringLiteral("SettingsNotStoredBox"));
    box.exec();
}

void WarnKeptAsideStores(QWidget* parent) {
    const std::vector<persistence::KeptAsideStore> kept = persistence::TakeKeptAsideStores();
    // Nothing is shown when no stores were kept aside; otherwise each store's text becomes one
    // paragraph of a single box.
    if (kept.empty())
        return;
    QStringList texts;
    for (const persistence::KeptAsideStore& k : kept)
        texts << QString::fromStdString(k.Text());
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Внимание"), texts.join(u"\n\n"),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("KeptAsideBox"));
    box.exec();
}

} // namespace ui
