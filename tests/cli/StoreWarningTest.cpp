/*
 * Checks that a settings store the tool cannot parse is renamed aside with its bytes intact and
 * reported once on stderr, and that a second run then says nothing about the store.
 */
#include "RunTool.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

// A settings store the tool cannot read is kept aside, not wiped, and the
// user is told so once.
namespace {

using clitest::Outcome;
using clitest::RunTool;

// Counts non-overlapping occurrences by resuming each search just past the last match; for
// example, "aaaa" holds "aa" twice.
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size())
        ++n;
    return n;
}

TEST(StoreWarning, AnUnreadableStoreIsKeptAsideAndToldOnceOnStderr) {
    TempFolder folder;
    const std::string junk = "порт = /dev/ttyUSB0, телефон 8 800 000 00 00\n";
    WriteWholeFile(folder / "RX58Manager.reg", junk);
    const Outcome run =
        RunTool({"read", "--config", folder.Path().string(), "--port",
                 (folder / "no-such-port").string(), "-o", (folder / "out.arch").string()});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(Count(run.Err, "внимание: Файл настроек"), 1u) << run.Err;
    std::size_t kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        if (entry.path().filename().string().starts_with("RX58Manager.reg.damaged-")) {
            ++kept;
            EXPECT_EQ(ReadWholeFile(entry.path()), junk);
            // The warning names the path of the kept copy.
            EXPECT_NE(run.Err.find(entry.path().string()), std::string::npos) << run.Err;
        }
    EXPECT_EQ(kept, 1u);

    const Outcome again =
        RunTool({"read", "--config", folder.Path().string(), "--port",
                 (folder / "no-such-port").string(), "-o", (folder / "out.arch").string()});
    // On the second run the unreadable store has been moved aside, so no settings-file message
    // appears at all.
    EXPECT_EQ(Count(again.Err, "Файл настроек"), 0u) << again.Err;
}

} // namespace
