#pragma once

#include "channels/core/ExchangeSink.h"

#include <filesystem>
#include <string>

namespace cli {

// The file `--log` names: every exchange of the run is appended to it as
// the window's exchange log shows it, one line each, written at once, so
// that the file can be followed while the run goes on (and a file that was
// there keeps what it held). Any file that can be opened for writing will
// do, a terminal or a pipe too.
class ExchangeLogFile {
public:
    ExchangeLogFile() = default;
    ~ExchangeLogFile();
    ExchangeLogFile(const ExchangeLogFile&) = delete;
    ExchangeLogFile& operator=(const ExchangeLogFile&) = delete;

    // Empty when the file is open; otherwise the user's message.
    std::string Open(const std::filesystem::path& file);
    void Write(const channels::ExchangeEvent& event);
    // Empty while every line went into the file; otherwise why the first
    // that did not failed.
    std::string WriteProblem() const;

private:
    std::filesystem::path Path;
    int Fd = -1;
    int WriteError = 0;
};

} // namespace cli
