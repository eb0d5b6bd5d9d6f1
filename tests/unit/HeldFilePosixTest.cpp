// What an elevated run holds is the object it judged, not a name: the
// name it uses leads to the file it opened whatever takes the file's name
// afterwards; what it makes in a held folder lands there, whatever takes
// the folder's name; a missing file is judged by the folder that would
// hold it. Judged as root, the run these are for (skipped otherwise); a
// refusal as the layer above throws it.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "errors/Errors.h"
#include "platform/Trust.h"
#include "support/TempDir.h"
#include "support/Thrown.h"

using namespace Zorv;
using Zorv::Testing::TempDir;
using Zorv::Testing::thrownText;

namespace {

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(HeldFile, LeadsToTheObjectJudgedAfterItsNameIsTaken) {
    if (::geteuid() != 0) GTEST_SKIP() << "judged as root";
    TempDir dir;
    dir.write("library", "judged");
    const auto held = requireTrusted(Platform::holdTrusted(dir.file("library"), "load"));
    ASSERT_TRUE(held);
    EXPECT_EQ(held->usePath().rfind("/proc/self/fd/", 0), 0u) << held->usePath();
    dir.write("planted", "planted");
    std::filesystem::rename(dir.file("planted"), dir.file("library"));
    EXPECT_EQ(contentOf(held->usePath()), "judged");
    EXPECT_EQ(dir.read("library"), "planted");
}

TEST(HeldFile, AMissingFileIsJudgedByTheFolderThatWouldHoldIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "judged as root";
    TempDir dir;
    EXPECT_EQ(requireTrusted(Platform::holdTrusted(dir.file("library"), "load")), nullptr);
    ::chmod(dir.path().c_str(), 0702);
    EXPECT_EQ(thrownText<UntrustedFileError>(
                  [&] { (void)requireTrusted(Platform::holdTrusted(dir.file("library"), "load")); }),
              "Refused to load " + dir.file("library") + " as root: every user (others) can change " + dir.path() +
                  ", the folder that holds it (add, delete or rename what is in it). A run as root loads and runs "
                  "only what root alone can change. To fix it, as root: chmod o-w '" +
                  dir.path() + "'");
    ::chmod(dir.path().c_str(), 0700);
}

TEST(HeldFolder, MakesWhatItMakesInTheFolderItJudged) {
    if (::geteuid() != 0) GTEST_SKIP() << "judged as root";
    TempDir dir;
    std::filesystem::create_directory(dir.file("elsewhere"));
    const auto base = requireTrusted(Platform::HeldFolder::open(dir.path(), dir.file("PPEKK/start"), "run"));
    const auto ppekk = requireTrusted(base->folder("PPEKK"));
    ASSERT_TRUE(ppekk);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("PPEKK")));
    // The name now leads elsewhere; the held folder is where the file goes.
    std::filesystem::rename(dir.file("PPEKK"), dir.file("judged"));
    std::filesystem::create_directory_symlink(dir.file("elsewhere"), dir.file("PPEKK"));
    EXPECT_TRUE(ppekk->createNewFile("start", "text"));
    EXPECT_FALSE(ppekk->createNewFile("start", "again"));
    EXPECT_EQ(dir.read("judged/start"), "text");
    EXPECT_FALSE(dir.exists("elsewhere/start"));
    const auto file = requireTrusted(ppekk->file("start"));
    ASSERT_TRUE(file);
    EXPECT_EQ(contentOf(file->usePath()), "text");
    EXPECT_EQ(requireTrusted(ppekk->file("missing")), nullptr);
}

TEST(HeldFolder, FollowsNoLinkAnotherUserOwns) {
    if (::geteuid() != 0) GTEST_SKIP() << "judged as root";
    constexpr uid_t kNobody = 65534;
    TempDir dir;
    std::filesystem::create_directory(dir.file("elsewhere"));
    std::filesystem::create_directory_symlink(dir.file("elsewhere"), dir.file("PPEKK"));
    ASSERT_EQ(::lchown(dir.file("PPEKK").c_str(), kNobody, kNobody), 0);
    const auto base = requireTrusted(Platform::HeldFolder::open(dir.path(), dir.file("PPEKK/start"), "run"));
    EXPECT_EQ(thrownText<UntrustedFileError>([&] { (void)requireTrusted(base->folder("PPEKK")); }),
              "Refused to run " + dir.file("PPEKK/start") + " as root: user nobody (uid 65534) can change " +
                  dir.file("PPEKK") +
                  ", the folder that holds it (owns it). A run as root loads and runs only what root alone can "
                  "change. To fix it, as root: chown -h root:root '" +
                  dir.file("PPEKK") + "'");
    // A file is made only where nothing is, a link included.
    std::filesystem::create_symlink(dir.file("elsewhere/made"), dir.file("link"));
    EXPECT_FALSE(base->createNewFile("link", "text"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("elsewhere/made")));
}
