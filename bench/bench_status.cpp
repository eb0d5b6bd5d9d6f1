// What korekta status costs next to korekta get-error: each command as
// korekta runs it (open, its reads, the outcome printed), through the
// stand-in library against ppekk-sim in another process, in the same run.
// status reads B51 and F11 where get-error reads B51 alone.

#include <benchmark/benchmark.h>

#include <sstream>

#include "SimLauncher.h"
#include "cli/Cli.h"
#include "config/Config.h"
#include "fm/FmLoader.h"
#include "platform/Env.h"
#include "wrapper/Wrapper.h"

namespace {

void runCommand(benchmark::State& state, const std::vector<std::string>& args, int exitCode) {
    Bench::LoopbackSim sim({"--var", "B51=1;7;0;0"});
    if (!sim.readyFor(state)) return;
    sim.config.localhost = false;
    Zorv::Wrapper wrapper(&sim.config, sim.library->api());
    std::ostringstream out;
    std::ostringstream err;
    Zorv::CliIo io{out, err, [&] { return &wrapper; }, Zorv::Env::system(), [] { return nullptr; }};
    for (auto _ : state) {
        out.str("");
        if (Zorv::runCli(args, io) != exitCode) {
            state.SkipWithError(("unexpected outcome: " + out.str() + err.str()).c_str());
            break;
        }
        // Each command closes its connection at its end, as the process does.
        wrapper.close();
    }
}

void BM_GetError(benchmark::State& state) { runCommand(state, {"get-error"}, 0); }
void BM_Status(benchmark::State& state) { runCommand(state, {"status"}, 1); }
void BM_StatusNoRecovery(benchmark::State& state) { runCommand(state, {"status", "--no-recovery"}, 1); }
void BM_StatusJson(benchmark::State& state) { runCommand(state, {"--json", "status"}, 1); }

}  // namespace

BENCHMARK(BM_GetError)->UseRealTime();
BENCHMARK(BM_Status)->UseRealTime();
BENCHMARK(BM_StatusNoRecovery)->UseRealTime();
BENCHMARK(BM_StatusJson)->UseRealTime();

BENCHMARK_MAIN();
