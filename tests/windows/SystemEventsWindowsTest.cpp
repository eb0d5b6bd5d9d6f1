// The events for the Application event log on Windows: korekta.exe's
// message table renders each event's text as FormatMessage gives it to the
// event viewer, the same text the programs make for syslog. That korekta
// reports them is tests/windows/event-log.sh's.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

#include "journal/SystemEvents.h"
#include "platform/windows/WideText.h"
#include "support/Process.h"

using Zorv::SystemEvent;
using Zorv::SystemEvents;
using Level = Zorv::Platform::EventLevel;

namespace {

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
