/*
 * Runs one command-line invocation. It parses the words, answers help and version, and reports a
 * parse error with a hint. It then opens the exchange log if one is asked for, looks the command
 * up in a table of runners and calls it. Each runner's status goes through FinishOutput, so a
 * failed write of the results turns success into failure.
 */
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
    io.Out.flush();
    if (io.Out.good())
        return status;
    // The error comes from OutError when it is set and reports one; otherwise EIO stands for an
    // unknown write failure.
    const int error = io.OutError && io.OutError() != 0 ? io.OutError() : EIO;
    if (error == EPIPE)
        return ExitBrokenPipe;
    io.Err << ProgramName
           << ": не удалось вывести результат: " << persistence::FileSystemErrorText(error) << '\n';
    // A failure status from the command itself is kept; only a success becomes ExitFailed.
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
    const CommandLine& line = parsed.Line;
    if (line.Help) {
        io.Out << HelpText(line.Kind);
        return FinishOutput(ExitDone, io);
    }
    if (line.Version) {
        io.Out << ProgramName << ' ' << RX58_VERSION << '\n';
        return ExitDone;
    }
    if (!parsed.Error.empty()) {
        io.Err << ProgramName << ": " << parsed.Error << '\n';
        // The hint names the command when one was recognised, so the user is pointed at that
        // command's help.
        io.Err << "Справка: " << ProgramName;
        if (line.Kind != Command::None)
            io.Err << ' ' << CommandName(line.Kind);
        io.Err << " --help\n";
        return ExitUsage;
    }
    // Opened before any line is: a log that cannot be kept is told at once.
    ExchangeLogFile log;
    if (!line.LogFile.empty()) {
        if (const std::string problem = log.Open(line.LogFile); !problem.empty()) {
            io.Err << ProgramName << ": " << problem << '\n';
            return ExitFailed;
        }
    }
    for (const CommandRunner& runner : Runners)
        if (runner.Id == line.Kind) {
            int status = ExitFailed;
            ExchangeLogFile* const before = io.ExchangeLog;
            // The log is put in place only for this run, and the previous pointer is restored
            // after the call returns or a std::exception is caught, before the local log goes out
            // of scope.
            if (!line.LogFile.empty())
                io.ExchangeLog = &log;
            try {
                status = runner.Run(line, io);
            } catch (const std::exception& e) {
                // An exception leaves status at its starting value, ExitFailed.
                io.Err << ProgramName << ": " << e.what() << '\n';
            }
            io.ExchangeLog = before;
            if (const std::string problem = log.WriteProblem(); !problem.empty()) {
                io.Err << ProgramName << ": " << problem << '\n';
                if (status == ExitDone)
                    status = ExitFailed;
            }
            // This runs after every command, whatever its status.
            TellKeptAsideStores(io.Err);
            return FinishOutput(status, io);
        }
    // Every command that ParseCommandLine can set has a runner above; Command::None never gets
    // here, because it fails the parse.
    return ExitUsage;
}

} // namespace cli
