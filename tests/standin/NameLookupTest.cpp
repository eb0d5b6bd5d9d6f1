// The stand-in's connection when the host is a name: connTimeout bounds the
// lookup too, a lookup that never answers releases the caller at the
// deadline, and finishes later without harm. The resolver is handed in, so
// a stalled one needs no real name server.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <asio.hpp>

#include "fminterface/NameLookup.h"
#include "fminterface/PpekkLink.h"

using namespace std::chrono_literals;

namespace {

// A resolver that answers only when opened, or after ten seconds. Shared with
// the lookup threads, which may outlive the test's own references.
class Gate {
public:
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    // Blocks until open(); tells whether any call is blocked right now.
    Standin::Endpoints pass() {
        std::unique_lock lock(mutex_);
        ++waiting_;
        opened_.wait_for(lock, 10s, [&] { return open_; });
        --waiting_;
        return {};
    }
    int waiting() {
        std::lock_guard lock(mutex_);
        return waiting_;
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
    int waiting_ = 0;
};

Standin::ResolveFn stalled(const std::shared_ptr<Gate>& gate) {
    return [gate](const std::string&, const std::string&) { return gate->pass(); };
}

// Waits (a few seconds at most) until no lookup runs any more.
bool allLookupsFinish() {
    for (int i = 0; i < 200 && Standin::runningLookups() > 0; ++i) std::this_thread::sleep_for(25ms);
    return Standin::runningLookups() == 0;
}

const Standin::Limits kShort{200ms, 200ms};

TEST(StandinNameLookup, StalledResolverReleasesTheCallerAtTheDeadline) {
    auto gate = std::make_shared<Gate>();
    {
        Standin::PpekkLink link(stalled(gate));
        EXPECT_FALSE(link.connect("ppekk.example:30000", kShort));
        EXPECT_FALSE(link.isOpen());
        // Released while the lookup still hangs in the resolver.
        EXPECT_EQ(gate->waiting(), 1);
    }
    // The lookup ends after the link has gone.
    gate->open();
    EXPECT_TRUE(allLookupsFinish());
}

TEST(StandinNameLookup, AnsweredLookupConnectsToTheAddressFound) {
    asio::io_context io;
    asio::ip::tcp::acceptor listening(io, {asio::ip::make_address("127.0.0.1"), 0});
    const unsigned short port = listening.local_endpoint().port();
    std::mutex mutex;
    std::vector<std::string> asked;
    Standin::PpekkLink link([&](const std::string& host, const std::string& service) {
        std::lock_guard lock(mutex);
        asked.push_back(host + " " + service);
        return Standin::Endpoints{{asio::ip::make_address("127.0.0.1"), port}};
    });
    EXPECT_TRUE(link.connect("ppekk.example:" + std::to_string(port), {5000ms, 5000ms}));
    EXPECT_TRUE(link.isOpen());
    EXPECT_EQ(asked, std::vector<std::string>{"ppekk.example " + std::to_string(port)});
    link.close();
    EXPECT_TRUE(allLookupsFinish());
}

struct FailingLookup {
    const char* name;
    Standin::ResolveFn resolve;
};

void PrintTo(const FailingLookup& c, std::ostream* os) { *os << c.name; }

class StandinFailingLookup : public ::testing::TestWithParam<FailingLookup> {};

TEST_P(StandinFailingLookup, FailsTheConnect) {
    Standin::PpekkLink link(GetParam().resolve);
    EXPECT_FALSE(link.connect("ppekk.example:30000", {5000ms, 5000ms}));
    EXPECT_FALSE(link.isOpen());
    EXPECT_TRUE(allLookupsFinish());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StandinFailingLookup,
    ::testing::Values(
        FailingLookup{"NothingFound", [](const std::string&, const std::string&) { return Standin::Endpoints{}; }},
        FailingLookup{"ResolverThrows",
                      [](const std::string&, const std::string&) -> Standin::Endpoints {
                          throw std::runtime_error("resolver broke");
                      }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StandinNameLookup, NumericAddressNeedsNoLookup) {
    asio::io_context io;
    asio::ip::tcp::acceptor listening(io, {asio::ip::make_address("127.0.0.1"), 0});
    const std::string host = "127.0.0.1:" + std::to_string(listening.local_endpoint().port());
    std::atomic<int> lookups{0};
    Standin::PpekkLink link([&](const std::string&, const std::string&) {
        ++lookups;
        return Standin::Endpoints{};
    });
    EXPECT_TRUE(link.connect(host, {5000ms, 5000ms}));
    EXPECT_EQ(lookups.load(), 0);
}

TEST(StandinNameLookup, StalledLookupsBeyondTheLimitFailWithoutAThread) {
    auto gate = std::make_shared<Gate>();
    for (int i = 0; i < Standin::kMaxRunningLookups; ++i) {
        Standin::PpekkLink link(stalled(gate));
        EXPECT_FALSE(link.connect("ppekk.example:30000", {50ms, 50ms}));
    }
    EXPECT_EQ(gate->waiting(), Standin::kMaxRunningLookups);
    EXPECT_EQ(Standin::runningLookups(), Standin::kMaxRunningLookups);

    Standin::PpekkLink link(stalled(gate));
    EXPECT_FALSE(link.connect("ppekk.example:30000", kShort));
    EXPECT_EQ(gate->waiting(), Standin::kMaxRunningLookups);

    gate->open();
    EXPECT_TRUE(allLookupsFinish());
    // With the old lookups gone, a new one runs again.
    std::atomic<int> lookups{0};
    Standin::PpekkLink fresh([&](const std::string&, const std::string&) {
        ++lookups;
        return Standin::Endpoints{};
    });
    EXPECT_FALSE(fresh.connect("ppekk.example:30000", kShort));
    EXPECT_EQ(lookups.load(), 1);
}

}  // namespace
