// Measures window programs from outside, as a user would see them start:
// milliseconds from creating the process to its first painted window (the
// program waits for input, its window is visible and has nothing left to
// paint), and its peak working set at that moment. Then it closes the
// window through its close box and waits for the program to end. The
// programs are run in turn, alternating, and the medians compared with
// the first one, the baseline; so are the first paint's lower deciles,
// which a machine busy with other work spoils least.
//
//   win32_startup_driver.exe [--runs N] [--warmup N] [--also-against NAME.exe] BASELINE.exe PROGRAM.exe...
//
// --also-against: every program's ratios to the one of that file name
// too, from the same run.
//
// Each program starts in its own folder. Exit code 1 when a program does
// not come up or does not end.

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/Processes.h"
#include "platform/windows/WideText.h"

namespace {

struct Sample {
    double ms = 0;
    double peakKiB = 0;
};

struct Search {
    DWORD process;
    HWND found;
};

BOOL CALLBACK visibleWindowOf(HWND window, LPARAM data) {
    auto& s = *reinterpret_cast<Search*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != s.process || !IsWindowVisible(window) || GetWindow(window, GW_OWNER)) return TRUE;
    s.found = window;
    return FALSE;
}

double millisecondsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart - start.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

std::wstring folderOf(const std::wstring& path) {
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"." : path.substr(0, slash);
}

bool runOnce(const std::wstring& program, Sample& sample) {
    Zorv::Platform::ProcessOptions options;
    options.workingFolder = Zorv::Platform::fromWide(folderOf(program));
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    std::string error;
    auto process = Zorv::Platform::Process::start(Zorv::Platform::fromWide(program), {}, options, error);
    if (!process) {
        std::fprintf(stderr, "cannot start %ls (%s)\n", program.c_str(), error.c_str());
        return false;
    }
    HANDLE handle = static_cast<HANDLE>(process->nativeHandle());
    bool ok = false;
    HWND window = nullptr;
    if (WaitForInputIdle(handle, 60000) == 0) {
        // Idle comes once the window has painted; make sure of it.
        for (int i = 0; i < 6000; ++i) {
            Search s{process->id(), nullptr};
            EnumWindows(visibleWindowOf, reinterpret_cast<LPARAM>(&s));
            if (s.found && !GetUpdateRect(s.found, nullptr, FALSE)) {
                window = s.found;
                break;
            }
            Sleep(1);
        }
    }
    if (window) {
        sample.ms = millisecondsSince(start);
        PROCESS_MEMORY_COUNTERS memory{};
        memory.cb = sizeof memory;
        GetProcessMemoryInfo(handle, &memory, sizeof memory);
        sample.peakKiB = static_cast<double>(memory.PeakWorkingSetSize) / 1024.0;
        PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        ok = process->wait(std::chrono::seconds(30)).has_value();
        if (!ok) std::fprintf(stderr, "%ls did not end after its window was closed\n", program.c_str());
    } else {
        std::fprintf(stderr, "%ls showed no painted window\n", program.c_str());
    }
    if (!ok) process->kill();
    return ok;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The value a tenth of `values` lie below (nearest rank).
double lowerDecile(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[(values.size() - 1) / 10];
}

std::wstring nameOf(const std::wstring& path) { return path.substr(path.find_last_of(L"\\/") + 1); }

}  // namespace

int wmain(int argc, wchar_t** argv) {
    int runs = 15;
    int warmup = 2;
    std::wstring alsoAgainst;
    std::vector<std::wstring> programs;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"--runs" && i + 1 < argc) {
            runs = std::max(1, _wtoi(argv[++i]));
        } else if (arg == L"--warmup" && i + 1 < argc) {
            warmup = std::max(0, _wtoi(argv[++i]));
        } else if (arg == L"--also-against" && i + 1 < argc) {
            alsoAgainst = argv[++i];
        } else {
            programs.push_back(arg);
        }
    }
    if (programs.size() < 2) {
        std::fprintf(stderr,
                     "usage: win32_startup_driver [--runs N] [--warmup N] [--also-against NAME.exe] "
                     "BASELINE.exe PROGRAM.exe...\n");
        return 2;
    }

    std::vector<std::vector<Sample>> samples(programs.size());
    for (int round = 0; round < warmup + runs; ++round) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            Sample s;
            if (!runOnce(programs[p], s)) return 1;
            if (round >= warmup) samples[p].push_back(s);
        }
    }

    std::printf("%d runs each after %d warm-up, alternating\n", runs, warmup);
    std::printf("%-28s %46s %22s\n", "program", "first paint ms (median / decile / min / max)",
                "peak working set KiB");
    std::vector<double> paint(programs.size()), decile(programs.size()), memory(programs.size());
    for (std::size_t p = 0; p < programs.size(); ++p) {
        std::vector<double> ms, kib;
        for (const Sample& s : samples[p]) {
            ms.push_back(s.ms);
            kib.push_back(s.peakKiB);
        }
        paint[p] = median(ms);
        decile[p] = lowerDecile(ms);
        memory[p] = median(kib);
        std::printf("%-28ls %16.1f / %6.1f / %6.1f / %6.1f %22.0f\n", nameOf(programs[p]).c_str(), paint[p],
                    decile[p], *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()),
                    memory[p]);
    }
    auto ratios = [&](std::size_t against) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            if (p == against) continue;
            std::printf("ratio %ls / %ls: first paint %.2fx (lower decile %.2fx), peak working set %.2fx\n",
                        nameOf(programs[p]).c_str(), nameOf(programs[against]).c_str(), paint[p] / paint[against],
                        decile[p] / decile[against], memory[p] / memory[against]);
        }
    };
    ratios(0);
    for (std::size_t p = 1; p < programs.size(); ++p) {
        if (!alsoAgainst.empty() && nameOf(programs[p]) == alsoAgainst) ratios(p);
    }
    return 0;
}
