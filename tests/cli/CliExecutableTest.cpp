/*
 * Runs the built rx58cli executable as a child process, covering behaviour that only a real
 * process shows. It checks that the demo writes an archive file that `dump` reads back as JSON,
 * and that SIGINT stops a long read. It also checks writes to a full device and to a closed pipe.
 * Each test starts children with `Child` and waits with a timeout; `Wait` returns the exit status,
 * and `OutText` and `ErrText` hold what the child wrote. Tests that need a device start an
 * in-process simulator and pass its endpoint with `--port`.
 */
#include "rx58sim/Simulator.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// The built rx58cli as a user runs it: the demo end to end, and Ctrl-C in
// the middle of a read.
namespace {

using namespace std::chrono_literals;

// The built rx58cli with its streams on pipes.
class Child : public support::ChildProcess {
public:
    // `RX58CLI_PATH` is a build-time macro naming the executable. When `stdoutFile` is given it is
    // passed on to `ChildProcess`; these tests use it to point output at /dev/full.
    explicit Child(const std::vector<std::string>& args, const char* stdoutFile = nullptr)
        : ChildProcess(RX58CLI_PATH, args, stdoutFile) {}
};

TEST(CliExecutable, TheDemoSavesAnArchiveFileThatDumps) {
    // Runs once per edition, each pass with its own temp folder so that the check for exactly one
    // file holds.
    for (const char* edition : {"3", "2"}) {
        TempFolder folder;
        Child demo({"--edition", edition, "demo", "-o", folder.Path().string()});
        ASSERT_EQ(demo.Wait(180s), 0) << demo.ErrText;
        EXPECT_NE(demo.OutText.find("Часовой архив (записей: "), std::string::npos) << demo.OutText;

        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            files.push_back(entry.path());
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].extension(), ".arch");
        // `rfind` at position 0 is a starts-with test on the file name.
        EXPECT_EQ(files[0].filename().string().rfind("0000_YTK36_1234_", 0), 0u) << files[0];
        EXPECT_NE(demo.OutText.find("Файл архива: " + files[0].string()), std::string::npos);

        Child dump({"--edition", edition, "dump", "--json", files[0].string()});
        ASSERT_EQ(dump.Wait(60s), 0) << dump.ErrText;
        const nlohmann::json json = nlohmann::json::parse(dump.OutText);
        // The JSON edition is a number, so the string edition is converted with `stoi` before
        // comparing.
        EXPECT_EQ(json["edition"], std::stoi(edition));
        EXPECT_FALSE(json["hourly"].empty());
        EXPECT_FALSE(json["daily"].empty());
        EXPECT_FALSE(json["monthly"].empty());
        EXPECT_FALSE(json["journal"].empty());
    }
}

TEST(CliExecutable, CtrlCDuringAReadStopsItCleanlyAndExits130) {
    // Hourly records enough for a read of half a minute.
    sim::SimulatorConfig config;
    config.Device.Archives.Rings = {{{600, 600}, {20, 5}, {12, 3}, {64, 40}}};
    sim::Simulator simulator(config);
    simulator.Start();
    TempFolder folder;
    const std::filesystem::path file = folder / "cut.arch";

    Child read({"read", "--port", simulator.Endpoint(), "--config", folder.Path().string(), "-o",
                file.string()});
    // Waits until the tool reports that it is reading the hourly archive, so the signal lands in
    // the middle of the read rather than during the connection.
    ASSERT_TRUE(read.WaitForError("Чтение часового архива", 60s)) << read.ErrText;
    // Frame count taken just before the signal; the difference afterwards bounds how many frames
    // followed the interrupt.
    const sim::LinkStats before = simulator.Stats();
    ASSERT_EQ(::kill(read.Pid, SIGINT), 0);
    // 130 follows the 128-plus-signal convention for SIGINT (2). The message on stderr shows that
    // the tool caught the signal and ended the run itself.
    EXPECT_EQ(read.Wait(30s), 130) << read.ErrText;
    EXPECT_NE(read.ErrText.find("rx58cli: прервано\n"), std::string::npos) << read.ErrText;
    // An interrupted read must leave no partial archive file behind.
    EXPECT_FALSE(std::filesystem::exists(file));

    // The line is free again: no more requests come, and a new run reaches
    // the device.
    const long frames = simulator.Stats().Frames;
    // At most five frames may reach the simulator after the signal.
    EXPECT_LE(frames - before.Frames, 5);
    Child again(
        {"read-calibration", "--port", simulator.Endpoint(), "--config", folder.Path().string()});
    // A new run succeeding against the same simulator shows that the interrupted run released the
    // connection.
    EXPECT_EQ(again.Wait(60s), 0) << again.ErrText;
    EXPECT_NE(again.OutText.find("R100 = "), std::string::npos);
}

// Output that cannot be written is a failure with its reason; a reader
// that has gone (a pipe into `head`) ends the command quietly.
TEST(CliExecutable, OutputThatCannotBeWrittenFailsAndAClosedPipeEndsQuietly) {
    sim::Simulator simulator{sim::SimulatorConfig{}};
    simulator.Start();
    TempFolder folder;
    const std::filesystem::path file = folder / "device.arch";
    // With every archive left out, the read is short and still yields a file for the dump checks.
    Child read({"read", "--port", simulator.Endpoint(), "--config", folder.Path().string(), "-o",
                file.string(), "--no-hourly", "--no-daily", "--no-monthly", "--no-journal"});
    ASSERT_EQ(read.Wait(60s), 0) << read.ErrText;

    // Each command's standard output goes to /dev/full, where writes fail for lack of space. The
    // tool must exit 1 and name that reason.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"dump", file.string()},
          std::vector<std::string>{"dump", "--json", file.string()},
          std::vector<std::string>{"monitor", "--count", "1", "--port", simulator.Endpoint(),
                                   "--config", folder.Path().string()}}) {
        Child full(words, "/dev/full");
        EXPECT_EQ(full.Wait(60s), 1) << words[0] << ": " << full.ErrText;
        EXPECT_NE(full.ErrText.find("нет места на диске"), std::string::npos) << full.ErrText;
    }

    Child monitor({"monitor", "--count", "5", "--interval", "1", "--port", simulator.Endpoint(),
                   "--config", folder.Path().string()});
    // Closing the read end before the monitor prints makes its next write raise SIGPIPE. The
    // expected status is 128 plus SIGPIPE's number, and stderr must hold no message with the
    // tool's prefix.
    monitor.CloseOutput();
    EXPECT_EQ(monitor.Wait(60s), 128 + SIGPIPE) << monitor.ErrText;
    EXPECT_EQ(monitor.ErrText.find("rx58cli: "), std::string::npos)
        << "a reader that left is no error to report: " << monitor.ErrText;
}

} // namespace
