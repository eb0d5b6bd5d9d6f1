// Where the interface library's own dependencies come from: beside the
// library or the system folder, never the current folder.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/KorektaProcess.h"
#include "support/SimProcess.h"
#include "support/Process.h"

using E2E::AppFolder;
using StandinTest::TempFolder;
using Zorv::Testing::fsPath;

namespace fs = std::filesystem;

namespace {

// build/win64/depsearch/<part>/<file>
std::string depsearch(const std::string& part, const std::string& file) {
    return Zorv::Testing::pathText(fsPath(Zorv::Testing::binDir()).parent_path() / "depsearch" / part / file);
}

// korekta.exe with the library that imports zorvdep.dll, and a current
// folder that holds the planted zorvdep.dll.
class LibrarySearch : public ::testing::Test {
protected:
    LibrarySearch() {
        // In place of the stand-in (libstdc++ cannot copy over a file here).
        fs::remove(fsPath(app.file("FMINTERFACEDLL.DLL")));
        fs::copy_file(fsPath(depsearch("library", "FMINTERFACEDLL.DLL")), fsPath(app.file("FMINTERFACEDLL.DLL")));
        fs::create_directories(fsPath(current));
        fs::copy_file(fsPath(depsearch("planted", "zorvdep.dll")), fsPath(current) / "zorvdep.dll");
    }
    bool plantedLoaded() const { return fs::exists(fsPath(current) / "planted-dependency-loaded"); }

    TempFolder tmp;
    AppFolder app{tmp, "[TCP]\nlocalhost=0\n"};
    const std::string current = tmp.file("current");
};

}  // namespace

TEST_F(LibrarySearch, DependencyComesFromBesideTheLibrary) {
    fs::copy_file(fsPath(depsearch("good", "zorvdep.dll")), fsPath(app.file("zorvdep.dll")));
    const E2E::Result r = app.run({"connect"}, {}, 30000, {}, current);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Opened\n");
    EXPECT_FALSE(plantedLoaded());
}

TEST_F(LibrarySearch, CurrentFolderIsNeverSearched) {
    const E2E::Result r = app.run({"connect"}, {}, 30000, {}, current);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("Interface library FMINTERFACEDLL.DLL could not be loaded from folder " + app.path() + " (", 0),
              0u)
        << r.err;
    EXPECT_EQ(r.err.find("%1"), std::string::npos) << r.err;
    EXPECT_FALSE(plantedLoaded());
}
