/*
 * Checks TodaysSiteFile, which picks a site's archive from the site's folder under the output for
 * a given day and fills an RX58Valve from it. It also checks CheckOutputFolder, which prepares the
 * output folder for a route and returns either an empty string or the reason it cannot. Files are
 * written with the real archive writer, so only their names and damage differ.
 */
#include "route/SiteArchive.h"

#include "persistence/ArchiveFileWriter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

// Which file counts as a site's complete reading of today: the newest one
// stamped today that reads whole; yesterday's, damaged ones and names of
// other shapes do not.
namespace {

namespace fs = std::filesystem;

TEST(SiteArchive, TodaysFileIsTheNewestOfTodayThatReadsWhole) {
    TempFolder folder;
    route::RouteSite site;
    site.Name = "Котельная";
    const fs::path dir = folder / "Котельная";
    fs::create_directories(dir);

    RX58Valve data;
    // Only the version byte and three journal records are set. That is enough for a file that
    // reads back whole and can be recognised by its journal size.
    data.Ident[IdentVersionIndex] = static_cast<std::uint8_t>(EditionV3.ProtocolVersion);
    data.Journal.resize(3, JournalStruct(16));
    const auto good = [&](const std::string& name) {
        persistence::WriteArchiveFile(dir / name, EditionV3, persistence::ArchiveContentOf(data));
    };
    // tm_year counts from 1900 and tm_mon from 0, so these fields match the 240305 part of today's
    // names.
    std::tm today{};
    today.tm_year = 124;
    today.tm_mon = 2;
    today.tm_mday = 5;

    good("0000_YTK36_1234_240304_235959.arch"); // yesterday
    good("0000_YTK36_1234_240305_101010.arch");
    good("notes_240305_121212.arch"); // not a name the program gives
    // This name is newer and from today, but the file is not a readable archive, so the 101010
    // file must be chosen.
    WriteWholeFile(dir / "0000_YTK36_1234_240305_235900.arch", "RX58 cut short");
    RX58Valve found;
    const auto file = route::TodaysSiteFile(folder.Path(), site, EditionV3, today, found);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->filename(), "0000_YTK36_1234_240305_101010.arch");
    // found is filled from the chosen file.
    EXPECT_EQ(found.Journal.size(), 3u);

    fs::remove(dir / "0000_YTK36_1234_240305_101010.arch");
    EXPECT_FALSE(route::TodaysSiteFile(folder.Path(), site, EditionV3, today, found))
        << "only yesterday's and a damaged one are left";
    route::RouteSite never;
    never.Name = "Нет папки";
    // A site with no folder gives no file, not an error.
    EXPECT_FALSE(route::TodaysSiteFile(folder.Path(), never, EditionV3, today, found));
}

TEST(SiteArchive, AnOutputFolderThatCannotTakeTheFilesIsToldBeforeReading) {
    TempFolder folder;
    route::Route route;
    route.Sites.push_back({});
    route.Sites.back().Name = "ЦТП";
    // An empty string means ready, and missing parent folders are created.
    EXPECT_EQ(route::CheckOutputFolder(folder / "new" / "out", route), "") << "made when missing";
    EXPECT_TRUE(fs::is_directory(folder / "new" / "out"));

    // A plain file where a site's folder would go is refused by name, before any reading.
    WriteWholeFile(folder / "new" / "out" / "ЦТП", "a file where the site's folder goes");
    EXPECT_EQ(route::CheckOutputFolder(folder / "new" / "out", route),
              "участок «ЦТП»: «" + (folder / "new" / "out" / "ЦТП").string() +
                  "» существует и не является папкой");
    // A file cannot become the output folder. Only the start of the message is compared.
    WriteWholeFile(folder / "plain", "");
    EXPECT_EQ(
        route::CheckOutputFolder(folder / "plain", route).rfind("не удалось создать папку", 0), 0u);
}

} // namespace
