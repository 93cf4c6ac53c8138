#pragma once

#include <string>
#include <vector>

// The desktop program's command line: --help, --version, --demo and at most
// one archive file to open at start.
namespace app {

struct ManagerCommandLine {
    bool Help = false;
    bool Version = false;
    bool Demo = false;
    std::string File;  // an archive file to open; empty for none
    std::string Error; // non-empty: the line is not understood, this says why
};

ManagerCommandLine ParseManagerCommandLine(const std::vector<std::string>& args);

// The text of --help for the program started as `program`.
std::string ManagerUsage(const std::string& program);

} // namespace app
