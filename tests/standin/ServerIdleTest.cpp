// How long the simulator lets a connection sit idle, measured on a clock
// that moves only when the test moves it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>

#include <asio.hpp>

#include "RunningServer.h"

using namespace std::chrono_literals;

namespace {

// Read on the server's thread, moved on the test's.
class TestClock {
public:
    std::chrono::steady_clock::time_point now() const { return start_ + std::chrono::nanoseconds(moved_.load()); }
    void advance(std::chrono::nanoseconds by) { moved_ += by.count(); }

private:
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::atomic<std::int64_t> moved_{0};
};

TEST(SimServerIdle, EachRequestStartsTheIdleTimeOver) {
    TestClock clock;
    Standin::ServerOptions options;
    options.idleTimeout = 300ms;
    options.now = [&clock] { return clock.now(); };
    StandinTest::RunningServer server(std::move(options));
    asio::io_context io;
    asio::ip::tcp::socket client(io);
    client.connect(server.endpoint());
    // Twice the idle time in all, never more than a third of it without a
    // request: each greeting is answered, so the connection is still open.
    // The server starts the idle time over before its reply goes out, so
    // the clock moves only after that.
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(StandinTest::greet(io, client).has_value()) << "request " << i;
        clock.advance(100ms);
    }
    ASSERT_TRUE(StandinTest::greet(io, client).has_value());
    // Then the whole idle time without one: closed at the server's next
    // look, which the limit only keeps from hanging the test.
    clock.advance(300ms);
    EXPECT_TRUE(StandinTest::closedByPeerWithin(io, client, 10s));
}

}  // namespace
