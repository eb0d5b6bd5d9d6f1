// The events for the Application event log on Windows: korekta.exe's
// message table renders each event's text as the programs format it for
// syslog, and korekta reports its events. Under wine, whose ReportEventW
// only prints what it is given on its debug channel, the report is seen
// there; Windows itself would keep it in the log.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "journal/SystemEvents.h"
#include "platform/windows/WideText.h"
#include "support/KorektaProcess.h"
#include "support/Process.h"
#include "support/SimProcess.h"

using Zorv::SystemEvent;
using Zorv::SystemEvents;
using Level = Zorv::Platform::EventLevel;

namespace {

bool underWine() { return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// What FormatMessage makes of the message `id` of `module` with `inserts`,
// as the Event Viewer does; without its closing line break.
std::string formatted(HMODULE module, DWORD id, const std::vector<std::string>& inserts) {
    std::vector<std::wstring> wide;
    for (const std::string& s : inserts) wide.push_back(Zorv::Platform::toWide(s));
    std::vector<DWORD_PTR> args;
    for (const std::wstring& w : wide) args.push_back(reinterpret_cast<DWORD_PTR>(w.c_str()));
    wchar_t* text = nullptr;
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY |
                                         FORMAT_MESSAGE_ALLOCATE_BUFFER,
                                     module, id, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                     reinterpret_cast<wchar_t*>(&text), 0, reinterpret_cast<va_list*>(args.data()));
    if (n == 0) return "FormatMessage failed: " + std::to_string(::GetLastError());
    std::string out = Zorv::Platform::fromWide(std::wstring_view(text, n));
    ::LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

}  // namespace

TEST(SystemEventsWindows, KorektasMessageTableRendersEachEvent) {
    const std::wstring path = Zorv::Platform::toWide(Zorv::Testing::binDir() + "\\korekta.exe");
    HMODULE module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << ::GetLastError();
    const SystemEvent events[] = {
        {Level::information, SystemEvents::kCorrectionDone, {"korekta", "05032021140709", "10.0.0.9:31000"}},
        {Level::error,
         SystemEvents::kCorrectionFailed,
         {"window", "PPEKSpecificError", "127.0.0.1:30000", "253", "48", "parameter k oprave z\xC3\xA1pisu"}},
        {Level::warning, SystemEvents::kPpekkUnreachable, {"korekta", "status", "[fd00::20]:30000", "100% %1 \xC4\x8D"}},
        {Level::error, SystemEvents::kLibraryNotLoaded, {"window", "C:\\ZORV\\FMINTERFACEDLL.DLL is missing"}},
    };
    for (const SystemEvent& e : events) {
        SCOPED_TRACE(e.id);
        const std::string text = SystemEvents::text(e);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(formatted(module, e.id, e.inserts), text);
    }
    ::FreeLibrary(module);
}

// korekta reports a correction and a PPEKK out of reach, each once; wine's
// stand-in for the event log shows the inserts it was given.
TEST(SystemEventsWindows, KorektaReportsItsEvents) {
    if (!underWine()) GTEST_SKIP() << "Windows keeps the events in its log; wine prints them";
    StandinTest::TempFolder tmp;
    StandinTest::SimProcess sim(tmp, StandinTest::withVars({"B51=1;7;0;0"}));
    ASSERT_TRUE(sim.isRunning());
    E2E::AppFolder app(tmp, E2E::iniFor(sim.host(), false));
    const std::vector<std::string> shown = {"WINEDEBUG=+eventlog"};

    const E2E::Result done = app.run({"fix-error", "1;7;0;0"}, shown);
    EXPECT_EQ(done.exitCode, 0);
    EXPECT_NE(done.err.find("ReportEventW"), std::string::npos) << done.err;
    EXPECT_NE(done.err.find("1;7;0;0"), std::string::npos) << done.err;

    E2E::RefusingPort refusing;
    const E2E::Result unreachable =
        app.run({"--host", StandinTest::loopback(refusing.port()), "--no-recovery", "status"}, shown);
    EXPECT_EQ(unreachable.exitCode, 3);
    EXPECT_NE(unreachable.err.find("ReportEventW"), std::string::npos) << unreachable.err;
    EXPECT_NE(unreachable.err.find("openFM(127.0.0.1:"), std::string::npos) << unreachable.err;

    // A read that works is no event.
    const E2E::Result read = app.run({"--host", sim.host(), "get-error"}, shown);
    EXPECT_EQ(read.exitCode, 0);
    EXPECT_EQ(read.err.find("ReportEventW"), std::string::npos) << read.err;
}
