// korekta reporting its events: a correction done, one that failed, a
// PPEKK out of reach and the library missing, each run with wine's event
// log channel on. Wine's ReportEventW only prints what it is given, to the
// standard error of the whole wine run, where no Windows program reads
// it: tests/windows/event-log.sh runs this and checks what was printed.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/KorektaProcess.h"
#include "support/Process.h"
#include "support/SimProcess.h"

namespace {

const std::vector<std::string> kEventChannel = {"WINEDEBUG=+eventlog"};

}  // namespace

TEST(SystemEventsReport, KorektaReportsEachEvent) {
    StandinTest::TempFolder tmp;
    StandinTest::SimProcess sim(tmp, StandinTest::withVars({"B51=1;7;0;0"}));
    ASSERT_TRUE(sim.isRunning());
    E2E::AppFolder app(tmp, E2E::iniFor(sim.host(), false));
    EXPECT_EQ(app.run({"fix-error", "1;7;0;0"}, kEventChannel).exitCode, 0);
    EXPECT_EQ(app.run({"fix-error", "nonsense"}, kEventChannel).exitCode, 1);
    // A read that works is no event.
    EXPECT_EQ(app.run({"get-error"}, kEventChannel).exitCode, 0);

    E2E::RefusingPort refusing;
    EXPECT_EQ(app.run({"--host", StandinTest::loopback(refusing.port()), "--no-recovery", "status"}, kEventChannel)
                  .exitCode,
              3);

    E2E::AppFolder alone(tmp, "", "korekta", "without-library");
    std::filesystem::remove(Zorv::Testing::fsPath(alone.file("FMINTERFACEDLL.DLL")));
    EXPECT_EQ(alone.run({"status"}, kEventChannel).exitCode, 4);
}
