/*
 * Checks the exact text a Trace writes for the events passed to on(), using a fake clock that the
 * tests advance by hand. Stamps at the start of a line count from the Trace's construction, while
 * durations inside a line come from the event itself in nanoseconds. The last test covers the
 * rounding of such durations alone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "cli/Trace.h"
#include "support/FakeEnv.h"

namespace Event = Zorv::Event;
using Zorv::Trace;
using namespace std::chrono_literals;

// Stamps are cut, not rounded: 12.7 ms gives +12 and 13.7 ms gives +13. The third advance brings
// the total to exactly 1016.0 ms, so fractions dropped from earlier stamps are not lost.
TEST(Trace, LinesCarryWholeMillisecondsSinceTheStart) {
    Zorv::Testing::FakeEnv env;
    // A start other than zero, so that a stamp showing the clock itself instead of the elapsed
    // time would fail.
    env.setNow(std::chrono::system_clock::time_point(5s));
    std::ostringstream out;
    Trace trace(out, env);
    env.advance(12'700us);
    trace.on(Event::Attempt{"openFM(127.0.0.1:30000)", -1, 400'000});
    env.advance(1ms);
    trace.on(Event::PpekkStarted{1});
    env.advance(1'002'300us);
    trace.on(Event::Probe{1, -1, 0});
    trace.on(Event::Probe{2, 0, 50'149'999});
    trace.on(Event::CallingAgain{"openFM(127.0.0.1:30000)"});
    trace.on(Event::StateRead{-2});
    trace.on(Event::PpekCodeRead{48});
    trace.on(Event::DestroyingReceipt{});
    trace.on(Event::Reconnecting{});
    trace.on(Event::RecoveryStopped{16, "korektaBloku(1,T)"});
    EXPECT_EQ(out.str(),
              "+12 ms  openFM(127.0.0.1:30000) -> -1 (0.4 ms)\n"
              "+13 ms  start PPEKK: batch exit 1\n"
              "+1016 ms  probe 1: clearDisplay -> -1 (0.0 ms after the start)\n"
              "+1016 ms  probe 2: clearDisplay -> 0 (50.1 ms after the start)\n"
              "+1016 ms  call again: openFM(127.0.0.1:30000)\n"
              "+1016 ms  PPEKK state (F11 item 5): -2\n"
              "+1016 ms  PPEKK error code (B51 item 1): 48\n"
              "+1016 ms  destroy the open receipt\n"
              "+1016 ms  close the connection and reopen it\n"
              "+1016 ms  recovery stopped after 16 nested attempts: korektaBloku(1,T)\n");
}

// 0x9A is š in Windows-1250 but not in ISO 8859-2, so the second event tells the two apart; 0xE8
// is č in both.
TEST(Trace, RequestTextsAreWrittenInUtf8) {
    std::ostringstream out;
    Zorv::Testing::FakeEnv env;
    Trace trace(out, env);
    // "Ukončenie" in Windows-1250: č is 0xE8.
    trace.on(Event::Attempt{"korektaBloku(1,Ukon\xE8""enie)", 0, 0});
    trace.on(Event::CallingAgain{"korektaBloku(1,\x9A)"});
    EXPECT_EQ(out.str(), "+0 ms  korektaBloku(1,Ukon\xC4\x8D""enie) -> 0 (0.0 ms)\n"
                         "+0 ms  call again: korektaBloku(1,\xC5\xA1)\n");
}

// Halves go away from zero: 1.25 ms gives 1.3 and -0.15 ms gives -0.2. A negative that rounds to
// zero loses its sign, so -1 ns is 0.0.
TEST(Trace, MillisecondsWithOneDecimalRounded) {
    struct Row {
        std::int64_t ns;
        const char* text;
    } rows[] = {{0, "0.0"},          {49'999, "0.0"},         {50'000, "0.1"},
                {400'000, "0.4"},    {1'250'000, "1.3"},      {999'999'999, "1000.0"},
                {-150'000, "-0.2"},  {-1, "0.0"},             {123'456'789'000, "123456.8"}};
    for (const Row& r : rows) EXPECT_EQ(Zorv::millisecondsText(r.ns), r.text) << r.ns;
}
