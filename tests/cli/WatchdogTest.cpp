// korekta --timeout's watchdog: exactly one of the main thread and the
// watchdog tells the outcome. A limit of zero passes at once, so nothing
// here waits on time: each test waits for what the watchdog did.

#include <gtest/gtest.h>

#include <chrono>
#include <future>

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
