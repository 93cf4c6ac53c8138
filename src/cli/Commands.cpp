/*
 * Runs the device and archive-file subcommands. Each Run function opens a DeviceSession from the
 * parsed line's edition, settings store and connection override, installs one or more tasks on it,
 * runs them in turn and turns the way they end into an exit status through ReportTaskEnd. Reads
 * fill a DeviceReading, which SaveReading writes to an archive file; LoadArchive reads such a file
 * back for write-setup and dump. Write-calibration and write-setup first read the device on the
 * same session, then write a record built on that reading. Messages go to io.Err prefixed with the
 * program name; results go to io.Out.
 */
#include "cli/Commands.h"

#include "cli/EditionHint.h"
#include "cli/SetupCheck.h"
#include "cli/TextDump.h"
#include "device/Rx58datatypes.h"
#include "persistence/ArchiveFileError.h"
#include "persistence/ArchiveFileReader.h"
#include "persistence/ArchiveFileWriter.h"
#include "persistence/WritableFile.h"
#include "tasks/RX58MonitoringTask.h"
#include "tasks/RX58ReadAllParamsTask.h"
#include "tasks/RX58ServiceTask.h"

#include <cstring>
#include <system_error>
#include <vector>

namespace cli {

// The store file named StoreFileName inside the folder given on the command line; without one, the
// current user's store.
persistence::SettingsStore StoreOf(const CommandLine& line) {
    if (line.ConfigDir)
        return persistence::SettingsStore(*line.ConfigDir / persistence::StoreFileName);
    return persistence::SettingsStore::ForCurrentUser();
}

namespace {

// A one-task command: runs the task and, when it ends done, prints its
// final status text.
template <class Task, class... Args>
int RunServiceTask(const CommandLine& line, CliIo& io, Args&&... args) {
    // The task lives in the session, so the reference is only good while the session does; the
    // status text is printed only on Done, while ReportTaskEnd picks the exit status for every
    // end.
    DeviceSession session(*line.DeviceEdition, StoreOf(line), line.Connection, io);
    Task& task = session.Install<Task>(std::forward<Args>(args)...);
    const TaskEnd end = session.Run();
    if (end == TaskEnd::Done)
        io.Out << task.GetStatusText() << '\n';
    return ReportTaskEnd(end, task, io);
}

// Writes two bytes at the field's offset in the raw record, signed for I16 and unsigned otherwise,
// so out-of-range values wrap: -5 into an unsigned field is stored as 65531, and 70000 into an I16
// as 4464; memcpy keeps the store clear of alignment and aliasing rules.
void SetCalibrationValue(RX58Calibration& calibration, const CalibrationAssignment& a) {
    auto* field = reinterpret_cast<std::uint8_t*>(&calibration) + a.Field->RecordOffset;
    if (a.Field->Type == editions::FieldType::I16) {
        const auto value = static_cast<std::int16_t>(a.Value);
        std::memcpy(field, &value, sizeof value);
    } else {
        const auto value = static_cast<std::uint16_t>(a.Value);
        std::memcpy(field, &value, sizeof value);
    }
}

} // namespace

int ReadDevice(DeviceSession& session, const ReadSelection& selection, DeviceReading& reading,
               CliIo& io) {
    // The lambda captures the selection by value, so the hook still holds it after this call
    // returns.
    session.Context().AdjustReadSettings = [selection](ReadSettings& s) { selection.ApplyTo(s); };
    auto& task = session.Install<RX58ReadAllParamsTask>(&reading.Data);
    const TaskEnd end = session.Run();
    // Calibration is taken from the task only after a finished read; otherwise reading.Calibration
    // keeps what it held.
    if (end == TaskEnd::Done)
        task.GetCalibration(reading.Calibration);
    return ReportTaskEnd(end, task, io);
}

int SaveReading(const std::filesystem::path& file, const Edition& edition,
                const DeviceReading& reading, CliIo& io) {
    // Any failure while writing becomes a message and ExitFailed rather than an escaping
    // exception.
    try {
        persistence::WriteArchiveFile(
            file, edition, persistence::ArchiveContentOf(reading.Data, &reading.Calibration));
    } catch (const std::exception& e) {
        io.Err << ProgramName << ": " << e.what() << '\n';
        return ExitFailed;
    }
    return ExitDone;
}

namespace {

// Keeps the calibration values the reader hands over.
class CalibrationCatcher : public persistence::ArchiveFileListener {
public:
    explicit CalibrationCatcher(RX58Calibration& calibration) : Calibration(calibration) {}
    // Copies the whole record into the DeviceReading field the catcher was built on.
    void CalibrationRead(const RX58Calibration& calibration) override { Calibration = calibration; }

private:
    RX58Calibration& Calibration;
};

} // namespace

int LoadArchive(const std::filesystem::path& file, const Edition& edition, DeviceReading& reading,
                CliIo& io) {
    // The catcher writes straight into reading.Calibration while the reader runs, so the
    // calibration arrives together with the data.
    CalibrationCatcher catcher(reading.Calibration);
    try {
        // The archive error is caught first so that its fault kind can be checked; the hint is
        // printed only for an unknown version and only when OtherEditionHint returns text.
        persistence::ReadArchiveFile(file, edition, reading.Data, &catcher);
    } catch (const persistence::ArchiveFileError& e) {
        io.Err << ProgramName << ": " << e.what() << '\n';
        // The reader has taken the file's identification over by now.
        if (e.Fault() == persistence::ArchiveFault::UnknownVersion)
            if (const std::string hint =
                    OtherEditionHint(edition, reading.Data.Ident[IdentVersionIndex], "файл");
                !hint.empty())
                io.Err << hint << '\n';
        return ExitFailed;
    } catch (const std::exception& e) {
        io.Err << ProgramName << ": " << e.what() << '\n';
        return ExitFailed;
    }
    return ExitDone;
}

int RunRead(const CommandLine& line, CliIo& io) {
    // A reading can take minutes: a file that cannot be made is told now,
    // before connecting.
    if (const std::string problem = persistence::WritableFileProblem(line.Output);
        !problem.empty()) {
        io.Err << ProgramName << ": " << problem << '\n';
        return ExitFailed;
    }
    DeviceReading reading;
    {
        // The session sits in its own block so it is destroyed before saving starts; a failed read
        // returns its status and nothing is written.
        DeviceSession session(*line.DeviceEdition, StoreOf(line), line.Connection, io);
        if (const int status = ReadDevice(session, line.Read, reading, io); status != ExitDone)
            return status;
    }
    if (const int status = SaveReading(line.Output, *line.DeviceEdition, reading, io);
        status != ExitDone)
        return status;
    io.Out << "Файл архива сохранён: " << line.Output.string() << '\n';
    return ExitDone;
}

int RunMonitor(const CommandLine& line, CliIo& io) {
    DeviceSession session(*line.DeviceEdition, StoreOf(line), line.Connection, io);
    RX58Valve data;
    auto& task = session.Install<RX58MonitoringTask>(&data);
    // A cycle counts when the step reaches PauseStep and was elsewhere at the previous callback,
    // so a pause spanning several callbacks counts once: steps 3, 4, 4, 4, 1 with PauseStep 4 give
    // one cycle.
    int cycles = 0;
    int lastStep = -1;
    const TaskEnd end = session.Run([&](RX58Task&) {
        const int step = task.GetStep();
        const bool complete = step == task.PauseStep() && lastStep != step;
        lastStep = step;
        if (!complete)
            return true;
        ++cycles;
        session.BreakProgressLine();
        // data is the record whose address the monitoring task was given at install.
        const Json current = RecordJson(line.DeviceEdition->CurrentMap, &data.CurrentParams);
        io.Out << "Цикл " << cycles << '\n';
        WriteFields(io.Out, *line.DeviceEdition, RecordKind::Current, current);
        io.Out << std::flush;
        // Output nobody can take (a full disk, a reader gone) ends the
        // watch; the run's end tells why.
        if (!io.Out)
            return false;
        // Returning false ends the run: with Count 3 the third cycle stops it, with Count 0 only
        // an output failure or the task's own end does.
        return line.Count == 0 || cycles < line.Count;
    });
    return ReportTaskEnd(end, task, io);
}

int RunSetTime(const CommandLine& line, CliIo& io) {
    return RunServiceTask<RX58WriteCurrentTimeTask>(line, io);
}

int RunClearArchive(const CommandLine& line, CliIo& io) {
    return RunServiceTask<RX58ClearArchiveTask>(line, io);
}

int RunReadCalibration(const CommandLine& line, CliIo& io) {
    DeviceSession session(*line.DeviceEdition, StoreOf(line), line.Connection, io);
    RX58Calibration calibration{};
    auto& task = session.Install<RX58ReadCalibrationParamsTask>(&calibration);
    const TaskEnd end = session.Run();
    if (end == TaskEnd::Done)
        WriteFields(io.Out, *line.DeviceEdition, RecordKind::Other, CalibrationJson(calibration),
                    "");
    return ReportTaskEnd(end, task, io);
}

int RunWriteCalibration(const CommandLine& line, CliIo& io) {
    DeviceSession session(*line.DeviceEdition, StoreOf(line), line.Connection, io);
    // The write sends all twelve values: the ones not named keep what the
    // device holds.
    RX58Calibration calibration{};
    {
        // On a failed read the end is reported through the read task, and no write is attempted.
        auto& read = session.Install<RX58ReadCalibrationParamsTask>(&calibration);
        if (const TaskEnd end = session.Run(); end != TaskEnd::Done)
            return ReportTaskEnd(end, read, io);
    }
    // Assignments apply in order, so a name given twice ends with its last value.
    for (const CalibrationAssignment& a : line.Calibration)
        SetCalibrationValue(calibration, a);
    auto& write = session.Install<RX58WriteCalibrationParamsTask>(calibration);
    const TaskEnd end = session.Run();
    if (end == TaskEnd::Done) {
        io.Out << write.GetStatusText() << '\n';
        WriteFields(io.Out, *line.DeviceEdition, RecordKind::Other, CalibrationJson(calibration),
                    "");
    }
    return ReportTaskEnd(end, write, io);
}

int RunWriteSetup(const CommandLine& line, CliIo& io) {
    const Edition& edition = *line.DeviceEdition;
    DeviceReading file;
    if (const int status = LoadArchive(line.From, edition, file, io); status != ExitDone)
        return status;
    // A file can hold what no setup view would make (a damaged or foreign
    // file, all 0xFF): the device is not given such values unasked.
    if (const auto faults = FindSetupFaults(edition, file.Data.SetupParams);
        !faults.empty() && !line.Force) {
        io.Err << ProgramName << ": в файле " << line.From.string()
               << " настроечные параметры вне допустимых значений; в прибор ничего не записано:\n";
        for (const SetupFault& f : faults)
            io.Err << "  " << f.Name << " = " << f.Value << " (допустимо " << f.Min << ".." << f.Max
                   << ")\n";
        io.Err << "Записать их как есть: ключ --force\n";
        return ExitFailed;
    }

    DeviceSession session(edition, StoreOf(line), line.Connection, io);
    // A configuration cloned from another device must not take that
    // device's identity along: the serial number and the network address
    // (which the write would change, so that the device no longer answers
    // where it is looked for) stay what the device holds.
    DeviceReading device;
    // Every archive is left out, so the read fetches no archives: only the device's own setup
    // values are wanted here.
    const ReadSelection parametersOnly{false, false, false, false};
    if (const int status = ReadDevice(session, parametersOnly, device, io); status != ExitDone)
        return status;
    RX58SetupParams setup = file.Data.SetupParams;
    setup.SerialNum = device.Data.SetupParams.SerialNum;
    setup.NetAddress = device.Data.SetupParams.NetAddress;

    // As the setup view does: the values encoded into a fresh image; the
    // registers no field names go as 0.
    std::vector<std::uint8_t> image(static_cast<std::size_t>(edition.Setup.BufferBytes));
    EncodeSetupParams(edition, setup, image.data());
    SwapSetupImage(edition, image.data());
    // The image stays in scope through Run, so the pointer the task keeps stays valid.
    auto& task = session.Install<RX58WriteAllParamsTask>(image.data());
    const TaskEnd end = session.Run();
    if (end == TaskEnd::Done) {
        io.Out << task.GetStatusText() << '\n';
        // The cast prints the address as a number even if its type is a character type.
        io.Out << "Заводской номер " << setup.SerialNum << " и сетевой адрес "
               << static_cast<int>(setup.NetAddress) << " оставлены как в приборе\n";
    }
    return ReportTaskEnd(end, task, io);
}

int RunDump(const CommandLine& line, CliIo& io) {
    DeviceReading file;
    if (const int status = LoadArchive(line.File, *line.DeviceEdition, file, io);
        status != ExitDone)
        return status;
    // The JSON is built once and serves both the JSON output and the text dump; no device is
    // contacted.
    const Json json = DataSetJson(*line.DeviceEdition, file.Data, file.Calibration);
    if (line.AsJson)
        io.Out << DumpJson(json) << '\n';
    else
        WriteTextDump(io.Out, *line.DeviceEdition, json);
    return ExitDone;
}

} // namespace cli
