// The simulator's TCP side in this process: what it does when accepting
// fails, and that closed connections give their descriptors back. POSIX
// only: it lowers the process's descriptor limit and counts /proc/self/fd.

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <asio.hpp>

#include "RunningServer.h"

using namespace std::chrono_literals;
using StandinTest::greet;
using StandinTest::RunningServer;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;  // the asan preset: ASan with UBSan
#else
constexpr bool kSanitized = false;
#endif

// Lowers the soft descriptor limit to the lowest free descriptor, so that
// no new one can be made, for as long as it lives.
class OutOfDescriptors {
public:
    OutOfDescriptors() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        const int lowestFree = ::dup(0);
        ::close(lowestFree);
        rlimit lowered = saved_;
        lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
        ok_ = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0 && ::dup(0) == -1 && errno == EMFILE;
    }
    ~OutOfDescriptors() { restore(); }
    void restore() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    bool ok() const { return ok_; }

private:
    rlimit saved_{};
    bool ok_ = false;
};

TEST(SimServer, BacksOffWhileAcceptingFailsAndServesOnceItCanAgain) {
    if (kSanitized) {
        GTEST_SKIP() << "UBSan opens a pipe to check a type it has not seen, and aborts when it "
                        "cannot; out of descriptors it cannot";
    }
    std::mutex mutex;
    std::condition_variable told;
    std::vector<std::chrono::milliseconds> waits;
    std::vector<std::chrono::steady_clock::time_point> toldAt;
    Standin::ServerOptions options;
    options.onAcceptError = [&](const std::error_code& ec, std::chrono::milliseconds retryIn) {
        EXPECT_EQ(ec.value(), EMFILE) << ec.message();
        std::lock_guard lock(mutex);
        waits.push_back(retryIn);
        toldAt.push_back(std::chrono::steady_clock::now());
        told.notify_all();
    };
    RunningServer server(std::move(options));
    asio::io_context io;
    asio::ip::tcp::socket client(io);
    client.open(asio::ip::tcp::v4());  // its descriptor exists before the limit

    OutOfDescriptors limit;
    ASSERT_TRUE(limit.ok());
    // The kernel completes the handshake; the server cannot take it.
    client.connect(server.endpoint());
    {
        std::unique_lock lock(mutex);
        // Three failures in a row; the limit only keeps a server that never
        // tells from hanging the test.
        ASSERT_TRUE(told.wait_for(lock, 10s, [&] { return waits.size() >= 3; }));
        EXPECT_EQ(waits.front(), Standin::Server::kFirstAcceptRetry);
        for (std::size_t i = 1; i < waits.size(); ++i) {
            EXPECT_EQ(waits[i], std::min(waits[i - 1] * 2, Standin::Server::kMaxAcceptRetry));
            // It waited as long as it said before trying again, rather than
            // spinning: a timer never ends early.
            EXPECT_GE(toldAt[i] - toldAt[i - 1], waits[i - 1]) << i;
        }
    }
    limit.restore();

    const auto reply = greet(io, client);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->code, 0);
}

std::size_t openDescriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

TEST(SimServer, ConnectionsThatEndGiveTheirDescriptorsBack) {
    RunningServer server;  // the default idle time: a minute
    const std::size_t before = openDescriptors();
    for (int i = 0; i < 20; ++i) {
        asio::io_context io;
        asio::ip::tcp::socket client(io);
        client.connect(server.endpoint());
        ASSERT_TRUE(greet(io, client).has_value());
    }
    // The server notices each close on its own thread.
    std::size_t after = openDescriptors();
    for (int i = 0; i < 100 && after > before; ++i) {
        std::this_thread::sleep_for(50ms);
        after = openDescriptors();
    }
    EXPECT_LE(after, before);
}

}  // namespace
