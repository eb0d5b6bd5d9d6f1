// Overhead of the guarded executor on the success path: execute() on an
// action that answers 0, against a direct call through the same pointer.
// Also counts heap allocations per call on that path, with no observer set,
// with one that discards what it hears (what --trace costs before writing),
// and with the support journal on, as during a command: one line written
// per call (to a temp folder), or lost when its folder cannot be written.
// Beside it, the journal's baseline: one bare write of a line of the same
// size to a file opened for appending in the same kind of folder.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "config/Config.h"
#include "fm/FmApi.h"
#include "journal/Journal.h"
#include "platform/Processes.h"
#include "wrapper/Action.h"
#include "wrapper/ExecutionObserver.h"
#include "wrapper/Wrapper.h"

namespace {

std::atomic<long> allocations{0};

extern "C" std::int32_t answerZero(std::int32_t devNum, const char* code) {
    benchmark::DoNotOptimize(devNum);
    benchmark::DoNotOptimize(code);
    return 0;
}

class DiscardingObserver final : public Zorv::ExecutionObserver {
public:
    void on(const Zorv::ExecutionEvent& event) override { benchmark::DoNotOptimize(event); }
};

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

static void runExecute(benchmark::State& state, Zorv::ExecutionObserver* observer) {
    Zorv::Config config("/nonexistent-folder-for-bench");
    config.devNum = 1;
    Zorv::FmApi api;
    api.korektaBloku = answerZero;
    Zorv::Wrapper wrapper(&config, api);
    wrapper.setObserver(observer);
    Zorv::Action<short&, const char*> action("korektaBloku", api.korektaBloku, config.devNum,
                                             "05032021140709");
    long before = allocations.load();
    for (auto _ : state) {
        wrapper.execute(action);
    }
    state.counters["allocs_per_call"] = benchmark::Counter(
        static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
    wrapper.setObserver(nullptr);
}

static void BM_Execute(benchmark::State& state) { runExecute(state, nullptr); }
BENCHMARK(BM_Execute);

// What --trace costs per call before anything is written.
static void BM_ExecuteObserved(benchmark::State& state) {
    DiscardingObserver observer;
    runExecute(state, &observer);
}
BENCHMARK(BM_ExecuteObserved);

namespace {

std::filesystem::path benchFolder(const char* name) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         (std::string(name) + "_" + std::to_string(Zorv::Platform::currentProcessId()));
    std::filesystem::create_directories(folder);
    return folder;
}

// The line the journal writes for one call of runExecute's action.
std::string oneJournalLine() {
    const std::filesystem::path folder = benchFolder("bench_execute_line");
    {
        Zorv::Journal journal(folder.string(), "window");
        journal.on(Zorv::Event::Attempt{"korektaBloku(1,05032021140709)", 0, 12'345});
    }
    std::ifstream in(folder / Zorv::Journal::kFileName, std::ios::binary);
    std::string line;
    std::getline(in, line);
    std::filesystem::remove_all(folder);
    return line + "\n";
}

}  // namespace

// The baseline of a journal line: one write(2) of the same bytes, the file
// opened once for appending.
static void BM_BareWrite(benchmark::State& state) {
    const std::filesystem::path folder = benchFolder("bench_execute_bare");
    const std::string line = oneJournalLine();
    const int fd = ::open((folder / "bare.log").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    for (auto _ : state) {
        benchmark::DoNotOptimize(::write(fd, line.data(), line.size()));
    }
    ::close(fd);
    state.counters["line_bytes"] = static_cast<double>(line.size());
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_BareWrite);

// The journal on: each call's line written to korekta-bloku.log in a temp
// folder, which is renamed at 1 MiB as usual.
static void BM_ExecuteJournal(benchmark::State& state) {
    const std::filesystem::path folder = benchFolder("bench_execute_journal");
    {
        Zorv::Journal journal(folder.string(), "window");
        journal.hold();
        runExecute(state, &journal);
        journal.release();
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ExecuteJournal);

// The journal on, its folder missing: every line is lost, quietly.
static void BM_ExecuteJournalUnwritable(benchmark::State& state) {
    Zorv::Journal journal("/nonexistent-folder-for-bench", "window");
    journal.hold();
    runExecute(state, &journal);
    journal.release();
}
BENCHMARK(BM_ExecuteJournalUnwritable);

BENCHMARK_MAIN();
