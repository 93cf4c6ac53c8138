/*
 * Tests that a readable settings file is loaded without being rewritten, and that a file which
 * cannot be parsed is copied aside under a timestamped name before the store replaces it. Each
 * such copy yields one note, collected by TakeKeptAsideStores. Each test first calls
 * TakeKeptAsideStores so that notes left by earlier tests are not counted, then works in its own
 * TempFolder. Files are compared by a stamp of inode and bytes, so a replacement by a new file
 * shows even when the bytes match.
 */
#include "persistence/KeptAsideStore.h"

#include "persistence/RX58ChanelSetup.h"
#include "persistence/ReadSettings.h"
#include "persistence/RegistryText.h"
#include "persistence/Utf.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <random>
#include <regex>
#include <sys/stat.h>

// A settings file the program cannot read whole is the user's all the
// same: loading never writes it, and a store that has to replace it keeps
// it aside first and says so once.
using namespace persistence;

namespace {

// An export with CRLF line ends; the MonitoringInterval dword 0000000c is hex, so it loads as 12.
const char* const ExportText =
    "Windows Registry Editor Version 5.00\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\Veldrin\\RX58Manager\\ChanelSetup]\r\n"
    "\"CurrentChanel\"=dword:00000000\r\n"
    "\"ComPortName\"=\"/dev/ttyUSB1\"\r\n"
    "\"ModemName\"=\"Модем\"\r\n"
    "\"PhoneNumber\"=\"\"\r\n"
    "\"MonitoringInterval\"=dword:0000000c\r\n\r\n";

// As the registry editor exports by default: UTF-16LE with its byte order mark.
std::string Utf16Export(const std::string& text) {
    const auto units = Utf8ToUtf16Le(text, false);
    // The converted units are appended as raw bytes after the two-byte mark, in the order the
    // converter yields them.
    return std::string("\xFF\xFE") + std::string(units.begin(), units.end());
}

std::vector<std::filesystem::path> KeptAsideFiles(const TempFolder& folder) {
    // Matches a kept-aside copy's name: the store's file name, '.damaged-', eight digits, a dash
    // and six digits, and an optional '-N' suffix that tells apart copies made within the same
    // second.
    static const std::regex name(R"(RX58Manager\.reg\.damaged-\d{8}-\d{6}(-\d+)?)");
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        if (std::regex_match(entry.path().filename().string(), name))
            found.push_back(entry.path());
    return found;
}

// Inode and contents together: an equal stamp means the file was neither changed in place nor
// replaced by another file under the same name.
struct FileStamp {
    ino_t Inode;
    std::string Bytes;
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::filesystem::path& file) {
    struct stat info {};
    ::stat(file.c_str(), &info);
    return {info.st_ino, ReadWholeFile(file)};
}

TEST(KeptAsideStore, TheRegistryEditorsUtf16ExportLoadsAndLoadingLeavesItAlone) {
    // Empties the notes left by earlier tests, so the emptiness checks below see only this test's
    // notes.
    TakeKeptAsideStores();
    TempFolder folder;
    const SettingsStore store(folder / "RX58Manager.reg");
    WriteWholeFile(store.File(), Utf16Export(ExportText));
    const FileStamp before = StampOf(store.File());

    RX58ChanelSetup setup;
    setup.Load(store);
    EXPECT_EQ(setup.ComPortName, "/dev/ttyUSB1");
    EXPECT_EQ(setup.ModemName, "Модем");
    EXPECT_EQ(setup.MonitoringInterval, 12);
    ReadSettings read;
    read.Load(store); // its key is missing: created, the rest kept
    EXPECT_EQ(
        store.Read().GetString("\\Software\\Veldrin\\RX58Manager\\ChanelSetup", "ComPortName"),
        "/dev/ttyUSB1");
    // A UTF-16 file that parses is not damaged, so creating the missing key keeps nothing aside.
    EXPECT_TRUE(KeptAsideFiles(folder).empty());
    EXPECT_TRUE(TakeKeptAsideStores().empty());

    // Restores the original export, whose ChanelSetup key exists, so the loads below have nothing
    // to create.
    WriteWholeFile(store.File(), Utf16Export(ExportText));
    const FileStamp again = StampOf(store.File());
    // Two loads, so that a write by either one would change the stamp.
    for (int i = 0; i < 2; ++i)
        setup.Load(store);
    EXPECT_EQ(StampOf(store.File()), again) << "a load whose key exists writes nothing";
    (void)before;
}

// Name labels the case in test names and, through PrintTo, in failure output, so the raw bytes are
// never printed.
struct Unreadable {
    const char* Name;
    std::string Bytes;
    friend void PrintTo(const Unreadable& u, std::ostream* os) { *os << u.Name; }
};

std::string RandomBytes() {
    // Fixed seed: the same 2048 bytes in every run, so a failure repeats.
    std::mt19937 random(11);
    std::string bytes(2048, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

class UnparsableStore : public ::testing::TestWithParam<Unreadable> {};

TEST_P(UnparsableStore, IsKeptAsideWholeBeforeAnythingIsWrittenAndToldOnce) {
    TakeKeptAsideStores();
    TempFolder folder;
    const SettingsStore store(folder / "RX58Manager.reg");
    WriteWholeFile(store.File(), GetParam().Bytes);

    RX58ChanelSetup setup;
    setup.Load(store);
    // Nothing could be read, so the setup holds this value rather than anything from the file.
    EXPECT_EQ(setup.ComPortName, "COM1");
    const auto aside = KeptAsideFiles(folder);
    // Exactly one copy: the load replaced the unparsable file once.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadWholeFile(aside[0]), GetParam().Bytes) << "the user's bytes, every one";
    const auto notes = TakeKeptAsideStores();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].File, store.File());
    EXPECT_EQ(notes[0].KeptAs, aside[0]);
    // The note's text names the copy's path, so the user can find it.
    EXPECT_NE(notes[0].Text().find(aside[0].string()), std::string::npos);

    // The file now in its place is clean: more loads and stores keep
    // nothing else aside and tell nothing more.
    setup.Load(store);
    // A reader whose key is missing and a save both write the replaced file; since it now parses,
    // neither may keep it aside again.
    ReadSettings read;
    read.Load(store);
    ASSERT_TRUE(setup.Save(store));
    EXPECT_EQ(KeptAsideFiles(folder).size(), 1u);
    EXPECT_TRUE(TakeKeptAsideStores().empty());
}

// Each case is unparsable in its own way. The last has a good value before a broken line, and it
// still counts because the ChanelSetup key it lacks must be created.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnparsableStore,
    ::testing::Values(
        Unreadable{"RandomBytes", RandomBytes()},
        Unreadable{"FreeText", "port = /dev/ttyUSB0\nphone: 8 800 000 00 00\n"},
        Unreadable{"Utf16WithABrokenPair", std::string("\xFF\xFE\x00\xD8\x41\x00", 6)},
        Unreadable{"ADamagedLineAmongGoodOnes",
                   std::string("Windows Registry Editor Version 5.00\n\n"
                               "[HKEY_CURRENT_USER\\Software\\Veldrin\\RX58Manager\\Other]\n"
                               "\"Good\"=dword:00000001\n"
                               "\"Broken\"=dword:zz\n")}),
    [](const auto& info) { return std::string(info.param.Name); });

// Three loads within one second must give copies whose names differ, so none overwrites another.
// The contents are sorted because directory order is unspecified.
TEST(KeptAsideStore, TwoKeptAsideInOneSecondGetNamesOfTheirOwn) {
    TakeKeptAsideStores();
    TempFolder folder;
    const SettingsStore store(folder / "RX58Manager.reg");
    // Each round writes fresh junk, so each load finds an unparsable file again and keeps it
    // aside.
    for (const char* junk : {"first junk\n", "second junk\n", "third junk\n"}) {
        WriteWholeFile(store.File(), junk);
        RX58ChanelSetup setup;
        setup.Load(store);
    }
    std::vector<std::string> kept;
    for (const auto& file : KeptAsideFiles(folder))
        kept.push_back(ReadWholeFile(file));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"first junk\n", "second junk\n", "third junk\n"}));
    EXPECT_EQ(TakeKeptAsideStores().size(), 3u);
}

// The file is damaged but holds the ChanelSetup key, so the load reads what it can, creates
// nothing, and so neither writes the file nor keeps it aside.
TEST(KeptAsideStore, ALoadOfAStoreWithItsKeyWritesNothingEvenWhenALineIsDamaged) {
    TakeKeptAsideStores();
    TempFolder folder;
    const SettingsStore store(folder / "RX58Manager.reg");
    WriteWholeFile(store.File(), std::string(ExportText) + "\"Broken\"=dword:zz\r\n");
    const FileStamp before = StampOf(store.File());
    RX58ChanelSetup setup;
    setup.Load(store);
    EXPECT_EQ(setup.ComPortName, "/dev/ttyUSB1");
    EXPECT_EQ(StampOf(store.File()), before);
    EXPECT_TRUE(KeptAsideFiles(folder).empty());
}

} // namespace
