#include "support/Process.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace Zorv::Testing {

namespace {

using namespace std::chrono_literals;

// One argument as the C runtime splits a command line: quoted when it
// holds blanks or quotes, backslashes doubled before a quote.
std::string quoteArgument(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

// The environment block: this process's variables with `extra` added or
// replacing ones of the same name (names compare without case).
std::string environmentBlock(const std::vector<std::string>& extra) {
    std::vector<std::string> vars;
    char* block = ::GetEnvironmentStringsA();
    for (const char* p = block; p && *p; p += std::strlen(p) + 1) vars.emplace_back(p);
    if (block) ::FreeEnvironmentStringsA(block);
    for (const std::string& item : extra) {
        const std::string name = item.substr(0, item.find('=') + 1);
        std::erase_if(vars, [&](const std::string& v) {
            return v.size() >= name.size() && _strnicmp(v.c_str(), name.c_str(), name.size()) == 0;
        });
        vars.push_back(item);
    }
    std::string out;
    for (const auto& v : vars) {
        out += v;
        out += '\0';
    }
    out += '\0';
    return out;
}

HANDLE openInheritable(const std::string& path, bool write) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    const char* file = path.empty() ? "NUL" : path.c_str();
    return ::CreateFileA(file, write ? GENERIC_WRITE : GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &sa,
                         write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Every child goes into one job that dies with the test program.
HANDLE job() {
    static HANDLE j = [] {
        HANDLE h = ::CreateJobObjectA(nullptr, nullptr);
        if (h) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
            limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            ::SetInformationJobObject(h, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        }
        return h;
    }();
    return j;
}

}  // namespace

void setEnv(const std::string& name, const std::string& value) {
    ::_putenv_s(name.c_str(), value.c_str());
    ::SetEnvironmentVariableA(name.c_str(), value.c_str());
}
void unsetEnv(const std::string& name) {
    ::_putenv_s(name.c_str(), "");
    ::SetEnvironmentVariableA(name.c_str(), nullptr);
}
std::string getEnv(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    return v ? v : "";
}

std::string programFile(const std::string& name) { return name + ".exe"; }
bool canAskToEnd() { return false; }

Process::Process(const std::string& program, const std::vector<std::string>& args,
                 const ProcessOptions& options) {
    std::string commandLine = quoteArgument(program);
    for (const auto& a : args) {
        commandLine += ' ';
        commandLine += quoteArgument(a);
    }
    std::string env = environmentBlock(options.env);

    HANDLE in = openInheritable(options.stdinPath, false);
    HANDLE out = openInheritable(options.stdoutPath, true);
    HANDLE err = openInheritable(options.stderrPath, true);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION info{};
    const BOOL ok = ::CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                     CREATE_SUSPENDED, env.data(), nullptr, &startup, &info);
    for (HANDLE h : {in, out, err}) {
        if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    }
    if (!ok) {
        ADD_FAILURE() << "cannot start " << program << " (error " << ::GetLastError() << ")";
        return;
    }
    if (HANDLE j = job()) ::AssignProcessToJobObject(j, info.hProcess);
    ::ResumeThread(info.hThread);
    ::CloseHandle(info.hThread);
    handle_ = info.hProcess;
    id_ = info.dwProcessId;
}

Process::~Process() {
    if (running()) stop();
    if (handle_) ::CloseHandle(static_cast<HANDLE>(handle_));
}

bool Process::started() const { return handle_ != nullptr; }

bool Process::running() { return started() && !exitCode_ && !wait(0ms); }

std::optional<int> Process::wait(std::chrono::milliseconds limit) {
    if (exitCode_ || !started()) return exitCode_;
    if (::WaitForSingleObject(static_cast<HANDLE>(handle_), static_cast<DWORD>(limit.count())) !=
        WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    exitCode_ = ::GetExitCodeProcess(static_cast<HANDLE>(handle_), &code) ? static_cast<int>(code) : -1;
    return exitCode_;
}

int Process::stop(EndRequest) {
    if (!started()) return -1;
    if (exitCode_) return *exitCode_;
    ::TerminateProcess(static_cast<HANDLE>(handle_), 1);
    wait(3000ms);
    exitCode_ = -1;
    return -1;
}

void killProcessId(std::uint32_t id) {
    if (id == 0) return;
    HANDLE h = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
    if (!h) return;
    ::TerminateProcess(h, 1);
    ::WaitForSingleObject(h, 3000);
    ::CloseHandle(h);
}

}  // namespace Zorv::Testing
