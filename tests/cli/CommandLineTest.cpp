/*
 * Tests the command-line parser in two ways. `ParseCommandLine` is called directly to check the
 * fields of the resulting `CommandLine` and how its connection and read options apply to stored
 * settings. `RunTool` runs the whole tool to check exit status and the text on each stream. A
 * parameterized table lists malformed lines, each with a fragment of its expected message; each
 * must exit 2, point to `--help` and print nothing to standard output. Help and version requests
 * must exit 0 with empty stderr.
 */
#include "cli/CommandLine.h"

#include "RunTool.h"
#include "cli/Cli.h"

#include <gtest/gtest.h>
#include <sstream>

// The command line alone: what good lines ask for, and how bad ones are
// refused (exit status 2 and a message naming the fault) before anything
// touches a device or a file.
namespace {

using cli::Command;
using cli::CommandLine;
using cli::ParseCommandLine;
using clitest::Words;

using clitest::Outcome;
using clitest::RunTool;

// Records a failure if the parser reported an error, but still returns the line, so later checks
// run on whatever was parsed.
CommandLine Parsed(const Words& words) {
    const cli::ParseResult result = ParseCommandLine(words);
    EXPECT_EQ(result.Error, "") << ::testing::PrintToString(words);
    return result.Line;
}

// The edition comes before the command and the connection and archive options after it. A value
// can follow its option as the next word or after `=`, as `--address=17` shows. Leaving out an
// archive clears only its own flag; the rest stay true.
TEST(CommandLine, AReadWithEveryConnectionOptionAndArchivesLeftOut) {
    const CommandLine line =
        Parsed({"--edition", "2", "read", "--port", "/dev/pts/7", "--address=17", "-o", "a.arch",
                "--no-hourly", "--no-journal", "--config", "/tmp/conf"});
    EXPECT_EQ(line.Kind, Command::Read);
    // The edition is compared by address, so the parser must point at the shared `EditionV2`
    // object.
    EXPECT_EQ(line.DeviceEdition, &EditionV2);
    EXPECT_EQ(line.Connection.Port, "/dev/pts/7");
    EXPECT_EQ(line.Connection.Address, 17);
    EXPECT_EQ(line.Output, "a.arch");
    EXPECT_EQ(line.ConfigDir, std::filesystem::path("/tmp/conf"));
    EXPECT_FALSE(line.Read.Hourly);
    EXPECT_TRUE(line.Read.Daily);
    EXPECT_TRUE(line.Read.Monthly);
    EXPECT_FALSE(line.Read.Journal);
}

TEST(CommandLine, TheEditionDefaultsToThreeAndMayFollowTheCommand) {
    // Without `--edition` the line gets `EditionV3`; the option also counts when it comes after
    // the command and its file.
    EXPECT_EQ(Parsed({"dump", "f.arch"}).DeviceEdition, &EditionV3);
    EXPECT_EQ(Parsed({"dump", "f.arch", "--edition", "2"}).DeviceEdition, &EditionV2);
    EXPECT_EQ(Parsed({"dump", "--json", "f.arch"}).AsJson, true);
}

// `ApplyTo` changes only what the line set, and the channel kind follows the option given:
// `--port` gives 0, `--phone` gives 1 and `--tcp` gives 2. Fields the line did not touch, such as
// the stored modem name, keep their stored values.
TEST(CommandLine, OverridesReplaceOnlyWhatWasGivenAndAModemSelectsKindOne) {
    RX58ChanelSetup stored;
    stored.CurrentChanel = 0;
    stored.ComPortName = "COM1";
    stored.ModemName = "Стенд";
    stored.PhoneNumber = "123";
    stored.NetAddress = 3;
    stored.MonitoringInterval = 6;

    RX58ChanelSetup port = stored;
    // `--port` keeps `CurrentChanel` at 0 and leaves the stored `NetAddress` of 3.
    Parsed({"set-time", "--port", "ttyUSB0"}).Connection.ApplyTo(port);
    EXPECT_EQ(port.CurrentChanel, 0);
    EXPECT_EQ(port.ComPortName, "ttyUSB0");
    EXPECT_EQ(port.NetAddress, 3);

    RX58ChanelSetup modem = stored;
    // Address 0 is accepted and replaces the stored 3, so zero counts as a given value.
    Parsed({"monitor", "--phone", "8 495 1", "--address", "0", "--interval", "2"})
        .Connection.ApplyTo(modem);
    EXPECT_EQ(modem.CurrentChanel, 1);
    EXPECT_EQ(modem.ModemName, "Стенд");
    EXPECT_EQ(modem.PhoneNumber, "8 495 1");
    EXPECT_EQ(modem.NetAddress, 0);
    EXPECT_EQ(modem.MonitoringInterval, 2);

    RX58ChanelSetup adapter = stored;
    adapter.AdapterCommandPort = 950;
    // Brackets around an IPv6 host are dropped: `[::1]:4002` gives host `::1` and data port 4002.
    // The command port stays 950 because `--tcp-command` was not given.
    Parsed({"set-time", "--tcp", "[::1]:4002"}).Connection.ApplyTo(adapter);
    EXPECT_EQ(adapter.CurrentChanel, 2);
    EXPECT_EQ(adapter.AdapterHost, "::1");
    EXPECT_EQ(adapter.AdapterDataPort, 4002);
    EXPECT_EQ(adapter.AdapterCommandPort, 950) << "the stored command port stays";
    // A second apply on the same setup replaces the host and, now that `--tcp-command` is given,
    // the command port.
    Parsed({"set-time", "--tcp", "adapter.local:1", "--tcp-command", "966"})
        .Connection.ApplyTo(adapter);
    EXPECT_EQ(adapter.AdapterHost, "adapter.local");
    EXPECT_EQ(adapter.AdapterCommandPort, 966);
}

// Unlike the connection options, the archive choice ignores stored values: `ApplyTo` sets every
// flag from the line. The hourly archive that storage left out is therefore read again unless
// `--no-hourly` is given.
TEST(CommandLine, TheCommandLineAloneChoosesTheArchivesARunReads) {
    ReadSettings stored;
    stored.ReadHourArchive = false; // left out in the window's dialog
    stored.ReadDayArchive = true;
    stored.ReadMonthArchive = true;
    stored.ReadJournal = true;
    ReadSettings run = stored;
    Parsed({"read", "-o", "f.arch", "--no-monthly"}).Read.ApplyTo(run);
    EXPECT_TRUE(run.ReadHourArchive);
    EXPECT_TRUE(run.ReadDayArchive);
    EXPECT_FALSE(run.ReadMonthArchive);
    EXPECT_TRUE(run.ReadJournal);
}

TEST(CommandLine, CalibrationAssignmentsAreCheckedAgainstTheFieldTable) {
    // Names are looked up in the calibration field table and values are kept as integers,
    // including negatives for signed fields, in the order given on the line.
    const CommandLine line = Parsed({"write-calibration", "R100=1234", "I_OFFSET_2=-17"});
    ASSERT_EQ(line.Calibration.size(), 2u);
    EXPECT_STREQ(line.Calibration[0].Field->Name, "R100");
    EXPECT_EQ(line.Calibration[0].Value, 1234);
    EXPECT_STREQ(line.Calibration[1].Field->Name, "I_OFFSET_2");
    EXPECT_EQ(line.Calibration[1].Value, -17);
}

// One row of the bad-line table: the argument words and a fragment of the expected error.
struct BadLine {
    Words Args;
    const char* Message; // part of the error line
};

class BadCommandLine : public ::testing::TestWithParam<BadLine> {};

// A refused line must put nothing on standard output; the message and the pointer to the help go
// to stderr.
TEST_P(BadCommandLine, ExitsTwoWithAMessageAndAPointerToTheHelp) {
    const Outcome outcome = RunTool(GetParam().Args);
    EXPECT_EQ(outcome.Status, 2);
    EXPECT_NE(outcome.Err.find(GetParam().Message), std::string::npos) << outcome.Err;
    EXPECT_NE(outcome.Err.find("--help"), std::string::npos) << outcome.Err;
    EXPECT_EQ(outcome.Out, "");
}

// Rows cover missing or malformed values, numbers outside their ranges, options placed on the
// wrong side of the command or given to another command, and conflicting channels. Calibration
// values are checked against each field's range: R100 takes 0 to 65535 and I_OFFSET_1 takes -32768
// to 32767. An option that expects a value does not take the next option as that value, as `-o
// --no-hourly` shows. An unbracketed IPv6 address such as `::1:4001` is refused as not being
// HOST:PORT.
INSTANTIATE_TEST_SUITE_P(
    Table, BadCommandLine,
    ::testing::Values(
        BadLine{{}, "не задана команда"}, BadLine{{"fetch"}, "неизвестная команда «fetch»"},
        BadLine{{"--edition", "4", "dump", "f.arch"}, "неверная редакция «4»"},
        BadLine{{"--edition", "three", "dump", "f.arch"}, "неверная редакция «three»"},
        BadLine{{"--edition"}, "ключу «--edition» нужно значение"},
        BadLine{{"read", "-o", "f.arch", "--address", "300"}, "неверный сетевой адрес «300»"},
        BadLine{{"read", "-o", "f.arch", "--address", "-1"}, "неверный сетевой адрес «-1»"},
        BadLine{{"read", "-o", "f.arch", "--address", "1x"}, "неверный сетевой адрес «1x»"},
        BadLine{{"read", "-o", "f.arch", "--address", ""}, "неверный сетевой адрес «»"},
        BadLine{{"monitor", "--count", "-1"}, "неверное число циклов «-1»"},
        BadLine{{"monitor", "--count", "0"}, "неверное число циклов «0»"},
        BadLine{{"monitor", "--count", "two"}, "неверное число циклов «two»"},
        BadLine{{"monitor", "--count", "99999999999"}, "неверное число циклов «99999999999»"},
        BadLine{{"monitor", "--interval", "0"}, "неверный интервал «0»"},
        BadLine{{"read"}, "нужен файл: -o ФАЙЛ.arch"},
        BadLine{{"read", "-o"}, "ключу «-o» нужно значение"},
        BadLine{{"read", "-o", "--no-hourly"}, "ключу «-o» нужно значение"},
        BadLine{{"read", "-o", "f.arch", "--count", "2"},
                "ключ «--count» не относится к команде «read»"},
        BadLine{{"read", "-o", "f.arch", "--bogus"}, "неизвестный ключ «--bogus»"},
        BadLine{{"read", "-o", "f.arch", "extra"}, "лишний аргумент «extra»"},
        BadLine{{"read", "-o", "f.arch", "--no-hourly=1"}, "не принимает значения"},
        BadLine{{"--port", "COM1", "read", "-o", "f.arch"}, "ставится после команды"},
        BadLine{{"read", "-o", "f.arch", "--port", "COM1", "--modem", "M"},
                "нельзя задавать вместе"},
        BadLine{{"read", "-o", "f.arch", "--tcp", "10.0.0.5"}, "нужно задать как УЗЕЛ:ПОРТ"},
        BadLine{{"read", "-o", "f.arch", "--tcp", "10.0.0.5:65536"}, "неверный порт TCP «65536»"},
        BadLine{{"read", "-o", "f.arch", "--tcp", "::1:4001"}, "нужно задать как УЗЕЛ:ПОРТ"},
        BadLine{{"read", "-o", "f.arch", "--tcp", "h:1", "--tcp-command", "0"},
                "неверный порт TCP «0»"},
        BadLine{{"read", "-o", "f.arch", "--tcp", "h:1", "--port", "COM1"},
                "--tcp нельзя задавать вместе с --port или --modem/--phone"},
        BadLine{{"clear-archive"}, "подтвердите его ключом --yes"},
        BadLine{{"write-calibration"}, "хотя бы один параметр"},
        BadLine{{"write-calibration", "R999=1"}, "неизвестный калибровочный параметр «R999»"},
        BadLine{{"write-calibration", "R100"}, "ожидалось ИМЯ=ЗНАЧЕНИЕ"},
        BadLine{{"write-calibration", "R100=65536"}, "допустимо целое число от 0 до 65535"},
        BadLine{{"write-calibration", "R100=-1"}, "допустимо целое число от 0 до 65535"},
        BadLine{{"write-calibration", "I_OFFSET_1=40000"}, "от -32768 до 32767"},
        BadLine{{"write-calibration", "I20_1=1.5"}, "неверное значение «1.5»"},
        BadLine{{"write-calibration", "R100=1", "R100=2"},
                "калибровочный параметр R100 задан дважды"},
        BadLine{{"read-calibration", "--config", ""}, "папка настроек не может быть пустой"},
        BadLine{{"read-calibration", "--config", "/dev/null"}, "«/dev/null» не папка"},
        BadLine{{"write-setup"}, "нужен файл: --from ФАЙЛ.arch"},
        BadLine{{"dump"}, "нужен файл архива"},
        BadLine{{"dump", "a.arch", "b.arch"}, "лишний аргумент «b.arch»"},
        BadLine{{"dump", "a.arch", "--port", "COM1"}, "не относится к команде «dump»"},
        BadLine{{"monitor", "--log", ""}, "имя файла журнала не может быть пустым"},
        BadLine{{"dump", "a.arch", "--log", "x.log"},
                "ключ «--log» не относится к команде «dump»"}));

// Help exits 0 even when the rest of the line is invalid, as with `--address 300` before `-h`. The
// top-level help must list each command name with two spaces before it and one after.
TEST(CommandLine, HelpOnEveryLevelExitsZeroAndWinsOverErrors) {
    const Outcome top = RunTool({"--help"});
    EXPECT_EQ(top.Status, 0);
    for (const char* name : {"read", "monitor", "set-time", "clear-archive", "read-calibration",
                             "write-calibration", "write-setup", "dump", "demo"})
        EXPECT_NE(top.Out.find(std::string("  ") + name + " "), std::string::npos) << name;

    // Each pair holds the words and a fragment that the resulting help must contain; `route` with
    // `--help` must also print help mentioning `--log`.
    const std::vector<std::pair<Words, const char*>> cases = {
        {{"read", "--help"}, "--no-hourly"},
        {{"read", "--address", "300", "-h"}, "--no-hourly"},
        {{"monitor", "--help"}, "--count K"},
        {{"clear-archive", "--help"}, "--yes"},
        {{"write-calibration", "--help"}, "I_OFFSET_4"},
        {{"write-setup", "--help"}, "--from"},
        {{"dump", "--help"}, "--json"},
        {{"demo", "--help"}, "-o"},
        {{"--edition", "2", "set-time", "--help"}, "--port ПОРТ"},
        {{"read", "--help"}, "--log ФАЙЛ"},
        {{"route", "--help"}, "--log ФАЙЛ"},
        {{"--help"}, "--log ФАЙЛ — дописывать журнал обмена"},
    };
    for (const auto& [words, mark] : cases) {
        const Outcome outcome = RunTool(words);
        EXPECT_EQ(outcome.Status, 0) << words[0];
        EXPECT_EQ(outcome.Err, "");
        EXPECT_NE(outcome.Out.find(mark), std::string::npos) << words[0] << "\n" << outcome.Out;
    }
    // -o is a folder for the demo, a file for read: each help says its own.
    const std::string demo = RunTool({"demo", "--help"}).Out;
    EXPECT_NE(demo.find("-o ПАПКА"), std::string::npos) << demo;
    EXPECT_EQ(demo.find("read"), std::string::npos) << demo;
    const std::string read = RunTool({"read", "--help"}).Out;
    EXPECT_NE(read.find("-o ФАЙЛ"), std::string::npos) << read;
    EXPECT_EQ(read.find("demo"), std::string::npos) << read;
    // A file command takes no connection options, and its help does not offer them.
    EXPECT_EQ(RunTool({"dump", "--help"}).Out.find("--port"), std::string::npos);
}

TEST(CommandLine, VersionPrintsTheProgramAndItsVersion) {
    // `--version` also wins over a global option before it. The output must be exactly the program
    // name, the build-time `RX58_VERSION` and a newline.
    for (const Words& words : {Words{"--version"}, Words{"--edition", "2", "--version"}}) {
        const Outcome outcome = RunTool(words);
        EXPECT_EQ(outcome.Status, 0);
        EXPECT_EQ(outcome.Out, std::string("rx58cli ") + RX58_VERSION + "\n");
    }
}

} // namespace
