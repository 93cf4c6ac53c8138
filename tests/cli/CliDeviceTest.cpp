/*
 * Each test starts a parameterised simulator, builds the command line with Command (edition,
 * command, port, private settings folder, extra words) and runs it through RunTool. It then
 * compares the status, the printed texts, the JSON dump of the saved file or the simulator's
 * snapshot with what the device holds. The fixture decodes the snapshot's images and ring records
 * with the same edition routines a reader uses, so each comparison sets the tool's result against
 * an independent decoding of the device's data.
 */
#include "RunTool.h"
#include "channels/modem/ModemLineList.h"
#include "channels/serial/comprt/ComPort.h"
#include "cli/Cli.h"
#include "device/ArchiveRecord.h"
#include "device/JournalRecord.h"
#include "device/Rx58core.h"
#include "device/Rx58datatypes.h"
#include "persistence/ArchiveFileReader.h"
#include "persistence/ArchiveFileWriter.h"
#include "persistence/ProgramKeys.h"
#include "persistence/RX58ChanelSetup.h"
#include "persistence/StoredValues.h"
#include "rx58sim/Simulator.h"
#include "support/SimulatedModem.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <arpa/inet.h>
#include <ctime>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

// The tool's own run function against the device simulator on a
// pseudo-terminal (and once through its simulated modem): what it reads,
// saves, dumps and writes, with the connection given on the command line
// and a private settings store.
namespace {

// A loopback TCP port bound and never listened on, so a connection to it is
// refused; held for the fixture's lifetime so no other test takes it.
class RefusingTcpPort {
public:
    // Binding to port 0 lets the system choose a free port, which getsockname reads back. If any
    // step fails, Port stays 0 and Endpoint names port 0.
    RefusingTcpPort() : Fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (Fd >= 0 && ::bind(Fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(Fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            Port = ntohs(address.sin_port);
    }
    ~RefusingTcpPort() {
        if (Fd >= 0)
            ::close(Fd);
    }
    // Copying is deleted so the descriptor has exactly one owner to close it.
    RefusingTcpPort(const RefusingTcpPort&) = delete;
    RefusingTcpPort& operator=(const RefusingTcpPort&) = delete;
    std::string Endpoint() const { return "127.0.0.1:" + std::to_string(Port); }

private:
    int Fd;
    int Port = 0;
};

using clitest::Words;
using Json = nlohmann::json;

using clitest::Outcome;
using clitest::RunTool;

// The first list is taken by value, extended with the second and returned, leaving both arguments
// of the caller unchanged.
Words Joined(Words a, const Words& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class CliDevice : public ::testing::TestWithParam<const Edition*> {
protected:
    // The edition under test, from the test parameter.
    const Edition& Ed() const { return *GetParam(); }
    std::string EditionWord() const { return Ed().Name; }

    // A small device frozen at 5 March 2024 14:07:09, so that what was
    // read can be compared with what it holds.
    void StartDevice() {
        // Wrapped rings and a frozen clock give fixed contents to compare. The 200 ms reset delay
        // lets clear-archive finish within a test.
        sim::SimulatorConfig config;
        config.Device.DeviceEdition = GetParam();
        config.Device.Archives.Rings = {{{40, 12}, {20, 5}, {12, 3}, {64, 40}}};
        config.Device.Archives.Wrapped = true;
        config.Device.StartClock = sim::CivilTime{2024, 3, 5, 14, 7, 9};
        config.Device.FrozenClock = true;
        config.Device.ResetDelayMs = 200;
        simulator = std::make_unique<sim::Simulator>(config);
        simulator->Start();
    }

    // The edition, the command and the connection for this run.
    Words Command(const std::string& name, const Words& rest = {}) const {
        // The simulator's endpoint is passed as --port and the temporary folder as --config, so no
        // run touches the user's settings. Extra words follow the connection.
        return Joined({"--edition", EditionWord(), name, "--port", simulator->Endpoint(),
                       "--config", folder.Path().string()},
                      rest);
    }

    // Runs dump --json on the file, checks the status and parses standard output as JSON.
    Json Dump(const std::filesystem::path& file) {
        const Outcome dump = RunTool({"--edition", EditionWord(), "dump", "--json", file.string()});
        EXPECT_EQ(dump.Status, 0) << dump.Err;
        return Json::parse(dump.Out);
    }

    // The records as a reader decodes the device's images.
    RX58CurrentParams DeviceCurrent(const sim::DeviceSnapshot& s) const {
        // The snapshot's image is copied into a buffer of the edition's full size, swapped and
        // then decoded, the same steps a reader takes.
        std::vector<std::uint8_t> image(static_cast<std::size_t>(Ed().Current.BufferBytes));
        std::copy(s.CurrentImage.begin(), s.CurrentImage.end(), image.begin());
        SwapCurrentImage(Ed(), image.data());
        RX58CurrentParams params{};
        DecodeCurrentParams(Ed(), image.data(), params);
        return params;
    }
    RX58SetupParams DeviceSetup(const sim::DeviceSnapshot& s) const {
        std::vector<std::uint8_t> image(static_cast<std::size_t>(Ed().Setup.BufferBytes));
        std::copy(s.SetupImage.begin(), s.SetupImage.end(), image.begin());
        SwapSetupImage(Ed(), image.data());
        RX58SetupParams params{};
        DecodeSetupParams(Ed(), image.data(), params);
        return params;
    }

    // Records come newest first. A 16-byte record is checked as a journal record, any other size
    // as an archive record, with full passed through: false for hourly, true for daily and
    // monthly.
    std::vector<std::vector<std::uint8_t>> ValidRecords(const sim::RingSnapshot& ring,
                                                        bool full) const {
        std::vector<std::vector<std::uint8_t>> valid;
        for (const auto& record : ring.NewestFirst()) {
            const bool ok = ring.RecordSize == 16
                                ? IsJournalRecordValid(record.data(), record.size())
                                : IsArchiveRecordValid(Ed(), record.data(), record.size(), full);
            if (ok)
                valid.push_back(record);
        }
        return valid;
    }

    // Hourly records go through Decode and the others through DecodeFull. A record that fails
    // decoding gives an empty row.
    std::vector<std::string> ArchiveRow(const std::vector<std::uint8_t>& record, int kind) const {
        RX58_namespace::ArchiveDecodeStruct decoder(Ed());
        std::vector<std::string> row;
        if (kind == device::akHourly ? decoder.Decode(record.data(), record.size(), kind)
                                     : decoder.DecodeFull(record.data(), record.size(), kind))
            decoder.Row(kind, row);
        return row;
    }

    TempFolder folder;
    std::unique_ptr<sim::Simulator> simulator;
};

TEST_P(CliDevice, AReadSavesAFileWhoseDumpIsWhatTheDeviceHolds) {
    StartDevice();
    const std::filesystem::path file = folder / "read.arch";
    const Outcome read = RunTool(Command("read", {"-o", file.string()}));
    ASSERT_EQ(read.Status, 0) << read.Err;
    EXPECT_TRUE(Contains(read.Out, file.string())) << read.Out;
    EXPECT_TRUE(Contains(read.Err, "Чтение параметров выполнено")) << read.Err;

    // The dump's fields are compared with the snapshot decoded by the fixture, not with values the
    // tool printed.
    const Json json = Dump(file);
    const sim::DeviceSnapshot device = simulator->Snapshot();
    EXPECT_EQ(json["edition"], Ed().ProtocolVersion);
    EXPECT_EQ(json["identification"].get<std::vector<int>>(),
              std::vector<int>(device.Identification.begin(), device.Identification.end()));

    const RX58CurrentParams deviceCurrent = DeviceCurrent(device);
    const RX58SetupParams deviceSetup = DeviceSetup(device);
    const Json& current = json["current"];
    EXPECT_EQ(current["Date"], "2024-03-05");
    EXPECT_EQ(current["Time"], "14:07:09");
    EXPECT_EQ(current["t1"].get<double>(), deviceCurrent.t1);
    EXPECT_EQ(current["Q1"].get<double>(), deviceCurrent.Q1);
    EXPECT_EQ(current["Gv5"].get<double>(), deviceCurrent.Gv5);
    EXPECT_EQ(current["NS5"], deviceCurrent.NS5);
    EXPECT_EQ(current["TworkV5"], deviceCurrent.TworkV5);
    const Json& setup = json["setup"];
    EXPECT_EQ(setup["CurrentDate"], "2024-03-05");
    EXPECT_EQ(setup["SerialNum"], 1234);
    EXPECT_EQ(setup["ChanelV5Enable"], deviceSetup.ChanelV5Enable);
    EXPECT_EQ(setup["Gmax1"].get<double>(), deviceSetup.Gmax1);
    EXPECT_EQ(setup["tColdWaterSummer"].get<double>(), deviceSetup.tColdWaterSummer);
    // The calibration values travel with the setup registers.
    EXPECT_EQ(json["calibration"]["R100"], device.Calibration.R100);
    EXPECT_EQ(json["calibration"]["I_OFFSET_1"], device.Calibration.I_OFFSET_1);

    const auto hourly = ValidRecords(device.Rings[0], false);
    const auto daily = ValidRecords(device.Rings[1], true);
    const auto monthly = ValidRecords(device.Rings[2], true);
    ASSERT_FALSE(hourly.empty());
    ASSERT_FALSE(daily.empty());
    ASSERT_FALSE(monthly.empty());
    // Each dumped list must hold exactly the records the ring holds that pass the validity checks.
    EXPECT_EQ(json["hourly"].size(), hourly.size());
    EXPECT_EQ(json["daily"].size(), daily.size());
    EXPECT_EQ(json["dailyTotals"].size(), daily.size());
    EXPECT_EQ(json["monthly"].size(), monthly.size());
    EXPECT_EQ(json["journal"].size(), ValidRecords(device.Rings[3], false).size());
    // Newest first, as the page walk reads them.
    EXPECT_EQ(json["hourly"][0].get<std::vector<std::string>>(),
              ArchiveRow(hourly.front(), device::akHourly));
    EXPECT_EQ(json["hourly"].back().get<std::vector<std::string>>(),
              ArchiveRow(hourly.back(), device::akHourly));
    EXPECT_EQ(json["dailyTotals"][0].get<std::vector<std::string>>(),
              ArchiveRow(daily.front(), device::akDailyTotals));
    EXPECT_EQ(json["monthly"][0].get<std::vector<std::string>>(),
              ArchiveRow(monthly.front(), device::akMonthly));

    // The port was given for this run only.
    RX58ChanelSetup stored;
    // ComPortName keeps the value "COM1", so the --port given for the run was not written to the
    // store.
    stored.Load(persistence::SettingsStore(folder / persistence::StoreFileName));
    EXPECT_EQ(stored.ComPortName, "COM1");
}

TEST_P(CliDevice, ArchivesLeftOutOnTheCommandLineAreNotRead) {
    StartDevice();
    const std::filesystem::path file = folder / "part.arch";
    // Left-out archives are neither reported on err nor present in the dump, while the others are
    // read.
    const Outcome read =
        RunTool(Command("read", {"-o", file.string(), "--no-hourly", "--no-journal"}));
    ASSERT_EQ(read.Status, 0) << read.Err;
    EXPECT_FALSE(Contains(read.Err, "Чтение часового архива")) << read.Err;
    const Json json = Dump(file);
    EXPECT_TRUE(json["hourly"].empty());
    EXPECT_TRUE(json["journal"].empty());
    EXPECT_FALSE(json["daily"].empty());
    EXPECT_FALSE(json["monthly"].empty());
}

TEST_P(CliDevice, WriteSetupFromAFileClonesItsConfigurationIntoTheDevice) {
    StartDevice();
    const std::filesystem::path original = folder / "original.arch";
    // Only the setup is read, to get a complete file the tool can write back.
    ASSERT_EQ(RunTool(Command("read", {"-o", original.string(), "--no-hourly", "--no-daily",
                                       "--no-monthly", "--no-journal"}))
                  .Status,
              0);
    RX58Valve data;
    persistence::ReadArchiveFile(original, Ed(), data);
    // One field of each write request, and one the device shows at once.
    data.SetupParams.tColdWaterSummer = 17.5;
    data.SetupParams.Kprev = 3.25;
    data.SetupParams.ImpulseWeight1 = 2.5;
    data.SetupParams.Gmax5 = 3.0;
    // Another device's identity, which the clone must not take over.
    data.SetupParams.SerialNum = 4321;
    data.SetupParams.NetAddress = 7;
    const std::filesystem::path edited = folder / "edited.arch";
    persistence::WriteArchiveFile(edited, Ed(), persistence::ArchiveContentOf(data));
    // Before writing, Gmax5 must differ from the new value, so the later equality proves the
    // write.
    ASSERT_NE(simulator->Snapshot().Setup.Gmax5, 3.0);

    const Outcome write = RunTool(Command("write-setup", {"--from", edited.string()}));
    ASSERT_EQ(write.Status, 0) << write.Err;
    EXPECT_TRUE(Contains(write.Out, "Запись параметров выполнена")) << write.Out;
    const RX58SetupParams now = simulator->Snapshot().Setup;
    EXPECT_EQ(now.tColdWaterSummer, 17.5);
    EXPECT_EQ(now.Kprev, 3.25);
    EXPECT_EQ(now.ImpulseWeight1, 2.5f);
    EXPECT_EQ(now.Gmax5, 3.0f);
    // The device keeps its own serial number and network address, and the output says so.
    EXPECT_EQ(now.SerialNum, 1234);
    EXPECT_EQ(now.NetAddress, 0);
    EXPECT_TRUE(Contains(write.Out, "Заводской номер 1234 и сетевой адрес 0 оставлены"))
        << write.Out;
}

// With --count 2 exactly two cycles are printed, and the date line appears at least twice, once
// per cycle.
TEST_P(CliDevice, MonitorWithACountPrintsThatManyCyclesAndEnds) {
    StartDevice();
    const Outcome monitor = RunTool(Command("monitor", {"--count", "2", "--interval", "1"}));
    ASSERT_EQ(monitor.Status, 0) << monitor.Err;
    EXPECT_TRUE(Contains(monitor.Out, "Цикл 1\n"));
    EXPECT_TRUE(Contains(monitor.Out, "Цикл 2\n"));
    EXPECT_FALSE(Contains(monitor.Out, "Цикл 3"));
    const std::string date = "  Date = 2024-03-05\n";
    const std::size_t first = monitor.Out.find(date);
    ASSERT_NE(first, std::string::npos) << monitor.Out;
    EXPECT_NE(monitor.Out.find(date, first + 1), std::string::npos) << "each cycle's values";
    EXPECT_TRUE(Contains(monitor.Out, "  TstopV5 = "));

    // After its last cycle a monitor waits for nothing, and does not say it does.
    const Outcome once = RunTool(Command("monitor", {"--count", "1", "--interval", "1"}));
    ASSERT_EQ(once.Status, 0) << once.Err;
    EXPECT_FALSE(Contains(once.Err, "Ожидание")) << once.Err;
}

TEST_P(CliDevice, ServiceCommandsChangeTheDevice) {
    StartDevice();
    // The calibration is taken first, so the write can be checked against it with only two fields
    // changed.
    const RX58Calibration before = simulator->Snapshot().Calibration;

    const Outcome readCalibration = RunTool(Command("read-calibration"));
    ASSERT_EQ(readCalibration.Status, 0) << readCalibration.Err;
    EXPECT_TRUE(Contains(readCalibration.Out, "R100 = " + std::to_string(before.R100) + "\n"))
        << readCalibration.Out;
    EXPECT_TRUE(
        Contains(readCalibration.Out, "I_OFFSET_2 = " + std::to_string(before.I_OFFSET_2) + "\n"));

    const Outcome writeCalibration =
        RunTool(Command("write-calibration", {"R100=1234", "I_OFFSET_2=-17"}));
    ASSERT_EQ(writeCalibration.Status, 0) << writeCalibration.Err;
    RX58Calibration expected = before;
    expected.R100 = 1234;
    expected.I_OFFSET_2 = -17;
    EXPECT_EQ(simulator->Snapshot().Calibration, expected) << "the others kept their values";

    const Outcome setTime = RunTool(Command("set-time"));
    ASSERT_EQ(setTime.Status, 0) << setTime.Err;
    EXPECT_EQ(setTime.Out, "Установка текущего времени выполнена\n");
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // set-time sets the device clock from the host, so its year must match the local year now.
    EXPECT_EQ(simulator->Snapshot().Clock.Year, local.tm_year + 1900);

    const Outcome refused = RunTool(Command("clear-archive"));
    // Without --yes the command exits with status 2 and no reset is pending.
    EXPECT_EQ(refused.Status, 2);
    EXPECT_FALSE(simulator->Snapshot().ResetPending);
    const Outcome clear = RunTool(Command("clear-archive", {"--yes"}));
    ASSERT_EQ(clear.Status, 0) << clear.Err;
    EXPECT_EQ(clear.Out, "Сброс архива будет выполнен через 30 секунд\n");
    const sim::DeviceSnapshot after = simulator->Snapshot();
    // With a 200 ms reset delay the reset may already be done by the time of the snapshot, so
    // either a pending reset or an empty hourly ring passes.
    EXPECT_TRUE(after.ResetPending || after.Rings[0].Count() == 0);
}

// Each case must exit 1, write "rx58cli: " plus its text and a newline to err, and leave no file
// behind.
TEST_P(CliDevice, FailuresExitOneWithTheTasksTextAndSaveNothing) {
    StartDevice();
    const std::filesystem::path file = folder / "never.arch";
    // The other edition is 2 for a version 3 device and 3 otherwise, so naming it is always a
    // mismatch.
    const std::string other = Ed().ProtocolVersion == 3 ? "2" : "3";
    const RefusingTcpPort refusing;
    // The device's own edition is named, for this tool and for the window.
    const std::string hint = "прибор версии протокола " + EditionWord() + ": rx58cli --edition " +
                             EditionWord() + " / rx58manager" +
                             (Ed().ProtocolVersion == 2 ? "-v2" : "");
    const std::vector<std::pair<Words, std::string>> cases = {
        {{"--edition", EditionWord(), "read", "--port", (folder / "no-such-tty").string(),
          "--config", folder.Path().string(), "-o", file.string()},
         "Соединение не установлено — " + (folder / "no-such-tty").string() + ": такого порта нет"},
        {{"--edition", EditionWord(), "read", "--port", "/dev/null", "--config",
          folder.Path().string(), "-o", file.string()},
         "Соединение не установлено — /dev/null: это не последовательный порт"},
        {{"--edition", EditionWord(), "read", "--modem", (folder / "no-such-modem").string(),
          "--phone", "1", "--config", folder.Path().string(), "-o", file.string()},
         "Ошибка открытия линии — Модем " + (folder / "no-such-modem").string() +
             " не открыт: нет ни линии модема с таким именем, ни такого устройства"},
        {{"--edition", EditionWord(), "read", "--modem", "/dev/null", "--phone", "1", "--config",
          folder.Path().string(), "-o", file.string()},
         "Ошибка открытия линии — Модем /dev/null не открыт: это не последовательный порт"},
        {{"--edition", EditionWord(), "read", "--tcp", refusing.Endpoint(), "--config",
          folder.Path().string(), "-o", file.string()},
         "Соединение не установлено — " + refusing.Endpoint() +
             ": Ошибка соединения с адаптером: соединение отклонено (на этом порту TCP никто не "
             "ждёт)"},
        {{"--edition", other, "read", "--port", simulator->Endpoint(), "--config",
          folder.Path().string(), "-o", file.string()},
         "Неизвестная версия прибора\n" + hint},
        {{"--edition", other, "set-time", "--port", simulator->Endpoint(), "--config",
          folder.Path().string()},
         "Неизвестная версия прибора\n" + hint},
        {{"--edition", EditionWord(), "read", "--port", simulator->Endpoint(), "--config",
          folder.Path().string(), "-o", (folder / "no-such-folder" / "f.arch").string()},
         "Не удалось создать файл «" + (folder / "no-such-folder" / "f.arch").string() +
             "»: нет такого файла или папки"},
    };
    for (const auto& [words, text] : cases) {
        const Outcome outcome = RunTool(words);
        EXPECT_EQ(outcome.Status, 1) << text;
        EXPECT_TRUE(Contains(outcome.Err, "rx58cli: " + text + "\n")) << outcome.Err;
        EXPECT_FALSE(std::filesystem::exists(file)) << text;
    }
}

// The figures of the progress bar in the order they were drawn.
std::vector<int> BarFigures(const std::string& err) {
    // Matches a carriage return, a bar of '#' and '.', spaces and a percentage. For example
    // "\r[##..]  50%" yields 50.
    static const std::regex figure(R"(\r\[[#.]+\] +(\d+)%)");
    std::vector<int> figures;
    for (auto it = std::sregex_iterator(err.begin(), err.end(), figure);
         it != std::sregex_iterator(); ++it)
        figures.push_back(std::stoi((*it)[1]));
    return figures;
}

// The bar on a terminal: the task's own figure falls once the archive
// counters are known and counts archives left out; the bar never falls,
// fills with the archives being read, and Ctrl-C draws no lower figure.
TEST_P(CliDevice, TheProgressBarNeverFallsAndCountsOnlyTheArchivesBeingRead) {
    StartDevice();
    struct Case {
        const char* name;
        Words options;
        int interruptAt; // Ctrl-C once the bar shows this much; 0: never
        int status;
    };
    // The third case interrupts once the bar shows at least 20 and expects status 130.
    const Case cases[] = {
        {"every archive", {}, 0, 0},
        {"hourly archive and journal left out", {"--no-hourly", "--no-journal"}, 0, 0},
        {"Ctrl-C among the records", {}, 20, 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = folder / "bar.arch";
        std::ostringstream out, err;
        int shownAtInterrupt = -1;
        std::size_t drawnBeforeInterrupt = 0;
        // The fourth member is polled by the tool and interrupts the run when it returns true. It
        // reads the bar drawn so far, returns false until the figure reaches interruptAt, and
        // records the first figure and count seen at that point.
        cli::CliIo io{out, err, true, [&] {
                          const std::vector<int> figures = BarFigures(err.str());
                          if (c.interruptAt == 0 || figures.empty() ||
                              figures.back() < c.interruptAt)
                              return false;
                          if (shownAtInterrupt < 0) {
                              shownAtInterrupt = figures.back();
                              drawnBeforeInterrupt = figures.size();
                          }
                          return true;
                      }};
        const Words words = Command("read", Joined({"-o", file.string()}, c.options));
        EXPECT_EQ(cli::RunCli(words, io), c.status) << err.str();
        const std::vector<int> figures = BarFigures(err.str());
        ASSERT_FALSE(figures.empty()) << err.str();
        // Sorted figures across the whole err mean the bar never went down, including anything
        // drawn after the interrupt.
        EXPECT_TRUE(std::is_sorted(figures.begin(), figures.end())) << err.str();
        if (c.interruptAt != 0) {
            EXPECT_GE(shownAtInterrupt, c.interruptAt);
            // Whatever the stop draws is no lower a figure (sorted above).
            EXPECT_GE(figures.size(), drawnBeforeInterrupt);
            EXPECT_TRUE(Contains(err.str(), "rx58cli: прервано\n")) << err.str();
            continue;
        }
        ASSERT_EQ(figures.back(), 100) << err.str();
        // Once the chosen archives are in, the bar is all but full: the
        // archives left out take no share of it.
        const auto done = std::find(figures.begin(), figures.end(), 100);
        ASSERT_NE(done, figures.begin());
        EXPECT_GE(*(done - 1), 90) << err.str();
        std::filesystem::remove(file);
    }
}

// A port that another program has open is busy even for root, and the
// failure names the program.
TEST_P(CliDevice, APortInUseIsBusyAndTheFailureNamesItsHolder) {
    StartDevice();
    comprt::ComPort holder;
    // The holder lives in the test process, so the process named in the failure is this one.
    holder.Open(simulator->Endpoint(), 19200, 1000);
    const std::filesystem::path file = folder / "never.arch";
    const Outcome read = RunTool(Command("read", {"-o", file.string()}));
    EXPECT_EQ(read.Status, 1);
    // comm ends in a newline, which is cut before the name is compared.
    std::string name = ReadWholeFile("/proc/self/comm");
    name.erase(name.find('\n'));
    EXPECT_TRUE(Contains(read.Err, "rx58cli: Соединение не установлено — " +
                                       comprt::DevicePath(simulator->Endpoint()) +
                                       ": порт занят (процесс " + std::to_string(::getpid()) +
                                       ", " + name + ")\n"))
        << read.Err;
    EXPECT_FALSE(std::filesystem::exists(file));
    holder.Close();
    // Once the holder closes the port, the same read succeeds.
    EXPECT_EQ(RunTool(Command("read", {"-o", file.string(), "--no-hourly", "--no-daily",
                                       "--no-monthly", "--no-journal"}))
                  .Status,
              0);
}

TEST_P(CliDevice, AReadThroughTheSimulatedModem) {
    // The simulator answers on a pty behind a simulated modem with a 100 ms answer delay and a
    // guard time shared with the settings written below.
    sim::SimulatorConfig config;
    config.Device.DeviceEdition = GetParam();
    config.Device.Archives.Rings = {{{40, 12}, {20, 5}, {12, 3}, {64, 40}}};
    config.Device.StartClock = sim::CivilTime{2024, 3, 5, 14, 7, 9};
    config.Device.FrozenClock = true;
    config.Link.Transport = sim::TransportKind::Pty;
    config.Link.LinkPath = (folder / "modem-line").string();
    config.Link.Address = modemtest::DeviceAddress;
    config.Link.Modem = true;
    config.Link.ModemSettings.AnswerDelayMs = 100;
    config.Link.ModemSettings.GuardTimeMs = modemtest::SimGuardTimeMs;
    simulator = std::make_unique<sim::Simulator>(config);
    simulator->Start();

    // The user's modem line, as the telephony service finds it in the store.
    const persistence::SettingsStore store(folder / persistence::StoreFileName);
    // The modem line is stored under its name with its device path and guard time, as the tool
    // looks it up for --modem.
    ASSERT_TRUE(store.Update([&](persistence::RegistryDocument& document) {
        const std::string key = std::string(persistence::ModemsKey) + "\\Модем стенда";
        document.Set(key, persistence::ModemDeviceValue,
                     persistence::TextValue(config.Link.LinkPath));
        document.Set(key, persistence::ModemGuardTimeValue,
                     persistence::RegistryValue::MakeDword(modemtest::SimGuardTimeMs));
    }));

    const std::filesystem::path file = folder / "modem.arch";
    const Outcome read =
        RunTool({"--edition", EditionWord(), "read", "--modem", "Модем стенда", "--phone",
                 modemtest::AnsweredNumber, "--address", std::to_string(modemtest::DeviceAddress),
                 "--config", folder.Path().string(), "-o", file.string()});
    ASSERT_EQ(read.Status, 0) << read.Err;
    const Json json = Dump(file);
    // With the rings not wrapped, every record the device holds is read: 12 hourly, 5 daily, 3
    // monthly and 40 journal records.
    EXPECT_EQ(json["hourly"].size(), 12u);
    EXPECT_EQ(json["daily"].size(), 5u);
    EXPECT_EQ(json["monthly"].size(), 3u);
    EXPECT_EQ(json["journal"].size(), 40u);

    RX58ChanelSetup stored;
    stored.Load(store);
    // Neither the modem nor the phone number is stored by the run.
    EXPECT_EQ(stored.CurrentChanel, 0) << "the modem was chosen for this run only";
    EXPECT_EQ(stored.PhoneNumber, "");

    // A modem named by its device, as --port takes a port: no line needs
    // adding to the store first.
    TempFolder fresh;
    // A fresh settings folder holds no modem lines, so this run can only succeed by taking the
    // device path directly.
    const Outcome byPath =
        RunTool({"--edition", EditionWord(), "read", "--modem", config.Link.LinkPath, "--phone",
                 modemtest::AnsweredNumber, "--address", std::to_string(modemtest::DeviceAddress),
                 "--config", fresh.Path().string(), "-o", (fresh / "by-path.arch").string(),
                 "--no-hourly", "--no-daily", "--no-monthly", "--no-journal"});
    ASSERT_EQ(byPath.Status, 0) << byPath.Err;
    EXPECT_TRUE(std::filesystem::exists(fresh / "by-path.arch"));
}

// Test names end in V plus the edition name.
INSTANTIATE_TEST_SUITE_P(Editions, CliDevice, ::testing::Values(&EditionV3, &EditionV2),
                         [](const auto& info) { return std::string("V") + info.param->Name; });

} // namespace
