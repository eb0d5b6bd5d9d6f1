/*
 * Writes one event to the Windows event log, opening the source and closing it again on each call,
 * so no handle is kept between events.
 */
#include "platform/SystemLog.h"

#include <windows.h>

#include "platform/windows/WideText.h"

namespace Zorv::Platform {

void reportSystemEvent(const std::string& windowsSource, const std::string&, EventLevel level, std::uint32_t id,
                       const std::vector<std::string>& inserts, const std::string&) {
    // An unregistered source still logs, with the inserts alone.
    HANDLE source = ::RegisterEventSourceW(nullptr, toWide(windowsSource).c_str());
    // The event is dropped silently, as the caller gets no result.
    if (!source) return;
    std::vector<std::wstring> wide;
    for (const std::string& s : inserts) wide.push_back(toWide(s));
    // Pointers are taken only once wide is complete, since its growth could move the strings; wide
    // must also outlive the ReportEventW call.
    std::vector<LPCWSTR> strings;
    for (const std::wstring& w : wide) strings.push_back(w.c_str());
    const WORD type = level == EventLevel::error     ? EVENTLOG_ERROR_TYPE
                      : level == EventLevel::warning ? EVENTLOG_WARNING_TYPE
                                                     : EVENTLOG_INFORMATION_TYPE;
    (void)::ReportEventW(source, type, 0, id, nullptr, static_cast<WORD>(strings.size()), 0, strings.data(),
                         nullptr);
    (void)::DeregisterEventSource(source);
}

}  // namespace Zorv::Platform
