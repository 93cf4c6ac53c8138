// The simulator's --link: a stable name for its pseudo-terminal that never
// costs the user a file. An existing path is taken over only when it is a
// link the simulator made (a link to a pseudo-terminal); at the end only
// the link it made is removed.

#include "rx58sim/Line.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// mkdtemp replaces the XXXXXX inside the pattern buffer in place, giving a new unique directory
// under the temp directory. The destructor removes it with everything in it, and the error_code
// makes a failed removal silent.
struct Folder {
    fs::path Path;
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "rx58-link-XXXXXX").string();
        Path = ::mkdtemp(pattern.data());
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(Path, ec);
    }
};

// Reads the whole file as text; an unopenable file gives "".
std::string Content(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A regular file, a directory and a symlink to a regular file are each refused with runtime_error.
// Afterwards each is unchanged, and no "file.new" is left beside them.
TEST(PtyLink, AnExistingPathThatIsNotTheSimulatorsLinkIsRefusedAndKept) {
    Folder folder;
    const fs::path file = folder.Path / "file";
    std::ofstream(file) << "the user's notes";
    fs::create_directory(folder.Path / "folder");
    fs::create_symlink(file, folder.Path / "link-to-file");
    for (const char* name : {"file", "folder", "link-to-file"}) {
        const fs::path target = folder.Path / name;
        EXPECT_THROW(sim::OpenPtyLine(target.string()), std::runtime_error) << name;
    }
    EXPECT_EQ(Content(file), "the user's notes");
    EXPECT_TRUE(fs::is_directory(folder.Path / "folder"));
    EXPECT_EQ(fs::read_symlink(folder.Path / "link-to-file"), file);
    EXPECT_FALSE(fs::exists(folder.Path / "file.new"));
}

// A dangling link into /dev/pts counts as the simulator's own link. While the line exists it
// points at a new pseudo-terminal, and it is removed when the line goes. An unrelated "rx58.new"
// file is left untouched.
TEST(PtyLink, AStaleLinkToAPseudoTerminalIsTakenOverAndRemovedAtTheEnd) {
    Folder folder;
    const fs::path link = folder.Path / "rx58";
    fs::create_symlink("/dev/pts/9999", link);
    std::ofstream(folder.Path / "rx58.new") << "not the simulator's";
    {
        const auto line = sim::OpenPtyLine(link.string());
        EXPECT_EQ(line->Endpoint(), link.string());
        // rfind from position 0 is a prefix test: it yields 0 only when the target starts with
        // "/dev/pts/".
        EXPECT_EQ(fs::read_symlink(link).string().rfind("/dev/pts/", 0), 0u);
        EXPECT_NE(fs::read_symlink(link), "/dev/pts/9999");
    }
    EXPECT_FALSE(fs::is_symlink(link)) << "the simulator's own link goes with it";
    EXPECT_EQ(Content(folder.Path / "rx58.new"), "not the simulator's");
}

// When a regular file replaces the link while the line is open, destroying the line leaves that
// file in place.
TEST(PtyLink, ALinkReplacedByTheUserWhileServingIsLeftAlone) {
    Folder folder;
    const fs::path link = folder.Path / "rx58";
    {
        const auto line = sim::OpenPtyLine(link.string());
        fs::remove(link);
        std::ofstream(link) << "mine now";
    }
    EXPECT_EQ(Content(link), "mine now");
}

} // namespace
