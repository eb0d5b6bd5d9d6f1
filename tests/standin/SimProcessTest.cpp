// ppekk-sim as a process: its command line, its robustness against bad
// frames, closing idle connections, and a clean exit on the usual signals.

#include <gtest/gtest.h>

#include <ostream>

#include <asio.hpp>
#include <chrono>

#include "RunningServer.h"
#include "support/SimProcess.h"
#include "protocol/Protocol.h"

using namespace std::string_literals;
using StandinTest::SimProcess;
using StandinTest::TempFolder;

namespace {

// Lowest byte first, as the frame header and the integers in a body need it: le32(10) gives 0A 00
// 00 00.
std::string le32(std::uint32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out;
}

// Asked to end, the simulator ends cleanly; where a process can only be
// killed there is nothing to check.
void expectCleanEnd(SimProcess& sim) {
    // Stops the simulator, so this belongs at the end of a test.
    if (Zorv::Testing::canAskToEnd()) {
        EXPECT_EQ(sim.stop(), 0);
    }
}

// Sends `bytes` and returns what comes back until the simulator closes.
std::string exchangeRaw(unsigned short port, const std::string& bytes, bool halfClose) {
    asio::io_context io;
    asio::ip::tcp::socket s(io);
    s.connect({asio::ip::make_address("127.0.0.1"), port});
    asio::write(s, asio::buffer(bytes));
    // Closes only the sending direction: the simulator sees the stream end in the middle of a
    // frame, while its answer could still be read here.
    if (halfClose) s.shutdown(asio::ip::tcp::socket::shutdown_send);
    std::string got;
    std::error_code ec;
    char buf[256];
    for (;;) {
        const std::size_t n = s.read_some(asio::buffer(buf), ec);
        // End of stream and a reset connection both end the loop, since a peer that closes with
        // unread bytes may cause a reset. The reads have no time limit, so `bytes` must be
        // something that makes the simulator close.
        if (ec) break;
        got.append(buf, n);
    }
    return got;
}

struct BadFrame {
    const char* name;
    std::string bytes;
    bool halfClose;  // the peer stops sending, so a partial frame ends
};

void PrintTo(const BadFrame& c, std::ostream* os) {
    *os << c.name;
}

class SimBadFrames : public testing::TestWithParam<BadFrame> {};

TEST_P(SimBadFrames, CloseOnlyThatConnection) {
    TempFolder folder;
    SimProcess sim(folder, {});
    ASSERT_TRUE(sim.isRunning());
    // An empty result means that the connection was closed without any reply.
    EXPECT_EQ(exchangeRaw(sim.port(), GetParam().bytes, GetParam().halfClose), "");
    // Still serving: a proper greeting is answered with 0.
    const auto greeting = Standin::encodeRequest({Standin::Entry::openFM, {"x:1"s}});
    // Both requests go out in one write. The second makes the simulator close, which ends the
    // exchange, and it gets no reply of its own: only the greeting's is expected.
    EXPECT_EQ(exchangeRaw(sim.port(), *greeting + *Standin::encodeRequest({Standin::Entry::closeFM, {}}), false),
              *Standin::encodeReply({0, std::nullopt}));
    // Exactly these two lines: the bad frame must leave nothing in the journal.
    EXPECT_EQ(sim.journal(), (std::vector<std::string>{"openFM \"x:1\"", "closeFM"}));
    expectCleanEnd(sim);
}

// Entry 1 with one argument, a text of 3 bytes: 3 + 4 + 3 = 10 bytes in all.
const std::string kGreetingBody = "\x01\x01\x02"s + le32(3) + "x:1";

// Most cases carry a header that matches their bytes, so the fault is found only on decoding;
// TrailingBytes announces 11 for the 10-byte greeting plus "!". Oversized and HugeLength must be
// refused on the header alone. The two truncated cases need the half-close, because with the
// stream still open the simulator would simply wait for the rest.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimBadFrames,
    testing::Values(BadFrame{"Oversized", le32(Standin::kMaxFrameBody + 1), false},
                    BadFrame{"HugeLength", le32(0xFFFFFFFF) + "abc", false},
                    BadFrame{"UnknownEntry", le32(2) + "\x09\x00"s, false},
                    BadFrame{"ResultObjectEntryIsNotSent", le32(2) + "\x00\x00"s, false},
                    BadFrame{"WrongSignature", le32(7) + "\x01\x01\x01"s + le32(5), false},
                    BadFrame{"TrailingBytes", le32(static_cast<std::uint32_t>(kGreetingBody.size() + 1)) + kGreetingBody + "!", false},
                    BadFrame{"EmptyBody", le32(0), false},
                    BadFrame{"TruncatedBody", le32(10) + "\x01\x01"s, true},
                    BadFrame{"TruncatedHeader", "\x0A\x00"s, true}),
    [](const auto& info) { return std::string(info.param.name); });

using EndRequest = Zorv::Testing::Process::EndRequest;

TEST(SimSignals, EndCleanly) {
    if (!Zorv::Testing::canAskToEnd()) GTEST_SKIP() << "no signals to end a process on this platform";
    // A new process for each signal, since the first one ends it.
    for (EndRequest request : {EndRequest::terminate, EndRequest::interrupt}) {
        TempFolder folder;
        SimProcess sim(folder, {});
        ASSERT_TRUE(sim.isRunning());
        EXPECT_EQ(sim.stop(request), 0) << static_cast<int>(request);
    }
}

TEST(SimSignals, EndCleanlyWhileStillWaitingToListen) {
    if (!Zorv::Testing::canAskToEnd()) GTEST_SKIP() << "no signals to end a process on this platform";
    TempFolder folder;
    // The guard waits until the handlers are in place (--started-file).
    SimProcess sim(folder, StandinTest::delayed(0, 60000));
    ASSERT_TRUE(sim.isRunning());
    // No port file shows that it is not listening yet.
    EXPECT_FALSE(folder.exists("port"));
    EXPECT_EQ(sim.stop(), 0);
}

struct IdleCase {
    const char* name;
    std::string sent;  // before falling silent
};

void PrintTo(const IdleCase& c, std::ostream* os) {
    *os << c.name;
}

class SimIdleConnection : public testing::TestWithParam<IdleCase> {};

TEST_P(SimIdleConnection, IsClosedAfterTheIdleTimeout) {
    TempFolder folder;
    SimProcess::Options options;
    // Far below the 10 s allowed for the close, so a slow machine does not fail the test. The wait
    // ends as soon as the peer closes.
    options.extraArgs = {"--idle-timeout-ms", "300"};
    SimProcess sim(folder, options);
    ASSERT_TRUE(sim.isRunning());
    asio::io_context io;
    asio::ip::tcp::socket s(io);
    s.connect({asio::ip::make_address("127.0.0.1"), sim.port()});
    if (!GetParam().sent.empty()) asio::write(s, asio::buffer(GetParam().sent));
    EXPECT_TRUE(StandinTest::closedByPeerWithin(io, s, std::chrono::seconds(10)));
    expectCleanEnd(sim);
}

// Half a header or half a body must not hold a connection open. In the answered case the reply is
// read and dropped, and the silence after it is what counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimIdleConnection,
    testing::Values(IdleCase{"NothingSent", ""},
                    IdleCase{"AfterAnAnsweredRequest", *Standin::encodeRequest({Standin::Entry::openFM, {"x:1"s}})},
                    IdleCase{"HalfAHeader", "\x0A\x00"s},
                    IdleCase{"HalfABody", le32(10) + "\x01\x01"s}),
    [](const auto& info) { return std::string(info.param.name); });

struct CommandLine {
    const char* name;
    // An "@" stands for the test's own folder, whose path is not known when the table is built.
    std::vector<std::string> args;
    bool succeeds;
};

void PrintTo(const CommandLine& c, std::ostream* os) {
    *os << c.name;
}

class SimCommandLine : public testing::TestWithParam<CommandLine> {};

TEST_P(SimCommandLine, RefusesBadArgumentsWithoutStarting) {
    TempFolder folder;
    // The first line has a number after the name, the second a word in its place, so the whole
    // file must be read before the script can be accepted.
    folder.write("bad-script", "korektaBloku 253\nkorektaBloku soon\n");
    std::vector<std::string> args;
    for (std::string a : GetParam().args) {
        const auto at = a.find("@");
        // Only the first "@" of an argument is replaced, wherever it stands: in "B51=@missing" the
        // name and the equals sign stay as they are.
        if (at != std::string::npos) a.replace(at, 1, folder.file(""));
        args.push_back(a);
    }
    const int code = StandinTest::runSimToExit(args);
    if (GetParam().succeeds) {
        EXPECT_EQ(code, 0);
    } else {
        // A refusal has to be an exit code of the simulator's own. The -1 that stands for a
        // process that was killed or never started does not pass.
        EXPECT_GT(code, 0);
    }
}

// Help is the one command line that succeeds. The others fail on the option itself, on the form of
// its value or on a file that cannot be opened.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimCommandLine,
    testing::Values(CommandLine{"Help", {"--help"}, true},
                    CommandLine{"UnknownOption", {"--bogus"}, false},
                    CommandLine{"VarWithoutEquals", {"--var", "B51"}, false},
                    CommandLine{"VarWithoutName", {"--var", "=1"}, false},
                    CommandLine{"MissingVarFile", {"--var-file", "B51=@missing"}, false},
                    CommandLine{"MissingScript", {"--script", "@missing"}, false},
                    CommandLine{"BadScriptLine", {"--script", "@bad-script"}, false},
                    CommandLine{"ListenWithoutPort", {"--listen", "127.0.0.1"}, false},
                    CommandLine{"NegativeDelay", {"--start-delay-ms", "-5"}, false},
                    CommandLine{"NegativeIdleTimeout", {"--idle-timeout-ms", "-1"}, false},
                    CommandLine{"IdleTimeoutNotANumber", {"--idle-timeout-ms", "soon"}, false},
                    CommandLine{"JournalInMissingFolder", {"--journal", "@no/such/journal"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The simulator holds its port alone: no other socket binds it, not even
// one that asks to share it (Windows would let that one in unless the port
// is held exclusively).
TEST(SimPort, NoOtherSocketCanBindItsPort) {
    TempFolder folder;
    SimProcess sim(folder, {});
    ASSERT_TRUE(sim.isRunning());
    asio::io_context io;
    asio::ip::tcp::acceptor other(io);
    other.open(asio::ip::tcp::v4());
    // Has to be set before bind to have any effect on it.
    other.set_option(asio::ip::tcp::acceptor::reuse_address(true));
    std::error_code ec;
    // The overload with an error code reports the refusal as a value; the other one would throw
    // and end the test early.
    other.bind({asio::ip::make_address("127.0.0.1"), sim.port()}, ec);
    EXPECT_TRUE(ec) << "a second socket bound the simulator's port " << sim.port();
}

TEST(SimCommandLine, RefusesAnAddressInUse) {
    asio::io_context io;
    // Binds and listens at once on a port the kernel picks, and has to stay alive until the
    // simulator has exited, or the port would be free again.
    asio::ip::tcp::acceptor taken(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    const std::string host = StandinTest::loopback(taken.local_endpoint().port());
    // Checks for exactly 2, not just any failure, so a crash or a rejected option with another
    // code is not taken for this refusal.
    EXPECT_EQ(StandinTest::runSimToExit({"--listen", host}), 2);
}

}  // namespace
