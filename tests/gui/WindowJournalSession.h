#pragma once
// One window session against ppekk-sim, as the support journal should tell
// it, for the Qt and the Win32 window alike: Connect finds the PPEKK down,
// the launcher starts the simulator and the first probe finds it up; Get
// Error reads 1;0;0;0; Fix Error with "nonsense" is answered 253.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/SimProcess.h"
#include "config/Config.h"
#include "fm/FmLoader.h"
#include "journal/Journal.h"
#include "support/FakeEnv.h"
#include "support/JournalLines.h"
#include "support/TempDir.h"
#include "wrapper/ObserverFanOut.h"
#include "wrapper/Wrapper.h"

namespace Zorv::Testing {

// What the window works with in that session: a configuration and the
// journal in a temp folder, the stand-in library, and a wrapper whose
// launcher starts the simulator, with the journal on it as the program sets
// it up. The window on top is the test's.
class JournalSession {
public:
    JournalSession() : wrapper(&config, library->api(), env) {
        // The interpreter starts ppekk-sim, listening before the launcher
        // returns, and answers that the PPEKK started.
        env.onLaunch = [this] {
            StandinTest::SimProcess::Options options = StandinTest::withVars({"B51=1;0;0;0"});
            options.port = port;
            sim = std::make_unique<StandinTest::SimProcess>(simFolder, options);
        };
        config.load();
    }
    ~JournalSession() { wrapper.close(); }

    // The journal's texts, the simulator's address as HOST.
    std::vector<std::string> texts() const {
        return journalTexts(tmp.read(Journal::kFileName), StandinTest::loopback(port));
    }

    StandinTest::TempFolder simFolder;
    const unsigned short port = StandinTest::freePort();
    std::unique_ptr<StandinTest::SimProcess> sim;
    TempDir tmp;
    Config config{tmp.path()};
    std::unique_ptr<FmLibrary> library = FmLibrary::load(std::getenv("ZORV_BIN_DIR"));
    FakeEnv env;
    Wrapper wrapper;
    Journal journal{tmp.path(), "window"};
    ObserverScope observed{wrapper, &journal};
};

// The journal's texts of that session, the simulator's address as HOST.
inline std::vector<std::string> windowSessionJournal() {
    return {"Connect HOST",
            "openFM(HOST) -> -1",
            "start PPEKK: batch exit 1",
            "probe 1: clearDisplay -> 0",
            "call again: openFM(HOST)",
            "openFM(HOST) -> 0",
            "Connect HOST -> ok",
            "Get Error",
            "getVariableResultObj(1,B51,H) -> 0",
            "Get Error -> ok: 1;0;0;0",
            "Fix Error nonsense",
            "korektaBloku(1,nonsense) -> 253",
            "getVariableResultObj(1,B51,H) -> 0",
            "PPEKK error code (B51 item 1): 48",
            "Fix Error nonsense -> error: FMInterfaceDLL invalid response code: 253 on request: "
            "korektaBloku(1,nonsense) | Translates to code: 48 - parameter k oprave zápisu je nesprávny; "
            "box: Nepodarilo sa opraviť doklad"};
}

}  // namespace Zorv::Testing
