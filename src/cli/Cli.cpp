#include "cli/Cli.h"

#include "cli/Commands.h"
#include "cli/ExportCommand.h"
#include "cli/StoreWarnings.h"
#include "persistence/ArchiveFileError.h"

#include <cerrno>

namespace cli {
namespace {

// The run's end once its output is flushed: output that could not be
// written fails the run with its reason, unless its reader went away.
int FinishOutput(int status, CliIo& io) {
    io.out.flush();
    if (io.out.good())
        return status;
    const int error = io.outError && io.outError() != 0 ? io.outError() : EIO;
    if (error == EPIPE)
        return ExitBrokenPipe;
    io.err << ProgramName
           << ": не удалось вывести результат: " << persistence::FileSystemErrorText(error) << '\n';
    return status == ExitDone ? ExitFailed : status;
}

using Runner = int (*)(const CommandLine&, CliIo&);

struct CommandRunner {
    Command Id;
    Runner Run;
};

const CommandRunner Runners[] = {
    {Command::Read, RunRead},
    {Command::Monitor, RunMonitor},
    {Command::SetTime, RunSetTime},
    {Command::ClearArchive, RunClearArchive},
    {Command::ReadCalibration, RunReadCalibration},
    {Command::WriteCalibration, RunWriteCalibration},
    {Command::WriteSetup, RunWriteSetup},
    {Command::Dump, RunDump},
    {Command::Demo, RunDemo},
    {Command::Export, RunExport},
    {Command::Route, RunRoute},
};

} // namespace

int RunCli(std::span<const std::string> args, CliIo& io) {
    const ParseResult parsed = ParseCommandLine(args);
    const CommandLine& line = parsed.line;
    if (line.help) {
        io.out << HelpText(line.command);
        return FinishOutput(ExitDone, io);
    }
    if (line.version) {
        io.out << ProgramName << ' ' << RX58_VERSION << '\n';
        return ExitDone;
    }
    if (!parsed.error.empty()) {
        io.err << ProgramName << ": " << parsed.error << '\n';
        io.err << "Справка: " << ProgramName;
        if (line.command != Command::None)
            io.err << ' ' << CommandName(line.command);
        io.err << " --help\n";
        return ExitUsage;
    }
    // Opened before any line is: a log that cannot be kept is told at once.
    ExchangeLogFile log;
    if (!line.log.empty()) {
        if (const std::string problem = log.Open(line.log); !problem.empty()) {
            io.err << ProgramName << ": " << problem << '\n';
            return ExitFailed;
        }
    }
    for (const CommandRunner& runner : Runners)
        if (runner.Id == line.command) {
            int status = ExitFailed;
            ExchangeLogFile* const before = io.exchangeLog;
            if (!line.log.empty())
                io.exchangeLog = &log;
            try {
                status = runner.Run(line, io);
            } catch (const std::exception& e) {
                io.err << ProgramName << ": " << e.what() << '\n';
            }
            io.exchangeLog = before;
            if (const std::string problem = log.WriteProblem(); !problem.empty()) {
                io.err << ProgramName << ": " << problem << '\n';
                if (status == ExitDone)
                    status = ExitFailed;
            }
            TellKeptAsideStores(io.err);
            return FinishOutput(status, io);
        }
    return ExitUsage;
}

} // namespace cli
