#include "app/DemoSimulator.h"
#include "cli/Cli.h"
#include "cli/FdOutputBuffer.h"
#include "cli/Interrupt.h"

#include <csignal>
#include <iostream>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    // Before any thread exists, so that every thread inherits the blocked
    // signal; a closed pipe to a reader ends a write, not the program.
    cli::InterruptSignal::Install();
    std::signal(SIGPIPE, SIG_IGN);

    const std::vector<std::string> args(argv + 1, argv + argc);
    cli::FdOutputBuffer outBuffer(STDOUT_FILENO);
    std::ostream out(&outBuffer);
    cli::CliIo io{out,
                  std::cerr,
                  ::isatty(STDERR_FILENO) == 1,
                  [] { return cli::InterruptSignal::Pending(); },
                  argc > 0 ? argv[0] : cli::ProgramName,
                  [&outBuffer] { return outBuffer.Error(); },
                  app::StartDemoSimulator};
    return cli::RunCli(args, io);
}
