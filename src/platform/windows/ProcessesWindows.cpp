#include "platform/Processes.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <string_view>
#include <vector>

#include "platform/CommandLine.h"
#include "platform/windows/Handle.h"
#include "platform/windows/SystemFolder.h"
#include "platform/windows/WideText.h"

namespace Zorv::Platform {

std::string executablePath() {
    std::vector<wchar_t> buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};
        if (n < buf.size()) return fromWide(withoutLongPrefix(std::wstring(buf.data(), n)));
        if (buf.size() > 32768) return {};
        buf.assign(buf.size() * 2, L'\0');
    }
}

std::vector<std::string> commandLineArguments(int, char**) {
    std::vector<std::wstring> wide = splitCommandLine(::GetCommandLineW());
    std::vector<std::string> args;
    for (std::size_t i = 1; i < wide.size(); ++i) args.push_back(fromWide(wide[i]));
    return args;
}

std::optional<std::string> environmentVariable(const std::string& name) {
    const std::wstring wideName = toWide(name);
    std::wstring value(64, L'\0');
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        const DWORD n = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (n == 0) {
            if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();
        }
        if (n < value.size()) {
            value.resize(n);
            return fromWide(value);
        }
        value.assign(n, L'\0');
    }
}

std::string userInterfaceLanguage() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    const LCID language = MAKELCID(::GetUserDefaultUILanguage(), SORT_DEFAULT);
    if (::LCIDToLocaleName(language, name, LOCALE_NAME_MAX_LENGTH, 0) <= 0) return {};
    return fromWide(name);
}

void sleepMilliseconds(std::uint32_t ms) { ::Sleep(ms); }

std::uint32_t currentProcessId() { return ::GetCurrentProcessId(); }

void endProcessNow(int exitCode) {
    // Not ExitProcess: that runs every library's detach routine, and the
    // interface library's may wait for its own threads.
    (void)::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(exitCode));
    // Only reached when the call itself fails.
    ::ExitProcess(static_cast<UINT>(exitCode));
}

namespace {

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

// A process attribute list naming the handles a child inherits.
class AttributeList {
public:
    explicit AttributeList(std::vector<HANDLE>& handles) {
        if (handles.empty()) return;
        SIZE_T size = 0;
        (void)::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (size == 0 || !::InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
        list_ = list;
        if (!::UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                         handles.size() * sizeof(HANDLE), nullptr, nullptr)) {
            return;
        }
        ready_ = true;
    }
    ~AttributeList() {
        if (list_) ::DeleteProcThreadAttributeList(list_);
    }
    AttributeList(const AttributeList&) = delete;
    AttributeList& operator=(const AttributeList&) = delete;

    bool ready() const { return ready_; }
    LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

private:
    std::vector<unsigned char> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
    bool ready_ = false;
};

// `folder` as a child's current folder, which Windows keeps in at most
// MAX_PATH characters with its trailing backslash: CreateProcessW refuses a
// longer one (and wine's copy of it runs past its buffer). A longer folder
// is given by its short (8.3) name; false when even that does not fit.
bool childFolder(const std::string& folder, std::wstring& out) {
    const auto fits = [](std::wstring_view path) {
        while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.remove_suffix(1);
        return path.size() <= MAX_PATH - 2;  // room for the backslash and the terminating null
    };
    out = toWide(folder);
    if (fits(out)) return true;
    const std::wstring full = widePath(folder);
    const DWORD n = ::GetShortPathNameW(full.c_str(), nullptr, 0);
    if (n == 0) return false;
    std::wstring shortName(n, L'\0');
    const DWORD got = ::GetShortPathNameW(full.c_str(), shortName.data(), n);
    if (got == 0 || got >= n) return false;
    shortName.resize(got);
    out = withoutLongPrefix(shortName);
    return fits(out);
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

    STARTUPINFOEXW startupEx{};
    STARTUPINFOW& startup = startupEx.StartupInfo;
    startup.cb = sizeof startupEx;
    const StreamTarget* targets[] = {&options.input, &options.output, &options.error};
    const bool ownsNone =
        !Handle::usable(::GetStdHandle(STD_ERROR_HANDLE)) && !Handle::usable(::GetStdHandle(STD_OUTPUT_HANDLE));
    const bool onlyOwn = std::none_of(std::begin(targets), std::end(targets), [](const StreamTarget* t) {
        return t->kind == StreamTarget::Kind::file || t->kind == StreamTarget::Kind::nullDevice;
    });
    // Each stream is handed on by name, this process's own ones too. A GUI
    // program has none to hand on: the child then keeps its own console.
    Handle streams[3];
    if (!(ownsNone && onlyOwn)) {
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
    // The child inherits its standard streams and nothing else: not this
    // process's other inheritable handles, such as the vendor library's
    // sockets, which would otherwise live on in a started PPEKK. Windows 7's
    // console handles (the low two bits set) are no kernel handles and may
    // not be listed; the child reaches them through its console.
    std::vector<HANDLE> inherited;
    for (const Handle& h : streams) {
        if (h.valid() && (reinterpret_cast<std::uintptr_t>(h.get()) & 3) != 3) inherited.push_back(h.get());
    }
    AttributeList attributes(inherited);
    if (!inherited.empty() && !attributes.ready()) {
        error = systemMessage(::GetLastError()) + " (the child's handle list)";
        return nullptr;
    }

    const std::wstring application = widePath(program);
    std::wstring folder;
    if (!childFolder(options.workingFolder, folder)) {
        error = systemMessage(ERROR_FILENAME_EXCED_RANGE) + " (the working folder " + options.workingFolder + ")";
        return nullptr;
    }
    DWORD flags = CREATE_UNICODE_ENVIRONMENT;
    if (options.endsWithParent) flags |= CREATE_SUSPENDED;
    if (!inherited.empty()) {
        flags |= EXTENDED_STARTUPINFO_PRESENT;
        startupEx.lpAttributeList = attributes.get();
    }
    PROCESS_INFORMATION info{};
    // Without a list nothing is inherited at all.
    if (!::CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, !inherited.empty(), flags,
                          environment.data(), folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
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

InterpreterRun runCommandInterpreter(const std::string& batchPath, const std::string& folder) {
    // The system's own cmd.exe, whatever COMSPEC says, and /d: no AutoRun
    // command runs before the batch.
    const std::wstring system = systemFolder();
    if (system.empty()) return {};
    const std::string interpreter = fromWide(system) + "\\cmd.exe";
    // The paths reach cmd.exe through two variables of the child's
    // environment: cmd expands a variable once and never rescans its text,
    // so a "%" in a folder name stays a "%", and inside the quotes blanks,
    // "&", "^", "(" and ")" are plain characters. cmd strips the first and
    // the last quote of what follows /c, hence one more pair around it all.
    ProcessOptions options;
    options.windowsCommandLine =
        "\"" + interpreter + "\" /d /c \"\"%KOREKTA_BLOKU_BATCH%\" \"%KOREKTA_BLOKU_FOLDER%\"\"";
    // COMSPEC names the same cmd.exe for what the batch starts in turn:
    // `start` runs a batch such as EKasaPPEKK_2.bat through it.
    options.environment = {"KOREKTA_BLOKU_BATCH=" + batchPath, "KOREKTA_BLOKU_FOLDER=" + folder,
                           "COMSPEC=" + interpreter};
    options.output = StreamTarget::toStandardError();
    // cmd looks for a command named bare (the batch's ipconfig) in its
    // current folder first: the PPEKK folder, not the caller's.
    options.workingFolder = folder;
    std::string error;
    auto process = Process::start(interpreter, {}, options, error);
    return {process ? process->wait() : -1, {}};
}

}  // namespace Zorv::Platform
