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

persistence::SettingsStore StoreOf(const CommandLine& line) {
    if (line.configDir)
        return persistence::SettingsStore(*line.configDir / persistence::StoreFileName);
    return persistence::SettingsStore::ForCurrentUser();
}

namespace {

// A one-task command: runs the task and, when it ends done, prints its
// final status text.
template <class Task, class... Args>
int RunServiceTask(const CommandLine& line, CliIo& io, Args&&... args) {
    DeviceSession session(*line.edition, StoreOf(line), line.connection, io);
    Task& task = session.Install<Task>(std::forward<Args>(args)...);
    const TaskEnd end = session.Run();
    if (end == TaskEnd::Done)
        io.out << task.GetStatusText() << '\n';
    return ReportTaskEnd(end, task, io);
}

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
    session.Context().adjustReadSettings = [selection](ReadSettings& s) { selection.ApplyTo(s); };
    auto& task = session.Install<RX58ReadAllParamsTask>(&reading.Data);
    const TaskEnd end = session.Run();
    if (end == TaskEnd::Done)
        task.GetCalibration(reading.Calibration);
    return ReportTaskEnd(end, task, io);
}

int SaveReading(const std::filesystem::path& file, const Edition& edition,
                const DeviceReading& reading, CliIo& io) {
    try {
        persistence::WriteArchiveFile(
            file, edition, persistence::ArchiveContentOf(reading.Data, &reading.Calibration));
    } catch (const std::exception& e) {
        io.err << ProgramName << ": " << e.what() << '\n';
        return ExitFailed;
    }
    return ExitDone;
}

namespace {

// Keeps the calibration values the reader hands over.
class CalibrationCatcher : public persistence::ArchiveFileListener {
public:
    explicit CalibrationCatcher(RX58Calibration& calibration) : Calibration(calibration) {}
    void CalibrationRead(const RX58Calibration& calibration) override { Calibration = calibration; }

private:
    RX58Calibration& Calibration;
};

} // namespace

int LoadArchive(const std::filesystem::path& file, const Edition& edition, DeviceReading& reading,
                CliIo& io) {
    CalibrationCatcher catcher(reading.Calibration);
    try {
        persistence::ReadArchiveFile(file, edition, reading.Data, &catcher);
    } catch (const persistence::ArchiveFileError& e) {
        io.err << ProgramName << ": " << e.what() << '\n';
        // The reader has taken the file's identification over by now.
        if (e.Fault() == persistence::ArchiveFault::UnknownVersion)
            if (const std::string hint =
                    OtherEditionHint(edition, reading.Data.Ident[IdentVersionIndex], "файл");
                !hint.empty())
                io.err << hint << '\n';
        return ExitFailed;
    } catch (const std::exception& e) {
        io.err << ProgramName << ": " << e.what() << '\n';
        return ExitFailed;
    }
    return ExitDone;
}

int RunRead(const CommandLine& line, CliIo& io) {
    // A reading can take minutes: a file that cannot be made is told now,
    // before connecting.
    if (const std::string problem = persistence::WritableFileProblem(line.output);
        !problem.empty()) {
        io.err << ProgramName << ": " << problem << '\n';
        return ExitFailed;
    }
    DeviceReading reading;
    {
        DeviceSession session(*line.edition, StoreOf(line), line.connection, io);
        if (const int status = ReadDevice(session, line.read, reading, io); status != ExitDone)
            return status;
    }
    if (const int status = SaveReading(line.output, *line.edition, reading, io); status != ExitDone)
        return status;
    io.out << "Файл архива сохранён: " << line.output.string() << '\n';
    return ExitDone;
}

int RunMonitor(const CommandLine& line, CliIo& io) {
    DeviceSession session(*line.edition, StoreOf(line), line.connection, io);
    RX58Valve data;
    auto& task = session.Install<RX58MonitoringTask>(&data);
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
        const Json current = RecordJson(line.edition->CurrentMap, &data.CurrentParams);
        io.out << "Цикл " << cycles << '\n';
        WriteFields(io.out, *line.edition, RecordKind::Current, current);
        io.out << std::flush;
        // Output nobody can take (a full disk, a reader gone) ends the
        // watch; the run's end tells why.
        if (!io.out)
            return false;
        return line.count == 0 || cycles < line.count;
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
    DeviceSession session(*line.edition, StoreOf(line), line.connection, io);
    RX58Calibration calibration{};
    auto& task = session.Install<RX58ReadCalibrationParamsTask>(&calibration);
    const TaskEnd end = session.Run();
    if (end == TaskEnd::Done)
        WriteFields(io.out, *line.edition, RecordKind::Other, CalibrationJson(calibration), "");
    return ReportTaskEnd(end, task, io);
}

int RunWriteCalibration(const CommandLine& line, CliIo& io) {
    DeviceSession session(*line.edition, StoreOf(line), line.connection, io);
    // The write sends all twelve values: the ones not named keep what the
    // device holds.
    RX58Calibration calibration{};
    {
        auto& read = session.Install<RX58ReadCalibrationParamsTask>(&calibration);
        if (const TaskEnd end = session.Run(); end != TaskEnd::Done)
            return ReportTaskEnd(end, read, io);
    }
    for (const CalibrationAssignment& a : line.calibration)
        SetCalibrationValue(calibration, a);
    auto& write = session.Install<RX58WriteCalibrationParamsTask>(calibration);
    const TaskEnd end = session.Run();
    if (end == TaskEnd::Done) {
        io.out << write.GetStatusText() << '\n';
        WriteFields(io.out, *line.edition, RecordKind::Other, CalibrationJson(calibration), "");
    }
    return ReportTaskEnd(end, write, io);
}

int RunWriteSetup(const CommandLine& line, CliIo& io) {
    const Edition& edition = *line.edition;
    DeviceReading file;
    if (const int status = LoadArchive(line.from, edition, file, io); status != ExitDone)
        return status;
    // A file can hold what no setup view would make (a damaged or foreign
    // file, all 0xFF): the device is not given such values unasked.
    if (const auto faults = FindSetupFaults(edition, file.Data.SetupParams);
        !faults.empty() && !line.force) {
        io.err << ProgramName << ": в файле " << line.from.string()
               << " настроечные параметры вне допустимых значений; в прибор ничего не записано:\n";
        for (const SetupFault& f : faults)
            io.err << "  " << f.Name << " = " << f.Value << " (допустимо " << f.Min << ".." << f.Max
                   << ")\n";
        io.err << "Записать их как есть: ключ --force\n";
        return ExitFailed;
    }

    DeviceSession session(edition, StoreOf(line), line.connection, io);
    // A configuration cloned from another device must not take that
    // device's identity along: the serial number and the network address
    // (which the write would change, so that the device no longer answers
    // where it is looked for) stay what the device holds.
    DeviceReading device;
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
    auto& task = session.Install<RX58WriteAllParamsTask>(image.data());
    const TaskEnd end = session.Run();
    if (end == TaskEnd::Done) {
        io.out << task.GetStatusText() << '\n';
        io.out << "Заводской номер " << setup.SerialNum << " и сетевой адрес "
               << static_cast<int>(setup.NetAddress) << " оставлены как в приборе\n";
    }
    return ReportTaskEnd(end, task, io);
}

int RunDump(const CommandLine& line, CliIo& io) {
    DeviceReading file;
    if (const int status = LoadArchive(line.file, *line.edition, file, io); status != ExitDone)
        return status;
    const Json json = DataSetJson(*line.edition, file.Data, file.Calibration);
    if (line.json)
        io.out << DumpJson(json) << '\n';
    else
        WriteTextDump(io.out, *line.edition, json);
    return ExitDone;
}

} // namespace cli
