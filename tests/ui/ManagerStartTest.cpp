// How the desktop program starts: its command line and the demonstration
// (the simulator in-process, a settings store of the run's own).
#include "WindowFixture.h"
#include "app/DemoDevice.h"
#include "app/ManagerCommandLine.h"

#include <gtest/gtest.h>

using namespace window_testing;

namespace {

// Each row gives the arguments and the flags expected back. Error rows need only a non-empty
// message, and the last two show that the parser still keeps what it found (the first file, the
// demo flag) while reporting the error.
TEST(ManagerCommandLineTest, Table) {
    struct Case {
        std::vector<std::string> Args;
        bool Help, Version, Demo;
        std::string File;
        bool Error;
    };
    const Case cases[] = {
        {{}, false, false, false, "", false},
        {{"--help"}, true, false, false, "", false},
        {{"-h"}, true, false, false, "", false},
        {{"--version"}, false, true, false, "", false},
        {{"--demo"}, false, false, true, "", false},
        {{"site.arch"}, false, false, false, "site.arch", false},
        {{"--", "-odd name.arch"}, false, false, false, "-odd name.arch", false},
        {{"a.arch", "b.arch"}, false, false, false, "a.arch", true},
        {{"--bogus"}, false, false, false, "", true},
        {{"--demo", "a.arch"}, false, false, true, "a.arch", true},
    };
    for (const Case& c : cases) {
        const app::ManagerCommandLine line = app::ParseManagerCommandLine(c.Args);
        // The first argument labels each failure so the failing row can be found; a row with no
        // arguments prints "(none)".
        const std::string what = c.Args.empty() ? "(none)" : c.Args.front();
        EXPECT_EQ(line.Help, c.Help) << what;
        EXPECT_EQ(line.Version, c.Version) << what;
        EXPECT_EQ(line.Demo, c.Demo) << what;
        EXPECT_EQ(line.File, c.File) << what;
        EXPECT_EQ(!line.Error.empty(), c.Error) << what;
    }
    // The usage text is built from the program name passed in and must show the demo call under
    // that name.
    EXPECT_NE(app::ManagerUsage("rx58manager-v2").find("rx58manager-v2 --demo"), std::string::npos);
}

class DemoTest : public WindowFixture {};

TEST_P(DemoTest, TheDemonstrationReadsItsSimulatorWithItsOwnStore) {
    std::string demoFolder;
    {
        // The demo lives in this block so its destructor runs before the final check; its folder
        // is copied out first because the demo is gone by then.
        app::DemoDevice demo(edition());
        demoFolder = demo.Store().File().parent_path().string();
        // The store of the run, not the user's, is what the program now finds.
        EXPECT_EQ(persistence::SettingsStore::ForCurrentUser().File(), demo.Store().File());
        // The fixture's own store holds no keys, so the demonstration wrote nothing into it.
        EXPECT_EQ(store->Read().Keys().size(), 0u);
        window =
            std::make_unique<TMainForm>(edition(), TMainForm::Options{demo.Store(), demo.Note()});
        window->show();
        EXPECT_NE(window->GetCalibrationFrame(), nullptr);
        ASSERT_TRUE(ReadAll());
        // On failure the status text is printed to show why the task did not end in tsDone.
        EXPECT_EQ(window->GetCurrentTask()->GetState(), tsDone) << statusText().toStdString();
        // A non-empty hour archive shows that data really came from the simulator.
        EXPECT_FALSE(window->GetViewData().HourArchive.empty());
        window->close();
        ASSERT_TRUE(WaitFor([&] { return window->IsClosed(); }));
        // The window is closed and released inside the block, so it is gone before the demo's
        // destructor runs.
        window.reset();
    }
    // Nothing of the demonstration is left behind.
    EXPECT_FALSE(std::filesystem::exists(demoFolder));
}

// Runs for both editions, naming each instance with EditionName.
INSTANTIATE_TEST_SUITE_P(BothEditions, DemoTest, ::testing::Values(&EditionV3, &EditionV2),
                         EditionName);

} // namespace
