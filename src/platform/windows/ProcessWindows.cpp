#include "platform/Platform.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

#include "platform/CommandLine.h"
#include "platform/windows/Handle.h"
#include "platform/windows/WideText.h"

namespace Zorv::Platform {

namespace {

bool isAbsolute(const std::string& path) {
    if (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) return true;
    return path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && path[0] == path[1];
}

// This process's environment block with `extra` (NAME=VALUE) replacing
// variables of the same name, compared without case, or added.
std::wstring environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::wstring> vars;
    wchar_t* strings = ::GetEnvironmentStringsW();
    for (const wchar_t* p = strings; p && *p; p += wcslen(p) + 1) vars.emplace_back(p);
    if (strings) ::FreeEnvironmentStringsW(strings);
    for (const std::string& item : extra) {
        const std::wstring wide = toWide(item);
        const std::size_t n = wide.find(L'=') + 1;
        auto same = [&](const std::wstring& v) { return v.size() >= n && ::_wcsnicmp(v.c_str(), wide.c_str(), n) == 0; };
        auto at = std::find_if(vars.begin(), vars.end(), same);
        if (at == vars.end()) {
            vars.push_back(wide);
        } else {
            *at = wide;
            vars.erase(std::remove_if(at + 1, vars.end(), same), vars.end());
        }
    }
    std::wstring block;
    for (const std::wstring& v : vars) block.append(v).push_back(L'\0');
    block.push_back(L'\0');
    return block;
}

// Every child that ends with its parent goes into one job, which closes
// when this process ends.
HANDLE parentJob() {
    static HANDLE job = [] {
        HANDLE h = ::CreateJobObjectW(nullptr, nullptr);
        if (h) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
            limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            ::SetInformationJobObject(h, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        }
        return h;
    }();
    return job;
}

// An inheritable handle for one of the child's standard streams; null when
// the stream is this process's own and it has none.
HANDLE childStream(const StreamTarget& target, DWORD standard, bool output, std::string& error) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    switch (target.kind) {
        case StreamTarget::Kind::nullDevice:
        case StreamTarget::Kind::file: {
            const std::wstring path =
                target.kind == StreamTarget::Kind::file ? widePath(target.path) : std::wstring(L"NUL");
            HANDLE h = ::CreateFileW(path.c_str(), output ? GENERIC_WRITE : GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                                     output ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (h == INVALID_HANDLE_VALUE) {
                error = systemMessage(::GetLastError()) + ": " + target.path;
                return nullptr;
            }
            return h;
        }
        case StreamTarget::Kind::standardError:
            standard = STD_ERROR_HANDLE;
            [[fallthrough]];
        case StreamTarget::Kind::inherit:
            break;
    }
    HANDLE own = ::GetStdHandle(standard);
    HANDLE copy = nullptr;
    if (!Handle::usable(own) ||
        !::DuplicateHandle(::GetCurrentProcess(), own, ::GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
        return nullptr;
    }
    return copy;
}

}  // namespace

std::unique_ptr<Process> Process::start(const std::string& program, const std::vector<std::string>& args,
                                        const ProcessOptions& options, std::string& error) {
    std::wstring commandLine;
    if (!options.windowsCommandLine.empty()) {
        commandLine = toWide(options.windowsCommandLine);
    } else {
        commandLine = quoteArgument(toWide(program));
        for (const std::string& a : args) commandLine += L" " + quoteArgument(toWide(a));
    }
    std::wstring environment = environmentWith(options.environment);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    const StreamTarget* targets[] = {&options.input, &options.output, &options.error};
    const bool redirected = std::any_of(std::begin(targets), std::end(targets),
                                        [](const StreamTarget* t) { return t->kind != StreamTarget::Kind::inherit; });
    const bool ownsNone =
        !Handle::usable(::GetStdHandle(STD_ERROR_HANDLE)) && !Handle::usable(::GetStdHandle(STD_OUTPUT_HANDLE));
    const bool onlyOwn = std::none_of(std::begin(targets), std::end(targets), [](const StreamTarget* t) {
        return t->kind == StreamTarget::Kind::file || t->kind == StreamTarget::Kind::nullDevice;
    });
    // A GUI program has no streams to hand on: the child then keeps its
    // own console, as it would without any redirection.
    Handle streams[3];
    if (redirected && !(ownsNone && onlyOwn)) {
        const DWORD standard[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
        for (int i = 0; i < 3; ++i) {
            streams[i].reset(childStream(*targets[i], standard[i], i > 0, error));
            if (!error.empty()) return nullptr;
        }
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = streams[0].get();
        startup.hStdOutput = streams[1].get();
        startup.hStdError = streams[2].get();
    }

    const std::wstring application = widePath(program);
    const std::wstring folder = toWide(options.workingFolder);
    DWORD flags = CREATE_UNICODE_ENVIRONMENT;
    if (options.endsWithParent) flags |= CREATE_SUSPENDED;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags, environment.data(),
                          folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
        const DWORD code = ::GetLastError();
        error = systemMessage(code, toWide(program)) + " (Windows error " + std::to_string(code) + ")";
        return nullptr;
    }
    if (options.endsWithParent) {
        if (HANDLE job = parentJob()) ::AssignProcessToJobObject(job, info.hProcess);
        ::ResumeThread(info.hThread);
    }
    ::CloseHandle(info.hThread);
    return std::unique_ptr<Process>(new Process(info.dwProcessId, info.hProcess));
}

Process::~Process() {
    if (handle_) ::CloseHandle(static_cast<HANDLE>(handle_));
}

namespace {

// The exit code once `process` has ended within `ms` (-1 when it cannot be
// read); nothing while it runs.
std::optional<int> endedWithin(HANDLE process, DWORD ms) {
    if (::WaitForSingleObject(process, ms) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    return ::GetExitCodeProcess(process, &code) ? static_cast<int>(code) : -1;
}

}  // namespace

std::optional<int> Process::wait(std::chrono::milliseconds limit) {
    if (!exitCode_) {
        const long long ms = std::clamp<long long>(limit.count(), 0, INFINITE - 1);
        exitCode_ = endedWithin(static_cast<HANDLE>(handle_), static_cast<DWORD>(ms));
    }
    return exitCode_;
}

int Process::wait() {
    if (!exitCode_) exitCode_ = endedWithin(static_cast<HANDLE>(handle_), INFINITE);
    return exitCode_.value_or(-1);
}

void Process::requestEnd(EndRequest) { kill(); }

void Process::kill() {
    if (exitCode_) return;
    ::TerminateProcess(static_cast<HANDLE>(handle_), 1);
    ::WaitForSingleObject(static_cast<HANDLE>(handle_), 3000);
}

int runCommandInterpreter(const std::string& batchPath, const std::string& folder) {
    std::string interpreter;
    if (const auto comspec = environmentVariable("COMSPEC"); comspec && isAbsolute(*comspec)) {
        interpreter = *comspec;
    } else {
        wchar_t system[MAX_PATH] = {};
        const UINT n = ::GetSystemDirectoryW(system, MAX_PATH);
        if (n == 0 || n >= MAX_PATH) return -1;
        interpreter = fromWide(std::wstring(system, n)) + "\\cmd.exe";
    }
    // The paths reach cmd.exe through two variables of the child's
    // environment: cmd expands a variable once and never rescans its text,
    // so a "%" in a folder name stays a "%", and inside the quotes blanks,
    // "&", "^", "(" and ")" are plain characters. cmd strips the first and
    // the last quote of what follows /c, hence one more pair around it all.
    ProcessOptions options;
    options.windowsCommandLine =
        "\"" + interpreter + "\" /c \"\"%KOREKTA_BLOKU_BATCH%\" \"%KOREKTA_BLOKU_FOLDER%\"\"";
    options.environment = {"KOREKTA_BLOKU_BATCH=" + batchPath, "KOREKTA_BLOKU_FOLDER=" + folder};
    options.output = StreamTarget::toStandardError();
    std::string error;
    auto process = Process::start(interpreter, {}, options, error);
    return process ? process->wait() : -1;
}

}  // namespace Zorv::Platform
