// DLLs named like Windows' own, planted beside the shipped programs by
// someone who may write their folder, with wine told to prefer such copies
// to its own (planted-libraries.sh): neither program loads one, whether it
// would ask for it by name or a DLL it imports would.

// Asio's winsock2.h must come before windows.h.
#include "support/KorektaProcess.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Win32TestSupport.h"
#include "platform/windows/WideText.h"
#include "support/Process.h"

namespace Zorv::Testing::Win32 {
namespace {

using namespace std::chrono_literals;

// The names planted, which wine was told to prefer as copies beside a
// program (planted-libraries.sh).
std::vector<std::string> plantedNames() {
    std::vector<std::string> names;
    const std::string all = getEnv("ZORV_PLANTED_NAMES");
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t end = std::min(all.find(',', at), all.size());
        names.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

std::string planted(const std::string& file) { return pathText(fsPath(binDir()).parent_path() / "planted" / file); }

class PlantedLibraries : public ::testing::Test {
protected:
    void SetUp() override {
        if (names.empty()) GTEST_SKIP() << "run by planted-libraries.sh, which tells wine to prefer planted copies";
    }
    // Every planted name in `folder`, and those that were loaded.
    void plant(const E2E::AppFolder& folder) const {
        for (const std::string& n : names) {
            std::filesystem::copy_file(fsPath(planted("zorv-test-planted-library.dll")),
                                       fsPath(folder.file(n + ".dll")));
        }
    }
    std::vector<std::string> loaded(const E2E::AppFolder& folder) const {
        std::vector<std::string> found;
        for (const std::string& n : names) {
            if (std::filesystem::exists(fsPath(folder.file(n + ".dll.loaded")))) found.push_back(n);
        }
        return found;
    }

    const std::vector<std::string> names = plantedNames();
    StandinTest::TempFolder tmp;
};

}  // namespace

// The marker and the override work: a program that loads a planted copy
// by its path, under the same override, leaves the marker.
TEST_F(PlantedLibraries, ACopyThatIsLoadedLeavesItsMarker) {
    E2E::AppFolder folder(tmp, "", "korekta");
    plant(folder);
    Process loader(planted("zorv-test-planted.exe"), {folder.file("uxtheme.dll")});
    ASSERT_TRUE(loader.started());
    EXPECT_EQ(loader.wait(30s).value_or(-1), 77);
    EXPECT_EQ(loaded(folder), std::vector<std::string>{"uxtheme"});
}

TEST_F(PlantedLibraries, KorektaLoadsNone) {
    StandinTest::SimProcess sim(tmp, StandinTest::withVars({"B51=1;7;0;0"}));
    ASSERT_TRUE(sim.isRunning());
    E2E::AppFolder folder(tmp, E2E::iniFor(sim.host()), "korekta");
    plant(folder);
    const E2E::Result r = folder.run({"get-error"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "1;7;0;0\n");
    EXPECT_EQ(loaded(folder), std::vector<std::string>{});
}

// The window, connected, its tooltip coloured (SetWindowTheme), then closed.
TEST_F(PlantedLibraries, TheWindowLoadsNone) {
    StandinTest::SimProcess sim(tmp, StandinTest::withVars({"B51=1;7;0;0"}));
    ASSERT_TRUE(sim.isRunning());
    E2E::AppFolder folder(tmp, E2E::iniFor(sim.host()), "korekta-bloku");
    plant(folder);
    Process program(folder.file(programFile("korekta-bloku")), {});
    ASSERT_TRUE(program.started());
    HWND window = waitForWindow(program.id(), L"ZorvForm");
    ASSERT_NE(window, nullptr) << "the window never came up";
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    const auto code = program.wait(30s);
    ASSERT_TRUE(code.has_value()) << "still running after its window was closed";
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(loaded(folder), std::vector<std::string>{});
}

}  // namespace Zorv::Testing::Win32
