/*
 * Runs write-setup, for both editions, on archive files whose setup section is set field by field.
 * Values outside their allowed ranges must be listed on stderr and refused with exit 1 before any
 * connection, while --force skips the check. The port path lies in a fresh temporary folder and
 * does not exist, so any run that gets past the check fails at connecting; the tests use that
 * connection error as the sign that the check let the run through.
 */
#include "RunTool.h"
#include "persistence/ArchiveFileWriter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

// write-setup clones a configuration from a file into a device: values no
// setup view could produce are refused, before connecting, with the list of
// what is wrong, unless --force says to write them as they are.
namespace {

using clitest::Outcome;
using clitest::RunTool;
using clitest::Words;

// A zeroed setup passes the check once MounthDayCreate is 1, since its range is 1..31.
// RtcCorrection sits at -30, the low edge of -30..30, so boundary values are accepted.
RX58SetupParams SoundSetup() {
    RX58SetupParams s{};
    s.MounthDayCreate = 1;
    s.RtcCorrection = -30;
    return s;
}

std::string FileWith(const Edition& edition, const RX58SetupParams& setup, const TempFolder& folder,
                     const std::string& name) {
    RX58Valve data;
    data.Ident = {1, 0, edition.ProtocolVersion, 0};
    data.SetupParams = setup;
    const std::filesystem::path file = folder / (name + edition.Name + ".arch");
    persistence::WriteArchiveFile(file, edition, persistence::ArchiveContentOf(data));
    return file.string();
}

Words WriteSetup(const Edition& edition, const std::string& file, const TempFolder& folder) {
    return {"--edition",
            edition.Name,
            "write-setup",
            "--from",
            file,
            "--port",
            (folder / "no-such-port").string(),
            "--config",
            folder.Path().string()};
}

// Each refused field is listed as "  Field = value (допустимо lo..hi)". For example, RtcCorrection
// = 31 is one past the upper edge of -30..30.
TEST(WriteSetupCheck, CodesOutsideTheirListsAndSpinsOutsideTheirRangesAreRefused) {
    TempFolder folder;
    for (const Edition* edition : {&EditionV3, &EditionV2}) {
        RX58SetupParams bad = SoundSetup();
        bad.MounthDayCreate = 255;
        bad.MeasurePeriod = 255;
        bad.ThermoSheme2 = 65535;
        bad.thermoSensorType3 = 4;
        bad.RtcCorrection = 31;
        bad.ChanelReaction_DISBALANSE_2 = 7;
        const std::string file = FileWith(*edition, bad, folder, "bad");
        const Outcome refused = RunTool(WriteSetup(*edition, file, folder));
        EXPECT_EQ(refused.Status, 1) << refused.Err;
        for (const char* line : {"  MounthDayCreate = 255 (допустимо 1..31)\n",
                                 "  MeasurePeriod = 255 (допустимо 0..1)\n",
                                 "  ThermoSheme2 = 65535 (допустимо 0..7)\n",
                                 "  thermoSensorType3 = 4 (допустимо 0..3)\n",
                                 "  RtcCorrection = 31 (допустимо -30..30)\n",
                                 "  ChanelReaction_DISBALANSE_2 = 7 (допустимо 0..6)\n"})
            EXPECT_NE(refused.Err.find(line), std::string::npos) << line << refused.Err;
        // The refusal text points the user to --force.
        EXPECT_NE(refused.Err.find("--force"), std::string::npos) << refused.Err;
        EXPECT_EQ(refused.Err.find("Соединение"), std::string::npos)
            << "refused before connecting: " << refused.Err;

        Words forced = WriteSetup(*edition, file, folder);
        forced.push_back("--force");
        const Outcome tried = RunTool(forced);
        // With --force the same file reaches the connection attempt, which then fails on the
        // missing port.
        EXPECT_NE(tried.Err.find("Соединение не установлено"), std::string::npos)
            << "--force goes on to the device: " << tried.Err;

        const Outcome sound = RunTool(
            WriteSetup(*edition, FileWith(*edition, SoundSetup(), folder, "sound"), folder));
        EXPECT_NE(sound.Err.find("Соединение не установлено"), std::string::npos) << sound.Err;
        // A sound setup reaches the connection attempt with no range complaints.
        EXPECT_EQ(sound.Err.find("допустимо"), std::string::npos) << sound.Err;
    }
}

TEST(WriteSetupCheck, Scheme1OfferedCodesDifferByEdition) {
    TempFolder folder;
    RX58SetupParams setup = SoundSetup();
    setup.ThermoSheme1 = 10; // a code of the version-3 list only
    // Version 3 accepts scheme-1 code 10, while version 2 refuses it because its range is 0..8.
    EXPECT_EQ(RunTool(WriteSetup(EditionV3, FileWith(EditionV3, setup, folder, "s"), folder))
                  .Err.find("ThermoSheme1"),
              std::string::npos);
    EXPECT_NE(RunTool(WriteSetup(EditionV2, FileWith(EditionV2, setup, folder, "s"), folder))
                  .Err.find("  ThermoSheme1 = 10 (допустимо 0..8)\n"),
              std::string::npos);
}

} // namespace
