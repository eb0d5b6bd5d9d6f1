// How long the simulator waits before it tries to accept again after a
// failed accept: a table of the wait before and the wait after.

#include <gtest/gtest.h>

#include <chrono>

#include "ppekk-sim/Server.h"

using namespace std::chrono_literals;

TEST(SimServerBackOff, FirstWaitThenDoublingUpToTheCap) {
    struct Row {
        std::chrono::milliseconds previous;
        std::chrono::milliseconds next;
    } rows[] = {
        // after an accept that succeeded
        {0ms, 10ms},
        // failures in a row
        {10ms, 20ms}, {20ms, 40ms}, {40ms, 80ms}, {80ms, 160ms}, {160ms, 320ms}, {320ms, 640ms},
        {640ms, 1000ms}, {1000ms, 1000ms},
        // around the cap
        {499ms, 998ms}, {500ms, 1000ms}, {501ms, 1000ms},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Standin::Server::nextAcceptRetry(r.previous), r.next) << r.previous.count() << " ms";
    }
    // What ppekk-sim promises: 10 ms at first, a second at most.
    EXPECT_EQ(Standin::Server::kFirstAcceptRetry, 10ms);
    EXPECT_EQ(Standin::Server::kMaxAcceptRetry, 1000ms);
}
