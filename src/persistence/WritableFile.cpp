/*
 * Tells whether a path can take a written file: a stat of what the name holds now, a trial open of
 * an atomic writer that is discarded at once, and a user message built from the error.
 */
#include "persistence/WritableFile.h"

#include "persistence/ArchiveFileError.h"
#include "persistence/AtomicFile.h"

#include <cerrno>
#include <sys/stat.h>

namespace persistence {

int ReplaceableFileError(const std::filesystem::path& file) {
    struct stat info {};
    // A failed stat, as for a missing name, counts as replaceable, as does a regular file.
    if (::stat(file.c_str(), &info) != 0 || S_ISREG(info.st_mode))
        return 0;
    return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
}

int CheckWritableFile(const std::filesystem::path& file) {
    AtomicFileWriter probe;
    const bool writable = probe.Open(file);
    probe.Discard();
    return writable ? 0 : probe.Error();
}

std::string WritableFileProblem(const std::filesystem::path& file) {
    const int error = CheckWritableFile(file);
    if (error == 0)
        return {};
    return std::string(ArchiveFaultText(ArchiveFault::CreateFailed)) + " «" + file.string() +
           "»: " + FileSystemErrorText(error);
}

} // namespace persistence
