// korekta --timeout's watchdog: exactly one of the main thread and the
// watchdog tells the outcome. A limit of zero passes at once, so nothing
// here waits on time: each test waits for what the watchdog did.

#include <gtest/gtest.h>

#include <chrono>
#include <atomic>
#include <future>
#include <thread>

#include "cli/Watchdog.h"

using namespace std::chrono_literals;

namespace {

// Stands in for ending the process: keeps the code.
struct Ended {
    std::promise<int> code;
    std::function<void(int)> end() {
        return [this](int c) { code.set_value(c); };
    }
};

}  // namespace

TEST(Watchdog, WhenTheTimePassesFirstItTellsTheOutcomeAndTheMainThreadTellsNothing) {
    Ended ended;
    std::future<int> code = ended.code.get_future();
    int told = 0;
    {
        Zorv::Watchdog watchdog(ended.end());
        watchdog.start(0ms, [&] {
            ++told;
            return 3;
        });
        EXPECT_EQ(code.get(), 3);
        EXPECT_FALSE(watchdog.claim(0));
    }
    EXPECT_EQ(told, 1);
}

TEST(Watchdog, OnceTheOutcomeIsToldTheTimeEndsTheProcessWithItsCodeSilently) {
    Ended ended;
    std::future<int> code = ended.code.get_future();
    bool told = false;
    Zorv::Watchdog watchdog(ended.end());
    ASSERT_TRUE(watchdog.claim(1));
    watchdog.told();
    watchdog.start(0ms, [&] {
        told = true;
        return 3;
    });
    EXPECT_EQ(code.get(), 1);
    EXPECT_FALSE(told);
}

TEST(Watchdog, EndingBeforeTheTimeStopsIt) {
    bool ended = false;
    bool told = false;
    {
        Zorv::Watchdog watchdog([&](int) { ended = true; });
        watchdog.start(24h, [&] {
            told = true;
            return 3;
        });
        EXPECT_TRUE(watchdog.claim(0));
    }
    EXPECT_FALSE(ended);
    EXPECT_FALSE(told);
}

// A time that passes while the claimed outcome is being told ends the
// process only after the telling; here the telling is held until well past
// the time, and the end must come after it.
TEST(Watchdog, ATimeThatPassesWhileTheOutcomeIsToldEndsAfterTheWholeOutcome) {
    std::atomic<bool> tellingDone = false;
    std::promise<bool> doneAtEnd;
    std::future<bool> ended = doneAtEnd.get_future();
    Zorv::Watchdog watchdog([&](int) { doneAtEnd.set_value(tellingDone.load()); }, 24h);
    ASSERT_TRUE(watchdog.claim(0));
    watchdog.start(0ms, [] { return 3; });
    std::this_thread::sleep_for(50ms);  // the time passes while telling
    tellingDone = true;
    watchdog.told();
    EXPECT_TRUE(ended.get());
}

// A telling that never ends is cut at the watchdog's own bound, with the
// claimed code.
TEST(Watchdog, ATellingThatHangsIsCutAtItsBoundWithTheClaimedCode) {
    Ended ended;
    std::future<int> code = ended.code.get_future();
    Zorv::Watchdog watchdog(ended.end(), 0ms);
    ASSERT_TRUE(watchdog.claim(1));
    watchdog.start(0ms, [] { return 3; });
    EXPECT_EQ(code.get(), 1);
}
