/*
 * Windows side of the process helpers, where environment changes go through wide text and
 * processes can only be killed.
 */
#include "support/Process.h"

#include <windows.h>

#include <cstdlib>

#include "platform/windows/WideText.h"

namespace Zorv::Testing {

using Platform::toWide;

// Both the C runtime's copy (getenv) and the system's (children) change.
void setEnv(const std::string& name, const std::string& value) {
    ::_wputenv_s(toWide(name).c_str(), toWide(value).c_str());
    ::SetEnvironmentVariableW(toWide(name).c_str(), toWide(value).c_str());
}
// An empty value makes _wputenv_s remove the variable.
void unsetEnv(const std::string& name) {
    ::_wputenv_s(toWide(name).c_str(), L"");
    ::SetEnvironmentVariableW(toWide(name).c_str(), nullptr);
}

std::string programFile(const std::string& name) { return name + ".exe"; }
// Makes Process::stop skip the request and kill at once.
bool canAskToEnd() { return false; }

void killProcessId(std::uint32_t id) {
    if (id == 0) return;
    // SYNCHRONIZE is needed for the wait of up to 3000 ms below.
    HANDLE h = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
    if (!h) return;
    ::TerminateProcess(h, 1);
    ::WaitForSingleObject(h, 3000);
    ::CloseHandle(h);
}

}  // namespace Zorv::Testing
