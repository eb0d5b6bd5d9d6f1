// Overhead of the guarded executor on the success path: execute() on an
// action that answers 0, against a direct call through the same pointer.
// Also counts heap allocations per call on that path.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "config/Config.h"
#include "fm/FmApi.h"
#include "wrapper/Action.h"
#include "wrapper/Wrapper.h"

namespace {

std::atomic<long> allocations{0};

extern "C" std::int32_t answerZero(std::int32_t devNum, const char* code) {
    benchmark::DoNotOptimize(devNum);
    benchmark::DoNotOptimize(code);
    return 0;
}

}  // namespace

void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

static void BM_DirectCall(benchmark::State& state) {
    FmKorektaBlokuFn volatile fn = answerZero;
    short devNum = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fn(devNum, "05032021140709"));
    }
}
BENCHMARK(BM_DirectCall);

static void BM_Execute(benchmark::State& state) {
    Zorv::Config config("/nonexistent-folder-for-bench");
    config.devNum = 1;
    Zorv::FmApi api;
    api.korektaBloku = answerZero;
    Zorv::Wrapper wrapper(&config, api);
    Zorv::Action<short&, const char*> action("korektaBloku", api.korektaBloku, config.devNum,
                                             "05032021140709");
    long before = allocations.load();
    for (auto _ : state) {
        wrapper.execute(action);
    }
    state.counters["allocs_per_call"] = benchmark::Counter(
        static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Execute);

BENCHMARK_MAIN();
