// The configuration save on Windows: one exclusive temporary file beside
// zorvcfg.ini, renamed over it in one step.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "config/MyIni.h"
#include "platform/Files.h"
#include "support/TempDir.h"

using Zorv::Testing::TempDir;

namespace {

const std::string kOld = "[TCP]\nhost=old\n";
const std::string kNew = "[TCP]\nhost=new\n";

void save(const std::string& file, const std::string& value) {
    MyIni ini(file);
    ini.set("TCP", "host", value);
}

// A zorvcfg.ini holding kOld in a folder of its own.
class AtomicSave : public ::testing::Test {
protected:
    AtomicSave() { dir.write("zorvcfg.ini", kOld); }

    TempDir dir;
    const std::string file = dir.file("zorvcfg.ini");
};

}  // namespace

TEST_F(AtomicSave, AReadOnlyFileIsNotReplaced) {
    ASSERT_TRUE(::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
    save(file, "new");
    EXPECT_EQ(dir.read("zorvcfg.ini"), kOld);
    EXPECT_FALSE(dir.exists("zorvcfg.ini.tmp"));
    ::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(AtomicSave, TheLeftoverOfAKilledSaveIsTakenOverByTheNext) {
    dir.write("zorvcfg.ini.tmp", "[TCP]\nhost=half writ");
    save(file, "new");
    EXPECT_EQ(dir.read("zorvcfg.ini"), kNew);
    EXPECT_FALSE(dir.exists("zorvcfg.ini.tmp"));
}

TEST_F(AtomicSave, ASaveWhileAnotherIsUnderWayLeavesTheFileWhole) {
    // Another saver holds the temporary file open.
    HANDLE other = ::CreateFileA((file + ".tmp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    save(file, "new");
    EXPECT_EQ(dir.read("zorvcfg.ini"), kOld);
    ::CloseHandle(other);
    save(file, "new");
    EXPECT_EQ(dir.read("zorvcfg.ini"), kNew);
}

namespace {

// The other save's handle, let go at this save's first pause.
HANDLE heldByAnother = nullptr;
int pauses = 0;

void letGoAtTheFirstPause(std::uint32_t) {
    ++pauses;
    if (heldByAnother) ::CloseHandle(std::exchange(heldByAnother, nullptr));
}

}  // namespace

// Another save has just renamed its file over zorvcfg.ini and still holds
// it alone for a moment: this save waits for it, and lands.
TEST_F(AtomicSave, ASaveRightAfterAnotherWaitsForItsFileToBeLetGo) {
    MyIni ini(file);
    ini.set("TCP", "host", "new");
    heldByAnother = ::CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
    ASSERT_NE(heldByAnother, INVALID_HANDLE_VALUE);
    pauses = 0;
    const Zorv::Platform::FilePause before = Zorv::Platform::setFilePause(letGoAtTheFirstPause);
    const bool saved = ini.writeBack();
    Zorv::Platform::setFilePause(before);
    EXPECT_GE(pauses, 1);  // it did wait
    EXPECT_TRUE(saved);
    EXPECT_EQ(dir.read("zorvcfg.ini"), kNew);
    EXPECT_FALSE(dir.exists("zorvcfg.ini.tmp"));
}

// A leftover that is a hard link to another file loses its name only: the
// save never writes through it.
TEST_F(AtomicSave, AHardLinkedLeftoverIsRemovedNotWrittenThrough) {
    dir.write("other.txt", "someone else's bytes");
    ASSERT_TRUE(::CreateHardLinkA((file + ".tmp").c_str(), dir.file("other.txt").c_str(), nullptr));
    save(file, "new");
    EXPECT_EQ(dir.read("zorvcfg.ini"), kNew);
    EXPECT_EQ(dir.read("other.txt"), "someone else's bytes");
    EXPECT_FALSE(dir.exists("zorvcfg.ini.tmp"));
}

TEST_F(AtomicSave, AFolderInTheWayOfTheTemporaryGoesWhenEmptyAndStopsTheSaveWhenNot) {
    ASSERT_TRUE(::CreateDirectoryA((file + ".tmp").c_str(), nullptr));
    dir.write("zorvcfg.ini.tmp\\inside", "keep");
    save(file, "new");
    EXPECT_EQ(dir.read("zorvcfg.ini"), kOld);
    EXPECT_EQ(dir.read("zorvcfg.ini.tmp\\inside"), "keep");
    ASSERT_TRUE(::DeleteFileA(dir.file("zorvcfg.ini.tmp\\inside").c_str()));
    save(file, "new");
    EXPECT_EQ(dir.read("zorvcfg.ini"), kNew);
    EXPECT_FALSE(dir.exists("zorvcfg.ini.tmp"));
}
