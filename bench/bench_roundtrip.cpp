// Reading B51 through GetVarWrapper::getString (stand-in library and
// ppekk-sim in another process) against a bare loopback request/response
// of the same sizes with a server in another process, in the same run.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <asio.hpp>

#include "SimLauncher.h"
#include "config/Config.h"
#include "fm/FmLoader.h"
#include "wrapper/GetVarWrapper.h"
#include "wrapper/Wrapper.h"

namespace {

// Frame sizes of one getVariableResultObject("B51") exchange with the
// value "1;0;0;0": a 19-byte request and a 20-byte reply.
constexpr std::size_t kRequestBytes = 19;
constexpr std::size_t kReplyBytes = 20;

}  // namespace

static void BM_GetStringB51(benchmark::State& state) {
    const unsigned short port = Bench::freePort();
    const std::string host = "127.0.0.1:" + std::to_string(port);
    Bench::Sim sim({"--listen", host, "--var", "B51=1;0;0;0"});
    if (!sim.started() || !Bench::waitListening(port, std::chrono::seconds(5))) {
        state.SkipWithError("ppekk-sim did not start");
        return;
    }
    auto library = Zorv::FmLibrary::load(Zorv::exeFolder());
    Zorv::Config config("/nonexistent-folder-for-bench");
    config.host = host;
    config.devNum = 1;
    Zorv::Wrapper wrapper(&config, library->api());
    wrapper.open();
    Zorv::GetVarWrapper reader = wrapper.getVarWrapper();
    for (auto _ : state) {
        benchmark::DoNotOptimize(reader.getString("B51"));
    }
    wrapper.close();
}
BENCHMARK(BM_GetStringB51)->UseRealTime();

static void BM_BareLoopback(benchmark::State& state) {
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
    const auto endpoint = acceptor.local_endpoint();
    const pid_t child = fork();
    if (child == 0) {
        // The server: a framed read of the request, then the reply.
        asio::ip::tcp::socket peer = acceptor.accept();
        peer.set_option(asio::ip::tcp::no_delay(true));
        char in[kRequestBytes];
        char out[kReplyBytes] = {};
        std::error_code ec;
        for (;;) {
            asio::read(peer, asio::buffer(in, 4), ec);
            if (ec) break;
            asio::read(peer, asio::buffer(in + 4, kRequestBytes - 4), ec);
            if (ec) break;
            asio::write(peer, asio::buffer(out), ec);
            if (ec) break;
        }
        _exit(0);
    }
    acceptor.close();
    asio::ip::tcp::socket s(io);
    s.connect(endpoint);
    s.set_option(asio::ip::tcp::no_delay(true));
    char request[kRequestBytes] = {};
    char reply[kReplyBytes];
    for (auto _ : state) {
        asio::write(s, asio::buffer(request));
        asio::read(s, asio::buffer(reply, 4));
        asio::read(s, asio::buffer(reply + 4, kReplyBytes - 4));
        benchmark::DoNotOptimize(reply);
    }
    s.close();
    int status = 0;
    waitpid(child, &status, 0);
}
BENCHMARK(BM_BareLoopback)->UseRealTime();

BENCHMARK_MAIN();
