/*
 * Appends one formatted line per exchange event to the file named by `--log`, writing each line
 * straight to the descriptor with no buffering. Open must come first; until it succeeds, Write
 * does nothing. The first failed write is kept, and Write then stops writing, so WriteProblem
 * reports that first cause.
 */
#include "cli/ExchangeLogFile.h"

#include "persistence/ArchiveFileError.h"
#include "views/ExchangeLine.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace cli {

ExchangeLogFile::~ExchangeLogFile() {
    if (Fd >= 0)
        ::close(Fd);
}

std::string ExchangeLogFile::Open(const std::filesystem::path& file) {
    Path = file;
    // O_APPEND keeps what the file already held. O_NOCTTY lets a terminal be named without it
    // becoming the controlling terminal.
    Fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0666);
    if (Fd < 0)
        return "не удалось открыть журнал обмена «" + file.string() +
               "»: " + persistence::FileSystemErrorText(errno);
    return {};
}

void ExchangeLogFile::Write(const channels::ExchangeEvent& event) {
    if (Fd < 0 || WriteError != 0)
        return;
    const std::string text = views::ExchangeLineText(views::FormatExchange(event)) + '\n';
    std::size_t done = 0;
    while (done < text.size()) {
        // A partial write only moves `done` forward; the loop sends the rest.
        const ssize_t wrote = ::write(Fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            // A write that returns 0 gives no errno, so EIO stands in as the reason.
            WriteError = wrote < 0 ? errno : EIO;
            return;
        }
        done += static_cast<std::size_t>(wrote);
    }
}

std::string ExchangeLogFile::WriteProblem() const {
    if (WriteError == 0)
        return {};
    return "не удалось записать журнал обмена «" + Path.string() +
           "»: " + persistence::FileSystemErrorText(WriteError);
}

} // namespace cli
