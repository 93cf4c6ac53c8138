#pragma once

#include <filesystem>
#include <string>

// The one rule for every file the program writes (archive files, reports,
// the settings store): it lands in a regular file, either made new or
// replacing one; a device node, a FIFO or a folder of that name is
// refused, never replaced. Asked before long work (a reading that takes
// minutes), so that the work is not lost for want of a place to save it.
namespace persistence {

// 0 when `file` can be written now: a new name or a regular file (a link
// to one counts), in a folder where a file can be created, which is tried
// with a temporary file beside it that is removed at once. Otherwise the
// errno that says why: EISDIR for a folder, EINVAL for anything else that
// is not a regular file, or what creating the temporary file gave.
int CheckWritableFile(const std::filesystem::path& file);

// Empty when the file can be written; otherwise the user's message:
// "Не удалось создать файл «…»: <reason>".
std::string WritableFileProblem(const std::filesystem::path& file);

// EISDIR, EINVAL or 0 for what `file` names now (links followed): only a
// missing name or a regular file may be replaced.
int ReplaceableFileError(const std::filesystem::path& file);

} // namespace persistence
