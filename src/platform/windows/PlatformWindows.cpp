#include "platform/Platform.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace Zorv::Platform {

namespace {

// Windows' own text for an error code, without the trailing line break.
std::string systemMessage(DWORD code) {
    char* text = nullptr;
    const DWORD n = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = n && text ? std::string(text, n) : std::string();
    if (text) ::LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.')) {
        message.pop_back();
    }
    if (message.empty()) message = "Windows error " + std::to_string(code);
    return message;
}

bool isAbsolute(const std::string& path) {
    if (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) return true;
    return path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && path[0] == path[1];
}

class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    void reset(HANDLE h = INVALID_HANDLE_VALUE) {
        if (valid()) ::CloseHandle(h_);
        h_ = h;
    }

private:
    HANDLE h_;
};

bool writeAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > 0x10000000 ? 0x10000000 : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// Renames the open file `h` over `target` in one step.
bool renameOver(HANDLE h, const std::string& target) {
    const int wideLen = ::MultiByteToWideChar(CP_ACP, 0, target.c_str(), -1, nullptr, 0);
    if (wideLen <= 0) return false;
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + static_cast<std::size_t>(wideLen) * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>((wideLen - 1) * sizeof(wchar_t));
    ::MultiByteToWideChar(CP_ACP, 0, target.c_str(), -1, info->FileName, wideLen);
    return ::SetFileInformationByHandle(h, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) != 0;
}

// This process's environment block with `extra` (NAME=VALUE) added,
// replacing variables of the same name.
std::string environmentWith(const std::vector<std::string>& extra) {
    std::string block;
    char* strings = ::GetEnvironmentStringsA();
    for (const char* p = strings; p && *p; p += std::strlen(p) + 1) {
        const std::string_view item(p);
        bool replaced = false;
        for (const std::string& e : extra) {
            const std::size_t n = e.find('=') + 1;
            if (item.size() >= n && ::_strnicmp(p, e.c_str(), n) == 0) replaced = true;
        }
        if (!replaced) block.append(item).push_back('\0');
    }
    if (strings) ::FreeEnvironmentStringsA(strings);
    for (const std::string& e : extra) block.append(e).push_back('\0');
    block.push_back('\0');
    return block;
}

}  // namespace

std::string executablePath() {
    std::vector<char> buf(MAX_PATH, '\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameA(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};
        if (n < buf.size()) return std::string(buf.data(), n);
        if (buf.size() >= 32768) return {};
        buf.assign(buf.size() * 2, '\0');
    }
}

char pathSeparator() { return '\\'; }

bool isDirectory(const std::string& path) {
    const DWORD a = ::GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool fileExists(const std::string& path) {
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void createDirectory(const std::string& path) { (void)::CreateDirectoryA(path.c_str(), nullptr); }

ReadStatus readRegularFile(const std::string& path, std::string& content, std::size_t maxBytes) {
    content.clear();
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadStatus::Missing
                                                                               : ReadStatus::Unusable;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ReadStatus::Unusable;
    Handle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        // A link that names nothing.
        return ::GetLastError() == ERROR_FILE_NOT_FOUND ? ReadStatus::Missing : ReadStatus::Unusable;
    }
    // Devices (NUL, CON, COM1) and pipes are never read.
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) return ReadStatus::Unusable;
    char buf[4096];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.get(), buf, sizeof buf, &got, nullptr)) return ReadStatus::Unusable;
        if (got == 0) return ReadStatus::Read;
        if (content.size() + got > maxBytes) {
            content.append(buf, maxBytes - content.size());
            return ReadStatus::Unusable;
        }
        content.append(buf, got);
    }
}

namespace {

// The file the links at `path` finally name; `path` itself when nothing
// exists there yet or it is no link.
std::string finalTarget(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
    Handle file(::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return {};
    char buf[MAX_PATH * 4] = {};
    const DWORD n = ::GetFinalPathNameByHandleA(file.get(), buf, sizeof buf, FILE_NAME_NORMALIZED);
    if (n == 0 || n >= sizeof buf) return {};
    std::string target(buf, n);
    if (target.rfind("\\\\?\\UNC\\", 0) == 0) return "\\\\" + target.substr(8);
    if (target.rfind("\\\\?\\", 0) == 0) return target.substr(4);
    return target;
}

// The owner, group and DACL of `from`, as a self-relative descriptor.
std::vector<char> securityOf(const std::string& from) {
    const SECURITY_INFORMATION what = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                                      DACL_SECURITY_INFORMATION;
    DWORD needed = 0;
    ::GetFileSecurityA(from.c_str(), what, nullptr, 0, &needed);
    if (needed == 0) return {};
    std::vector<char> descriptor(needed);
    if (!::GetFileSecurityA(from.c_str(), what, descriptor.data(), needed, &needed)) return {};
    return descriptor;
}

// Opens `<target>.tmp` exclusively, waiting a few seconds while another
// save holds it.
HANDLE openTemporary(const std::string& temp) {
    const DWORD attributes = ::GetFileAttributesA(temp.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY))) {
        return INVALID_HANDLE_VALUE;
    }
    for (int tries = 0;; ++tries) {
        HANDLE h = ::CreateFileA(temp.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_SHARING_VIOLATION || tries >= 100) return h;
        ::Sleep(50);
    }
}

}  // namespace

bool replaceFileAtomically(const std::string& path, const std::string& content) {
    const std::string target = finalTarget(path);
    if (target.empty()) return false;
    const DWORD attributes = ::GetFileAttributesA(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) return false;
    std::vector<char> security;
    if (exists) {
        // May this process write it? Opened without truncating, then let go.
        Handle probe(::CreateFileA(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!probe.valid() || ::GetFileType(probe.get()) != FILE_TYPE_DISK) return false;
        security = securityOf(target);
    }
    // One fixed temporary name, opened exclusively: a second saver waits or
    // fails instead of mixing its text in, and a save that was killed
    // leaves one file that the next save takes over.
    const std::string temp = target + ".tmp";
    Handle file(openTemporary(temp));
    if (!file.valid()) return false;
    bool ok = writeAll(file.get(), content) && ::FlushFileBuffers(file.get());
    if (ok && !security.empty()) {
        // The replaced file's rights, never the folder's wider ones. An
        // owner this process may not set stays its own.
        if (!::SetFileSecurityA(temp.c_str(), GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                security.data())) {
            ok = false;
        }
        (void)::SetFileSecurityA(temp.c_str(), OWNER_SECURITY_INFORMATION, security.data());
    }
    if (ok) ok = renameOver(file.get(), target);
    if (!ok) {
        FILE_DISPOSITION_INFO dispose{TRUE};
        (void)::SetFileInformationByHandle(file.get(), FileDispositionInfo, &dispose, sizeof dispose);
        return false;
    }
    file.reset();
    if (exists) {
        const DWORD kept = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                         FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        if (kept) (void)::SetFileAttributesA(target.c_str(), kept);
    }
    return true;
}

int runCommandInterpreter(const std::string& batchPath, const std::string& folder) {
    std::string interpreter;
    if (const char* comspec = std::getenv("COMSPEC"); comspec && isAbsolute(comspec)) {
        interpreter = comspec;
    } else {
        char system[MAX_PATH] = {};
        const UINT n = ::GetSystemDirectoryA(system, MAX_PATH);
        if (n == 0 || n >= MAX_PATH) return -1;
        interpreter = std::string(system, n) + "\\cmd.exe";
    }
    // The paths reach cmd.exe through two variables of the child's
    // environment: cmd expands a variable once and never rescans its text,
    // so a "%" in a folder name stays a "%", and inside the quotes blanks,
    // "&", "^", "(" and ")" are plain characters. cmd strips the first and
    // the last quote of what follows /c, hence one more pair around it all.
    std::string commandLine = "\"" + interpreter +
                              "\" /c \"\"%KOREKTA_BLOKU_BATCH%\" \"%KOREKTA_BLOKU_FOLDER%\"\"";
    std::string environment =
        environmentWith({"KOREKTA_BLOKU_BATCH=" + batchPath, "KOREKTA_BLOKU_FOLDER=" + folder});

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessA(interpreter.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                          environment.data(), nullptr, &startup, &process)) {
        return -1;
    }
    ::CloseHandle(process.hThread);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    const BOOL got = ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hProcess);
    return got ? static_cast<int>(code) : -1;
}

void sleepMilliseconds(std::uint32_t ms) { ::Sleep(ms); }

std::uint32_t currentProcessId() { return ::GetCurrentProcessId(); }

std::unique_ptr<SharedLibrary> SharedLibrary::open(const std::string& path, std::string& error) {
    // A full path is loaded from there only: no search of the current
    // folder or PATH. Its own dependencies are looked for beside it.
    HMODULE h = ::LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!h) {
        error = systemMessage(::GetLastError());
        return nullptr;
    }
    return std::unique_ptr<SharedLibrary>(new SharedLibrary(reinterpret_cast<void*>(h)));
}

SharedLibrary::~SharedLibrary() {
    if (handle_) ::FreeLibrary(static_cast<HMODULE>(handle_));
}

void* SharedLibrary::symbol(const char* name) const {
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name));
}

const char* interfaceLibraryFileName() { return "FMINTERFACEDLL.DLL"; }

void writeStandardStream(StandardStream which, std::string_view utf8) {
    HANDLE h = ::GetStdHandle(which == StandardStream::out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (h == INVALID_HANDLE_VALUE || h == nullptr || utf8.empty()) return;
    DWORD mode = 0;
    if (::GetConsoleMode(h, &mode)) {
        // A console shows characters, whatever its code page.
        const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(n), L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
        DWORD written = 0;
        ::WriteConsoleW(h, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    (void)writeAll(h, utf8);
}

}  // namespace Zorv::Platform
