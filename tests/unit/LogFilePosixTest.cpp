// Platform::LogFile on POSIX: what stands at the log's name that is not a
// regular file is never written through or waited on.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/LogFile.h"
#include "support/TempDir.h"

using Zorv::Platform::LogFile;
using Zorv::Testing::TempDir;

TEST(LogFilePosix, ALinkAtTheNameIsNotFollowed) {
    TempDir dir;
    dir.write("target", "kept\n");
    std::filesystem::create_symlink(dir.file("target"), dir.file("x.log"));
    LogFile file(dir.file("x.log"), dir.file("x.1.log"), 1 << 20);
    EXPECT_FALSE(file.appendLine("lost"));
    EXPECT_EQ(file.problem(), LogFile::Problem::link);
    EXPECT_EQ(dir.read("target"), "kept\n");
}

TEST(LogFilePosix, AFifoAtTheNameIsNeverWaitedOn) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("x.log").c_str(), 0600), 0);
    LogFile file(dir.file("x.log"), dir.file("x.1.log"), 1 << 20);
    EXPECT_FALSE(file.appendLine("lost"));
    EXPECT_EQ(file.problem(), LogFile::Problem::notAFile);
}
