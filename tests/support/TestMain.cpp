// The main of every test program: the environment every test expects
// (unless the caller set it), then GoogleTest. Test programs are built
// into the folder of the programs they test.

#include <gmock/gmock.h>

#include "platform/ExeFolder.h"
#include "platform/Files.h"
#include "support/Process.h"

int main(int argc, char** argv) {
    using namespace Zorv::Testing;
    const auto setDefault = [](const char* name, const std::string& value) {
        if (getEnv(name).empty()) setEnv(name, value);
    };
    const std::string bin = Zorv::Platform::exeFolder();
    const std::string build = Zorv::Platform::folderOfPath(bin, Zorv::Platform::pathSeparator());
    setDefault("QT_QPA_PLATFORM", "offscreen");
    setDefault("ZORV_BIN_DIR", bin);
    setDefault("ZORV_TEST_TMP",
               Zorv::Platform::pathInFolder(Zorv::Platform::pathInFolder(build, "test-tmp"), ZORV_TEST_NAME));
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
