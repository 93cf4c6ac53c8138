/*
 * Runs the real rx58cli route command against rx58sim simulators on pseudo-terminals, one of them
 * behind a simulated modem. The RouteRun fixture starts one simulator per Device, puts the modem
 * line into the settings store that the tool reads through --config, and writes the route file.
 * Words builds the command line, and Summary reads route-summary.json from the output folder.
 * ExpectFileIsDevice decodes a saved archive and compares it with the simulator's snapshot, ring
 * by ring, while the simulators' frame counters show which devices were never contacted. Start
 * must run first, since it writes the route file the other helpers rely on.
 */
#include "RunTool.h"
#include "channels/modem/ModemLineList.h"
#include "device/ArchiveRecord.h"
#include "device/JournalRecord.h"
#include "device/Rx58datatypes.h"
#include "persistence/ArchiveFileReader.h"
#include "persistence/ProgramKeys.h"
#include "persistence/SettingsStore.h"
#include "persistence/StoredValues.h"
#include "rx58sim/Simulator.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// A route of several simulated calculators at once, each on its own
// pseudo-terminal at its own address: one behind the simulated modem whose
// line is busy for the first call, one that never answers. What is saved
// must be what each device holds, the summary must tell the truth, and a
// failing site must never stop the others, Ctrl-C included.
namespace {

using namespace std::chrono_literals;
using clitest::Outcome;
using clitest::RunTool;
using Json = nlohmann::json;
namespace fs = std::filesystem;

// The same guard time goes to the simulated modem and to the stored modem line, so both sides
// agree.
constexpr int GuardTimeMs = 150;
// Name of the modem line in the settings store. The route's defaults point at it.
constexpr const char* ModemLine = "Модем стенда";

// One simulated calculator and its route site. Modem puts it behind the modem instead of its own
// port, and Silent makes it never answer.
struct Device {
    std::string Site;
    std::uint8_t Address;
    std::uint16_t Serial;
    sim::FillPlan Archives;
    bool Modem = false;
    bool Silent = false;
};

// Plan for the four rings, in the order hourly, daily, monthly, journal that Rings[0..3] follow
// below. The requested counts go second in each pair.
sim::FillPlan Small(int hours, int days, int months, int events) {
    sim::FillPlan plan;
    plan.Rings = {{{48, hours}, {24, days}, {12, months}, {64, events}}};
    return plan;
}

class RouteRun : public ::testing::Test {
protected:
    void Start(const std::vector<Device>& devices) {
        for (const Device& d : devices) {
            sim::SimulatorConfig config;
            config.Device.SerialNumber = d.Serial;
            config.Device.Archives = d.Archives;
            // The clock is frozen at a fixed time, so the device's time, and the stamp taken from
            // it, doesn't move during a test.
            config.Device.StartClock = sim::CivilTime{2024, 3, 5, 14, 7, 9};
            config.Device.FrozenClock = true;
            config.Link.Address = d.Address;
            config.Link.Faults.Silent = d.Silent;
            if (d.Modem) {
                // All modem devices share one link path, and the settings store below names that
                // same path as the modem line.
                config.Link.LinkPath = (folder / "modem-line").string();
                config.Link.Modem = true;
                config.Link.ModemSettings.AnswerDelayMs = 100;
                config.Link.ModemSettings.GuardTimeMs = GuardTimeMs;
                // The first call gets a busy line, which makes the route try this site again
                // later.
                config.Link.ModemSettings.BusyCalls = 1;
            }
            auto simulator = std::make_unique<sim::Simulator>(config);
            simulator->Start();
            // sims keeps the Device order, so sims[i] is the simulator for site i.
            sims.push_back(std::move(simulator));
        }
        // The modem line, as the telephony service finds it in the store.
        const persistence::SettingsStore store(folder / persistence::StoreFileName);
        ASSERT_TRUE(store.Update([&](persistence::RegistryDocument& document) {
            // The key joins the modems key and the line name with a backslash, as in registry
            // paths.
            const std::string key = std::string(persistence::ModemsKey) + "\\" + ModemLine;
            document.Set(key, persistence::ModemDeviceValue,
                         persistence::TextValue((folder / "modem-line").string()));
            document.Set(key, persistence::ModemGuardTimeValue,
                         persistence::RegistryValue::MakeDword(GuardTimeMs));
        }));

        Json sites = Json::array();
        for (std::size_t i = 0; i < devices.size(); ++i) {
            Json site = {{"name", devices[i].Site}, {"address", devices[i].Address}};
            // A modem site gets only a phone and takes its modem from the defaults. Any other site
            // gets its simulator's endpoint as port.
            if (devices[i].Modem)
                site["phone"] = "8 (495) 123-45-67";
            else
                site["port"] = sims[i]->Endpoint();
            sites.push_back(site);
        }
        const Json route = {{"defaults", {{"modem", ModemLine}}}, {"sites", sites}};
        WriteWholeFile(routeFile, route.dump(2));
    }

    std::vector<std::string> Words(const std::vector<std::string>& more) const {
        // --config points the tool at the temp folder, where Start put the settings store.
        std::vector<std::string> words = {"route",    routeFile.string(),    "-o", output.string(),
                                          "--config", folder.Path().string()};
        words.insert(words.end(), more.begin(), more.end());
        return words;
    }

    // Read anew on each call, so after a second run it shows that run's summary.
    Json Summary() const { return Json::parse(ReadWholeFile(output / "route-summary.json")); }

    // The saved file holds what the device holds: identification, the two
    // records, every valid record of every ring, newest first.
    void ExpectFileIsDevice(const fs::path& file, sim::Simulator& simulator) {
        SCOPED_TRACE(file.string());
        const Edition& ed = simulator.DeviceEdition();
        RX58Valve data;
        // The edition comes from the simulator, so the file is read the way that device lays it
        // out.
        ASSERT_NO_THROW(persistence::ReadArchiveFile(file, ed, data));
        const sim::DeviceSnapshot device = simulator.Snapshot();
        EXPECT_EQ(data.Ident, device.Identification);
        std::vector<std::uint8_t> current(static_cast<std::size_t>(ed.Current.BufferBytes));
        // The raw image is copied into a buffer of the edition's size and swapped before decoding,
        // so it compares with the decoded values stored in the file.
        std::copy(device.CurrentImage.begin(), device.CurrentImage.end(), current.begin());
        SwapCurrentImage(ed, current.data());
        RX58CurrentParams expectedCurrent{};
        DecodeCurrentParams(ed, current.data(), expectedCurrent);
        EXPECT_EQ(data.CurrentParams, expectedCurrent);
        EXPECT_EQ(data.SetupParams.SerialNum, device.Setup.SerialNum);
        EXPECT_EQ(data.SetupParams.NetAddress, device.Setup.NetAddress);

        // A 16-byte record is checked as a journal entry and any other as an archive record. full
        // is true for the daily and monthly rings and false for the hourly one.
        const auto valid = [&](const sim::RingSnapshot& ring, bool full) {
            std::vector<std::vector<std::uint8_t>> records;
            for (const auto& r : ring.NewestFirst())
                if (ring.RecordSize == 16 ? IsJournalRecordValid(r.data(), r.size())
                                          : IsArchiveRecordValid(ed, r.data(), r.size(), full))
                    records.push_back(r);
            return records;
        };
        // Turns the records read from the file into plain byte vectors, so they compare with the
        // snapshot's.
        const auto bytes = [](const auto& list) {
            std::vector<std::vector<std::uint8_t>> records;
            for (const auto& r : list)
                records.emplace_back(r.data(), r.data() + r.size());
            return records;
        };
        // Rings 0 to 3 hold hourly, daily, monthly and journal records, in that order.
        EXPECT_EQ(bytes(data.HourArchive), valid(device.Rings[0], false));
        EXPECT_EQ(bytes(data.DayArchive), valid(device.Rings[1], true));
        EXPECT_EQ(bytes(data.MonthArchive), valid(device.Rings[2], true));
        EXPECT_EQ(bytes(data.Journal), valid(device.Rings[3], false));
    }

    // Each test gets its own folder, holding the route file, the settings store, the modem line
    // and the output.
    TempFolder folder;
    fs::path routeFile = folder / "обход.route";
    fs::path output = folder / "out";
    std::vector<std::unique_ptr<sim::Simulator>> sims;
};

TEST_F(RouteRun, EverySiteIsReadAroundTheOnesThatFailAndTheSummaryTellsWhich) {
    // Device fields in order: site, address, serial, fill, then the modem and silent flags.
    Start({{"Котельная", 1, 101, Small(12, 5, 3, 20)},
           {"Модемная", 5, 303, Small(6, 4, 2, 10), true},
           {"ЦТП 4", 7, 202, Small(20, 8, 4, 30)},
           {"Тихий", 9, 404, Small(2, 2, 2, 2), false, true}});

    // With one retry, Модемная's busy first call and Тихий both get a second attempt.
    const Outcome run = RunTool(Words({"--retries", "1"}));
    // Exit status 1, since Тихий fails on both attempts.
    EXPECT_EQ(run.Status, 1) << run.Err;
    const Json summary = Summary();
    ASSERT_EQ(summary["sites"].size(), 4u) << summary.dump(2);
    const std::vector<std::string> names = {"Котельная", "Модемная", "ЦТП 4", "Тихий"};
    // The summary keeps the route's order, not the order of visits: Модемная is second although
    // its read came after its retry.
    for (std::size_t i = 0; i < 3; ++i) {
        const Json& site = summary["sites"][i];
        SCOPED_TRACE(site.dump());
        EXPECT_EQ(site["name"], names[i]);
        EXPECT_EQ(site["ok"], true);
        EXPECT_TRUE(site["error"].is_null());
        const fs::path file = site["file"].get<std::string>();
        EXPECT_EQ(file.parent_path(), output / names[i]);
        // The name must start with 0000_YTK36_, then the serial and an underscore. rfind(..., 0)
        // == 0 is a prefix test.
        EXPECT_EQ(file.filename().string().rfind(
                      "0000_YTK36_" + std::to_string(sims[i]->Snapshot().Setup.SerialNum) + "_", 0),
                  0u);
        ExpectFileIsDevice(file, *sims[i]);
        RX58Valve data;
        // Read again only to count the records for the summary check.
        persistence::ReadArchiveFile(file, EditionV3, data);
        EXPECT_EQ(site["records"], Json({{"hourly", data.HourArchive.size()},
                                         {"daily", data.DayArchive.size()},
                                         {"monthly", data.MonthArchive.size()},
                                         {"journal", data.Journal.size()}}));
        EXPECT_GT(site["seconds"].get<double>(), 0);
    }
    const Json& silent = summary["sites"][3];
    EXPECT_EQ(silent["name"], "Тихий");
    EXPECT_EQ(silent["ok"], false);
    EXPECT_TRUE(silent["file"].is_null());
    EXPECT_EQ(silent["error"],
              "Нет ответа от прибора — " + sims[3]->Endpoint() + ": Прибор не отвечает")
        << "the failure with its line, as a single read tells it";
    // A failed site leaves no folder behind.
    EXPECT_FALSE(fs::exists(output / "Тихий"));

    // The busy line was tried again later, after the sites behind it.
    const std::size_t busy = run.Err.find("Участок «Модемная»: Соединение");
    const std::size_t again = run.Err.find("участок «Модемная», попытка 2");
    ASSERT_NE(busy, std::string::npos) << run.Err;
    ASSERT_NE(again, std::string::npos) << run.Err;
    // find gives the first mention, so ЦТП 4's visit begins before Модемная's second attempt.
    EXPECT_LT(run.Err.find("участок «ЦТП 4»"), again) << run.Err;
    EXPECT_NE(run.Err.find("участок «Тихий», попытка 2"), std::string::npos) << "retried too";
    EXPECT_NE(run.Out.find("Считано участков: 3 из 4"), std::string::npos) << run.Out;
    // The spaces after Тихий are the column alignment of the printed table.
    EXPECT_NE(run.Out.find("Тихий      Нет ответа от прибора"), std::string::npos) << run.Out;

    // A second run with --missing goes only to the site without today's file.
    std::vector<long> frames;
    // Frame counts before the second run, to show which devices it contacted.
    for (const auto& s : sims)
        frames.push_back(s->Stats().Frames);
    // No retries this time, so Тихий is tried once. It fails again, hence exit status 1.
    const Outcome missing = RunTool(Words({"--missing", "--retries", "0"}));
    EXPECT_EQ(missing.Status, 1) << missing.Err;
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(sims[i]->Stats().Frames, frames[i]) << names[i] << " was not asked again";
    EXPECT_GT(sims[3]->Stats().Frames, frames[3]);
    const Json second = Summary();
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(second["sites"][i]["ok"], true);
        // Sites that --missing skips keep their earlier file and counts in the new summary.
        EXPECT_EQ(second["sites"][i]["file"], summary["sites"][i]["file"]);
        EXPECT_EQ(second["sites"][i]["records"], summary["sites"][i]["records"]);
    }
    EXPECT_EQ(second["sites"][3]["ok"], false);
}

TEST_F(RouteRun, OnlyTheNamedSitesAreReadAndAnUnknownNameIsRefused) {
    Start({{"А", 1, 11, Small(2, 2, 1, 3)},
           {"Б", 2, 22, Small(3, 2, 1, 3)},
           {"В", 3, 33, Small(4, 2, 1, 3)}});
    // The sites are named out of route order, yet the summary lists А before В.
    const Outcome only = RunTool(Words({"--only", "В", "А"}));
    ASSERT_EQ(only.Status, 0) << only.Err;
    const Json summary = Summary();
    ASSERT_EQ(summary["sites"].size(), 2u);
    EXPECT_EQ(summary["sites"][0]["name"], "А");
    EXPECT_EQ(summary["sites"][1]["name"], "В");
    // Б's simulator received no frames at all.
    EXPECT_EQ(sims[1]->Stats().Frames, 0);
    EXPECT_FALSE(fs::exists(output / "Б"));
    // sims[2] is В's device.
    ExpectFileIsDevice(summary["sites"][1]["file"].get<std::string>(), *sims[2]);

    const Outcome unknown = RunTool(Words({"--only", "Г"}));
    // A name missing from the route gives exit status 2, with the program's own prefix on the
    // message.
    EXPECT_EQ(unknown.Status, 2);
    EXPECT_NE(unknown.Err.find("rx58cli: в маршруте нет участка «Г»"), std::string::npos)
        << unknown.Err;
}

TEST_F(RouteRun, ARouteWithAMistakeOpensNothing) {
    Start({{"А", 1, 11, Small(2, 2, 1, 3)}});
    // Replaces Start's route with one whose second site has a modem but no phone. The first site
    // is valid and points at the live simulator.
    WriteWholeFile(routeFile, R"({"sites": [{"name": "А", "port": ")" + sims[0]->Endpoint() +
                                  R"("}, {"name": "Б", "modem": "М"}]})");
    const Outcome run = RunTool(Words({}));
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("участок «Б»: нет номера телефона (\"phone\") для модема"),
              std::string::npos)
        << run.Err;
    // The whole route is checked before any site is opened, so even the valid site got no frames
    // and no summary was written.
    EXPECT_EQ(sims[0]->Stats().Frames, 0);
    EXPECT_FALSE(fs::exists(output / "route-summary.json"));
}

TEST_F(RouteRun, CtrlCMidRouteKeepsTheFinishedFilesAndWritesATrueSummary) {
    // The second site holds hourly records for a read of half a minute.
    sim::FillPlan big;
    // 600 hourly records make the hourly read long enough to interrupt, while the other rings stay
    // small.
    big.Rings = {{{600, 600}, {20, 5}, {12, 3}, {64, 10}}};
    Start({{"Первый", 1, 11, Small(4, 3, 2, 5)},
           {"Второй", 2, 22, big},
           {"Третий", 3, 33, Small(4, 3, 2, 5)}});

    // Run as a child process so that a real SIGINT can be sent to it.
    support::ChildProcess route(RX58CLI_PATH, Words({}));
    ASSERT_GT(route.Pid, 0);
    // Waits up to 60 s for the hourly read to start on «Второй», so the signal lands in the middle
    // of a site.
    ASSERT_TRUE(route.WaitForError("Чтение часового архива", 60s, "участок «Второй»"))
        << route.ErrText;
    ASSERT_EQ(::kill(route.Pid, SIGINT), 0);
    // 130 is 128 plus SIGINT's number 2, the usual status for a process ended by Ctrl-C.
    EXPECT_EQ(route.Wait(30s), 130) << route.ErrText;

    const Json summary = Summary();
    ASSERT_EQ(summary["sites"].size(), 3u) << summary.dump(2);
    const Json& first = summary["sites"][0];
    EXPECT_EQ(first["ok"], true);
    ExpectFileIsDevice(first["file"].get<std::string>(), *sims[0]);
    const Json& second = summary["sites"][1];
    EXPECT_EQ(second["ok"], false);
    EXPECT_EQ(second["error"], "чтение прервано");
    EXPECT_TRUE(second["file"].is_null());
    EXPECT_FALSE(fs::exists(output / "Второй"));
    // What it had read when stopped: the daily archive comes before the hourly.
    EXPECT_EQ(second["records"]["daily"], 5);
    // Fewer than the 600 held, since the read was cut short during the hourly archive.
    EXPECT_LT(second["records"]["hourly"].get<int>(), 600);
    EXPECT_GT(second["seconds"].get<double>(), 0);
    const Json& third = summary["sites"][2];
    EXPECT_EQ(third["ok"], false);
    EXPECT_EQ(third["error"], "не считывался: маршрут прерван");
    // A site that never started reports zero seconds.
    EXPECT_EQ(third["seconds"], 0.0);
    EXPECT_EQ(sims[2]->Stats().Frames, 0) << "nothing was sent to the third device";
    EXPECT_NE(route.OutText.find("Считано участков: 1 из 3"), std::string::npos) << route.OutText;
}

} // namespace
