/*
 * Runs the command-line tool through clitest::RunTool on archive files written to a temporary
 * folder. The tests cover a dump of a good file as JSON and as text, the refusal of files damaged
 * in chosen ways, and both output forms of the progress reporter. GoodFile writes the reference
 * file, and the damage test builds each bad file from its bytes, so the byte offsets there assume
 * the layout GoodFile produces. Each run is judged by its exit status and its captured standard
 * output and error text.
 */
#include "RunTool.h"
#include "cli/Cli.h"
#include "cli/Progress.h"
#include "device/ArchiveRecord.h"
#include "persistence/ArchiveFileWriter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

// The commands that work on files alone, on good and damaged archive
// files; and how progress looks on a terminal and in a log.
namespace {

using clitest::Words;

using clitest::Outcome;
using clitest::RunTool;

// A version-`edition` file with one hourly, daily and monthly record and
// no journal.
std::string GoodFile(const Edition& edition, const TempFolder& folder) {
    RX58Valve data;
    // The third identification element carries the edition's protocol version.
    data.Ident = {1, 0, edition.ProtocolVersion, 0};
    data.SetupParams.SerialNum = 4321;
    const device::ArchiveValue values[] = {{editions::afYear, 24},
                                           {editions::afMonth, 3},
                                           {editions::afDay, 5},
                                           {editions::afHour, 13},
                                           {editions::afQ1, 12.5}};
    data.HourArchive = {device::MakeArchiveRecord(edition, values)};
    data.DayArchive = {device::MakeFullArchiveRecord(edition, values)};
    // The monthly archive reuses the daily records, so each of the archive and totals sections
    // gets exactly one row.
    data.MonthArchive = data.DayArchive;
    RX58Calibration calibration{};
    calibration.R100 = 777;
    const std::filesystem::path file = folder / ("good" + std::string(edition.Name) + ".arch");
    // Passing the calibration pointer makes the file carry a calibration section, which the dump
    // test reads back as R100 = 777.
    persistence::WriteArchiveFile(file, edition, persistence::ArchiveContentOf(data, &calibration));
    return file.string();
}

TEST(FileCommands, DumpShowsAGoodFileAsJsonAndAsText) {
    TempFolder folder;
    for (const Edition* edition : {&EditionV3, &EditionV2}) {
        const std::string file = GoodFile(*edition, folder);
        const Outcome json = RunTool({"--edition", edition->Name, "dump", file, "--json"});
        ASSERT_EQ(json.Status, 0) << json.Err;
        const nlohmann::json parsed = nlohmann::json::parse(json.Out);
        EXPECT_EQ(parsed["setup"]["SerialNum"], 4321);
        EXPECT_EQ(parsed["calibration"]["R100"], 777);
        EXPECT_EQ(parsed["hourly"].size(), 1u);
        EXPECT_EQ(parsed["monthlyTotals"].size(), 1u);
        // A file written with no journal still yields a journal key, holding an empty array.
        EXPECT_EQ(parsed["journal"].size(), 0u);

        const Outcome text = RunTool({"--edition", edition->Name, "dump", file});
        ASSERT_EQ(text.Status, 0) << text.Err;
        EXPECT_NE(text.Out.find("  SerialNum = 4321\n"), std::string::npos);
        EXPECT_NE(text.Out.find("  R100 = 777\n"), std::string::npos);
        EXPECT_NE(text.Out.find("Журнал (записей: 0)\n"), std::string::npos);
    }
}

// One way to spoil a good file: Name labels the bad file and the failures, Apply edits the file
// bytes in place, and Message is the exact error text expected after the tool's prefix.
struct Damage {
    const char* Name;
    std::function<void(std::string&)> Apply;
    const char* Message;
};

// Each damaged file is refused with the reader's message, exit 1, nothing on
// the output stream; so is write-setup from it, before any device is asked.
TEST(FileCommands, ADamagedFileGivesTheReadersMessageAndExitsOne) {
    TempFolder folder;
    // The version-2 file's bytes become the "other edition" damage; these runs pass no --edition,
    // and that file is expected to be refused as a different protocol version.
    const std::string good = ReadWholeFile(GoodFile(EditionV3, folder));
    const std::string v2 = ReadWholeFile(GoodFile(EditionV2, folder));
    // The offset is counted back 252 bytes from the end of the good file, and the cut adds 100, so
    // that damage ends inside the monthly records.
    const std::size_t monthlyStart = good.size() - 252;
    const std::vector<Damage> damages = {
        {"empty", [](std::string& f) { f.clear(); }, "Ошибка при чтении заголовка"},
        {"short header", [](std::string& f) { f.resize(20); }, "Ошибка при чтении заголовка"},
        {"magic", [](std::string& f) { f[0] = 'X'; }, "Неправильный формат файла"},
        {"device", [](std::string& f) { f[27] = 'Y'; }, "Неизвестный тип прибора"},
        {"other edition", [&](std::string& f) { f = v2; },
         "Неизвестная версия прибора\nфайл версии протокола 2: rx58cli --edition 2 / "
         "rx58manager-v2"},
        {"cut in the setup", [](std::string& f) { f.resize(27 + 8 + 360 + 100); },
         "Ошибка при чтении настроечных параметров"},
        {"cut in the monthly records", [&](std::string& f) { f.resize(monthlyStart + 100); },
         "Ошибка при чтении архивных параметров"},
        {"hourly length", [](std::string& f) { f[11] = 1; }, "Неверная длина архивных параметров"},
    };
    for (const Damage& damage : damages) {
        // Each damage is applied to a fresh copy of the good bytes, so damages never stack.
        std::string content = good;
        damage.Apply(content);
        const std::string file = (folder / (std::string("bad-") + damage.Name + ".arch")).string();
        WriteWholeFile(file, content);
        // write-setup is given a port path that does not exist; it still fails with the reader's
        // message alone, which shows the file is read before any port is opened.
        for (const Words& words :
             {Words{"dump", file}, Words{"dump", "--json", file},
              Words{"write-setup", "--from", file, "--port", (folder / "no-tty").string(),
                    "--config", folder.Path().string()}}) {
            const Outcome outcome = RunTool(words);
            EXPECT_EQ(outcome.Status, 1) << damage.Name;
            EXPECT_EQ(outcome.Err, std::string("rx58cli: ") + damage.Message + "\n") << damage.Name;
            EXPECT_EQ(outcome.Out, "") << damage.Name;
        }
    }
    // A file that does not exist also exits with 1, and the error text names its path.
    const Outcome missing = RunTool({"dump", (folder / "missing.arch").string()});
    EXPECT_EQ(missing.Status, 1);
    EXPECT_NE(missing.Err.find("missing.arch"), std::string::npos) << missing.Err;
}

TEST(Progress, ABarRedrawnInPlaceOnATerminalPlainLinesOtherwise) {
    // The bar is 30 cells wide: 42% fills 12 of them (42 × 30 / 100 = 12.6, cut to 12), and the
    // percent is right-aligned in three characters.
    EXPECT_EQ(cli::ProgressBarLine(42, "Чтение журнала"),
              "[############..................]  42% Чтение журнала");
    // 140 is clamped to 100%, which fills the bar, and an empty label leaves nothing after the
    // percent.
    EXPECT_EQ(cli::ProgressBarLine(140, ""), "[##############################] 100%");

    std::ostringstream terminal;
    {
        // On a terminal, each Update returns to the line start with \r, redraws the bar and clears
        // the rest of the line with \x1b[K. The inner block ends the reporter before the check, so
        // its closing newline is present.
        cli::ProgressReporter bar(terminal, true);
        bar.Update(0, "Устанавливается соединение");
        bar.Update(50, "Чтение журнала");
    }
    EXPECT_EQ(terminal.str(), "\r" + cli::ProgressBarLine(0, "Устанавливается соединение") +
                                  "\x1b[K\r" + cli::ProgressBarLine(50, "Чтение журнала") +
                                  "\x1b[K\n");

    std::ostringstream log;
    {
        // Without a terminal no bar is drawn. A label is printed only when it differs from the
        // last one and is not empty, so the repeated label and the empty one add nothing.
        cli::ProgressReporter lines(log, false);
        lines.Update(10, "Чтение часового архива");
        lines.Update(20, "Чтение часового архива");
        lines.Update(30, "");
        lines.Update(90, "Чтение журнала");
    }
    EXPECT_EQ(log.str(), "Чтение часового архива\nЧтение журнала\n");
}

} // namespace
