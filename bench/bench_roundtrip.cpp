// Reading B51 through GetVarWrapper::getString (stand-in library and
// ppekk-sim in another process) against a bare loopback request/response
// of the same sizes with a server in another process, in the same run.

#include <benchmark/benchmark.h>

#include <asio.hpp>

#include "BareExchange.h"
#include "SimLauncher.h"
#include "config/Config.h"
#include "fm/FmLoader.h"
#include "wrapper/GetVarWrapper.h"
#include "wrapper/Wrapper.h"

using Bench::kReplyBytes;
using Bench::kRequestBytes;

static void BM_GetStringB51(benchmark::State& state) {
    // The frame sizes in BareExchange.h hold for this value; change them together.
    Bench::LoopbackSim sim({"--var", "B51=1;0;0;0"});
    if (!sim.readyFor(state)) return;
    sim.config.devNum = 1;
    Zorv::Wrapper wrapper(&sim.config, sim.library->api());
    // Opening and closing stay outside the loop, so only the reads are timed.
    wrapper.open();
    Zorv::GetVarWrapper reader = wrapper.getVarWrapper();
    for (auto _ : state) {
        benchmark::DoNotOptimize(reader.getString("B51"));
    }
    wrapper.close();
}
// Wall time, because CPU time would leave out the wait for the other process.
BENCHMARK(BM_GetStringB51)->UseRealTime();

static void BM_BareLoopback(benchmark::State& state) {
    const unsigned short port = Zorv::Testing::freePort();
    Bench::Sim server({std::to_string(port)}, "bench_bare_server");
    // The probe in waitListening is itself a connection to this one-at-a-time server. Its socket
    // closes on return, which ends the server's read and lets it accept the connection made below.
    if (!server.started() || !Bench::waitListening(port, std::chrono::seconds(5))) {
        state.SkipWithError("bench_bare_server did not start");
        return;
    }
    asio::io_context io;
    asio::ip::tcp::socket s(io);
    s.connect({asio::ip::make_address("127.0.0.1"), port});
    s.set_option(asio::ip::tcp::no_delay(true));
    char request[kRequestBytes] = {};
    char reply[kReplyBytes];
    for (auto _ : state) {
        asio::write(s, asio::buffer(request));
        // The 20-byte reply is read as 4 and then 16 bytes, in two steps like the server's own
        // read of the request (4 and 15).
        asio::read(s, asio::buffer(reply, 4));
        asio::read(s, asio::buffer(reply + 4, kReplyBytes - 4));
        benchmark::DoNotOptimize(reply);
    }
    s.close();
}
BENCHMARK(BM_BareLoopback)->UseRealTime();

BENCHMARK_MAIN();
