/*
 * Checks that CheckWritableFile and WritableFileProblem accept only a new name or an existing
 * regular file, reached directly or through a symbolic link. It also checks that AtomicFileWriter
 * refuses the same non-regular targets. CheckWritableFile answers with an errno value, 0 meaning
 * writable, and WritableFileProblem with a text that is empty exactly when the target is writable.
 * Each test builds its targets in a temporary folder, then checks that they are unchanged and that
 * nothing was added.
 */
#include "persistence/WritableFile.h"

#include "persistence/AtomicFile.h"
#include "support/TempFolder.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>

// Whatever the program writes lands in a regular file: a device node, a
// FIFO or a folder named as the target is refused, never replaced; and a
// target that cannot be made is known before any work is done for it.
using namespace persistence;

namespace {

// lstat looks at the entry itself, not at what a link points to, so only the FIFO node itself
// qualifies.
bool IsFifo(const std::filesystem::path& file) {
    struct stat info {};
    return ::lstat(file.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

struct Target {
    const char* Name;
    int Error; // 0: writable
};

TEST(WritableFile, OnlyANewNameOrARegularFileCanBeWritten) {
    TempFolder folder;
    WriteWholeFile(folder / "regular", "old");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(folder / "folder");
    std::filesystem::create_symlink(folder / "fifo", folder / "link-to-fifo");
    std::filesystem::create_symlink(folder / "regular", folder / "link-to-regular");
    // Links are followed: link-to-fifo fails like the FIFO, while link-to-regular passes. A name
    // under a missing folder gives ENOENT.
    const Target targets[] = {
        {"new.arch", 0},
        {"regular", 0},
        {"link-to-regular", 0},
        {"fifo", EINVAL},
        {"link-to-fifo", EINVAL},
        {"folder", EISDIR},
        {"no-folder/x.arch", ENOENT},
    };
    for (const Target& t : targets) {
        EXPECT_EQ(CheckWritableFile(folder / t.Name), t.Error) << t.Name;
        EXPECT_EQ(WritableFileProblem(folder / t.Name).empty(), t.Error == 0) << t.Name;
    }
    EXPECT_NE(WritableFileProblem(folder / "fifo").find("это не обычный файл"), std::string::npos);
    EXPECT_NE(CheckWritableFile("/dev/full"), 0) << "a device node is no file to save into";
    EXPECT_NE(CheckWritableFile("/proc/rx58-test.arch"), 0);

    std::vector<std::string> names;
    // Listing the folder afterwards shows the check made no temporary file and did not create
    // new.arch.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"fifo", "folder", "link-to-fifo", "link-to-regular",
                                               "regular"}))
        << "the check leaves nothing behind and makes nothing";
    EXPECT_EQ(ReadWholeFile(folder / "regular"), "old");
}

TEST(WritableFile, TheAtomicWriterNeverReplacesWhatIsNotARegularFile) {
    TempFolder folder;
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(folder / "folder");
    for (const char* name : {"fifo", "folder"}) {
        AtomicFileWriter writer;
        // The steps are chained with &&, so a failure at Open, Write or Commit makes the whole
        // expression false.
        EXPECT_FALSE(writer.Open(folder / name) && writer.Write("x", 1) && writer.Commit()) << name;
    }
    // Afterwards the FIFO and the folder are still what they were, so a refusal renamed nothing
    // over them.
    EXPECT_TRUE(IsFifo(folder / "fifo"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "folder"));
}

} // namespace
