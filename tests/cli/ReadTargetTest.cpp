#include "RunTool.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

// `read -o` is refused before connecting when its file cannot be written
// as a regular file: nothing but a regular file is ever replaced, and no
// reading is lost at its end for want of a place to save it.
namespace {

using clitest::Outcome;
using clitest::RunTool;

TEST(ReadTarget, WhatCannotBeARegularFileIsRefusedBeforeConnecting) {
    TempFolder folder;
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(folder / "folder");
    const std::string targets[] = {
        (folder / "fifo").string(),
        (folder / "folder").string(),
        (folder / "missing" / "x.arch").string(),
        "/proc/rx58-test.arch",
        "/dev/full",
    };
    for (const std::string& target : targets) {
        const Outcome run = RunTool({"read", "--config", folder.Path().string(), "--port",
                                     (folder / "no-such-port").string(), "-o", target});
        EXPECT_EQ(run.Status, 1) << target;
        EXPECT_NE(run.Err.find("Не удалось создать файл «" + target + "»"), std::string::npos)
            << run.Err;
        EXPECT_EQ(run.Err.find("Соединение"), std::string::npos)
            << "refused before connecting: " << run.Err;
        EXPECT_EQ(run.Out.find("сохранён"), std::string::npos) << run.Out;
    }
    struct stat info {};
    ASSERT_EQ(::lstat((folder / "fifo").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    ASSERT_EQ(::stat("/dev/full", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

} // namespace
