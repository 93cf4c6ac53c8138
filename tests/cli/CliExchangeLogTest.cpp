/*
 * Checks the exchange log that the tool writes with `--log FILE`, running the tool against a
 * simulated device. `StartDevice` must run before `Command`, because `Command` asks the simulator
 * for its endpoint. `Command` builds the full argument list: the simulator as the port, the temp
 * folder as the settings folder, and the current log path. Each test reads the log back with
 * `FileText` and looks for expected lines with `Contains` or regular expressions. A test that
 * moves the log must change `log` before calling `Command`, since the path is read at call time.
 */
#include "RunTool.h"
#include "rx58sim/Simulator.h"
#include "support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

// `--log FILE` against the simulated device: the exchange of a command, its
// faults and the connection's states land in the file, one line each.
namespace {

using clitest::Outcome;
using clitest::RunTool;
using clitest::Words;

// Reads the whole file into a string by streaming its buffer. A file that cannot be opened yields
// an empty string.
std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class CliExchangeLog : public ::testing::Test {
protected:
    // Sets the simulated device's archive rings, applies the given faults and starts it. Calling
    // it again replaces the earlier simulator through the unique_ptr.
    void StartDevice(const sim::FaultConfig& faults = {}) {
        sim::SimulatorConfig config;
        config.Device.Archives.Rings = {{{4, 4}, {2, 2}, {2, 2}, {4, 4}}};
        simulator = std::make_unique<sim::Simulator>(config);
        simulator->SetFaults(faults);
        simulator->Start();
    }
    // Dereferences `simulator`, so `StartDevice` must have run first. The log path is taken as it
    // stands at this call.
    Words Command(const std::string& name) const {
        return {name,    "--port",    simulator->Endpoint(), "--config", folder.Path().string(),
                "--log", log.string()};
    }

    TempFolder folder;
    // Uses `folder`, which is declared first and so is built before this initializer runs.
    std::filesystem::path log = folder / "exchange.log";
    std::unique_ptr<sim::Simulator> simulator;
};

TEST_F(CliExchangeLog, EveryRequestAndReplyIsALineWithItsTimeMeaningAndRoundTrip) {
    StartDevice();
    const Outcome run = RunTool(Command("read-calibration"));
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::string text = FileText(log);

    EXPECT_TRUE(Contains(text, "•  Подключение: " + simulator->Endpoint() + "\n")) << text;
    EXPECT_TRUE(Contains(text, "•  Канал открыт\n")) << text;
    EXPECT_TRUE(Contains(text, "→  00 11 C1 BC  Идентификация прибора\n")) << text;
    // The calibration block.
    EXPECT_TRUE(Contains(text, "→  00 03 00 4D 00 0C D4 09  Чтение регистров 40078–40089 (12)\n"))
        << text;
    // The reply's bytes and round-trip time vary, so this line is matched by pattern. The byte
    // count 0x18 is 24, which is the twelve requested 16-bit registers at two bytes each. The time
    // may contain digit groups with a comma.
    EXPECT_TRUE(std::regex_search(
        text, std::regex("←  00 03 18 [0-9A-F ]+  Регистры 40078–40089 \\(12\\): 24 байт  ответ  "
                         "[0-9,]+ мс\n")))
        << text;
    EXPECT_TRUE(Contains(text, "•  Канал закрыт\n")) << text;
    // Every line, not only the ones checked above, must start with a time of day to the
    // millisecond, two spaces, one of four direction marks and two more spaces.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(
            std::regex_match(line, std::regex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\\.[0-9]{3}  "
                                              "(→|←|↻|•)  .+")))
            << line;

    // A second run adds to what the file holds.
    ASSERT_EQ(RunTool(Command("read-calibration")).Status, 0);
    // `rfind` at position 0 is a starts-with test: the file after the second run must begin with
    // the first run's text, so it was appended to, not truncated.
    EXPECT_EQ(FileText(log).rfind(text, 0), 0u);
    EXPECT_GT(FileText(log).size(), text.size());
}

// Each case starts a fresh simulator with its faults, runs `set-time` and expects exit status 1
// and the listed log fragments.
TEST_F(CliExchangeLog, FaultsAreToldWithTheirOutcome) {
    struct Case {
        const char* Name;
        sim::FaultConfig Faults;
        std::vector<std::string> Lines;
    };
    sim::FaultConfig damaged;
    // The case expects every reply to be damaged, so retries run out: the log must show the line
    // with attempts remaining and then the exhausted one.
    damaged.CorruptShare = 1;
    sim::FaultConfig refusing;
    // The expected reply `00 91 02` is function 0x11 with its high bit set, followed by code 02,
    // so the refusal comes on the first request, the identification.
    refusing.ExceptionCode = 2;
    const Case cases[] = {
        {"every reply damaged",
         damaged,
         {"ошибка CRC", "↻  Ошибка CRC в ответе от прибора, осталось попыток: 2  повтор\n",
          "↻  Ошибка CRC в ответе от прибора, попытки исчерпаны  отказ\n"}},
        {"every request refused",
         refusing,
         {"←  00 91 02 ", "Исключение 02: Недопустимый(неверный) номер регистра  исключение"}},
    };
    for (const Case& c : cases) {
        StartDevice(c.Faults);
        // Deleted so that lines from the previous case cannot satisfy this case's checks, since
        // the tool appends.
        std::filesystem::remove(log);
        const Outcome run = RunTool(Command("set-time"));
        EXPECT_EQ(run.Status, 1) << c.Name << ": " << run.Err;
        const std::string text = FileText(log);
        for (const std::string& line : c.Lines)
            EXPECT_TRUE(Contains(text, line)) << c.Name << ": " << line << "\n" << text;
        // Stops this case's simulator before the next case starts its own.
        simulator.reset();
    }
}

// The log path points into a folder that does not exist, so opening it fails. A frame count of
// zero at the simulator shows that nothing was sent before the tool stopped.
TEST_F(CliExchangeLog, ALogThatCannotBeOpenedStopsTheRunBeforeAnyLineIsOpened) {
    StartDevice();
    log = folder / "missing-folder" / "exchange.log";
    const Outcome run = RunTool(Command("read-calibration"));
    EXPECT_EQ(run.Status, 1);
    EXPECT_TRUE(
        Contains(run.Err, "rx58cli: не удалось открыть журнал обмена «" + log.string() + "»: "))
        << run.Err;
    EXPECT_EQ(simulator->Stats().Frames, 0);
}

} // namespace
