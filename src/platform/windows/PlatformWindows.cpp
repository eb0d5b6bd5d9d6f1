#include "platform/Platform.h"

#include <windows.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/CommandLine.h"
#include "platform/windows/Handle.h"
#include "platform/windows/WideText.h"

namespace Zorv::Platform {

namespace {

// How long a save waits for another save of the same file to finish.
constexpr DWORD kTemporaryWaitMs = 5000;
constexpr DWORD kTemporaryPollMs = 50;
// Another process that has a file open for a moment (a program reading
// zorvcfg.ini, a save renaming over it) makes opening or replacing it fail
// for that moment; such a failure is tried again for about a second.
constexpr DWORD kBusyWaitMs = 1000;
constexpr DWORD kBusyPollMs = 10;

bool busy(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
}

// Opens the existing file `path` with `access`, sharing everything, and
// tries again while it is busy. Invalid, with `error` set, when it cannot.
HANDLE openWhenFree(const std::wstring& path, DWORD access, DWORD& error) {
    for (DWORD waited = 0;; waited += kBusyPollMs) {
        HANDLE h = ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) return h;
        error = ::GetLastError();
        if (!busy(error) || waited >= kBusyWaitMs) return INVALID_HANDLE_VALUE;
        pauseForFile(kBusyPollMs);
    }
}

bool writeAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > 0x10000000 ? 0x10000000 : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

DWORD attributesOf(const std::string& path) { return ::GetFileAttributesW(widePath(path).c_str()); }

// Renames the open file `h` over `target` in one step.
bool renameOver(HANDLE h, const std::string& target) {
    const std::wstring wide = widePath(target);
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + (wide.size() + 1) * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(wide.size() * sizeof(wchar_t));
    std::copy(wide.begin(), wide.end(), info->FileName);
    info->FileName[wide.size()] = L'\0';
    return ::SetFileInformationByHandle(h, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) != 0;
}

// Marks the open file `h` for deletion when its last handle closes.
bool deleteOnClose(HANDLE h) {
    FILE_DISPOSITION_INFO dispose{TRUE};
    return ::SetFileInformationByHandle(h, FileDispositionInfo, &dispose, sizeof dispose) != 0;
}

}  // namespace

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

char pathSeparator() { return '\\'; }

bool isDirectory(const std::string& path) {
    const DWORD a = attributesOf(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool fileExists(const std::string& path) { return attributesOf(path) != INVALID_FILE_ATTRIBUTES; }

void createDirectory(const std::string& path) { (void)::CreateDirectoryW(widePath(path).c_str(), nullptr); }

std::string userStateFolder(const std::string& windowsName, const std::string&) {
    const auto local = environmentVariable("LOCALAPPDATA");
    if (!local || local->size() < 3 || (*local)[1] != ':') return {};
    std::string folder = *local;
    if (folder.back() != '\\') folder += '\\';
    folder += windowsName;
    // Each missing level, with the rights the user's profile passes on.
    for (std::size_t at = folder.find('\\', local->size()); at != std::string::npos; at = folder.find('\\', at + 1)) {
        createDirectory(folder.substr(0, at));
    }
    createDirectory(folder);
    return isDirectory(folder) ? folder : std::string();
}

bool createNewFile(const std::string& path, std::string_view content) {
    Handle file(::CreateFileW(widePath(path).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
    if (writeAll(file.get(), content)) return true;
    (void)deleteOnClose(file.get());
    return false;
}

ReadStatus readRegularFile(const std::string& path, std::string& content, std::size_t maxBytes) {
    content.clear();
    const std::wstring wide = widePath(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadStatus::Missing
                                                                               : ReadStatus::Unusable;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ReadStatus::Unusable;
    DWORD error = ERROR_SUCCESS;
    Handle file(openWhenFree(wide, GENERIC_READ, error));
    if (!file.valid()) {
        // A link that names nothing, or a file that stayed busy.
        return error == ERROR_FILE_NOT_FOUND ? ReadStatus::Missing : ReadStatus::Unusable;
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
    const std::wstring wide = widePath(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
    Handle file(::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return {};
    const DWORD n = ::GetFinalPathNameByHandleW(file.get(), nullptr, 0, FILE_NAME_NORMALIZED);
    if (n == 0) return {};
    std::wstring target(n, L'\0');
    const DWORD got = ::GetFinalPathNameByHandleW(file.get(), target.data(), n, FILE_NAME_NORMALIZED);
    if (got == 0 || got >= n) return {};
    target.resize(got);
    return fromWide(withoutLongPrefix(target));
}

// The owner, group and DACL of `from`, as a self-relative descriptor.
std::vector<char> securityOf(const std::wstring& from) {
    const SECURITY_INFORMATION what = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                                      DACL_SECURITY_INFORMATION;
    DWORD needed = 0;
    ::GetFileSecurityW(from.c_str(), what, nullptr, 0, &needed);
    if (needed == 0) return {};
    std::vector<char> descriptor(needed);
    if (!::GetFileSecurityW(from.c_str(), what, descriptor.data(), needed, &needed)) return {};
    return descriptor;
}

// Creates `temp` as a new file that shares nothing. Whatever holds the
// name and no save holds open is a leftover: its name is removed (a link
// goes, never what it names) and creation tried again. One held open by
// a save in progress is waited for, a few seconds at most.
HANDLE takeTemporary(const std::wstring& temp) {
    bool removedOne = false;
    for (DWORD waited = 0;; waited += kTemporaryPollMs) {
        HANDLE h = ::CreateFileW(temp.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                 nullptr);
        if (h != INVALID_HANDLE_VALUE) return h;
        DWORD error = ::GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
            Handle old(::CreateFileW(temp.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
            if (old.valid()) {
                if (!deleteOnClose(old.get())) return INVALID_HANDLE_VALUE;
                removedOne = true;
                continue;
            }
            error = ::GetLastError();
            if (error == ERROR_FILE_NOT_FOUND) continue;
        }
        // A removed name lingers while another handle (a scanner's) still
        // holds it open; a running save shares nothing.
        const bool worthWaiting = error == ERROR_SHARING_VIOLATION || (removedOne && error == ERROR_ACCESS_DENIED);
        if (!worthWaiting || waited >= kTemporaryWaitMs) return INVALID_HANDLE_VALUE;
        pauseForFile(kTemporaryPollMs);
    }
}

}  // namespace

bool replaceFileAtomically(const std::string& path, const std::string& content) {
    const std::string target = finalTarget(path);
    if (target.empty()) return false;
    const std::wstring wideTarget = widePath(target);
    const DWORD attributes = ::GetFileAttributesW(wideTarget.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) return false;
    std::vector<char> security;
    if (exists) {
        // May this process write it? Opened without truncating, then let go;
        // another save holds it alone between its rename and its close.
        DWORD error = ERROR_SUCCESS;
        Handle probe(openWhenFree(wideTarget, GENERIC_WRITE, error));
        if (!probe.valid() || ::GetFileType(probe.get()) != FILE_TYPE_DISK) return false;
        security = securityOf(wideTarget);
    }
    // One fixed temporary name, made new and shared with nobody: a second
    // saver waits or fails instead of mixing its text in, and a save that
    // was killed leaves one name that the next save removes.
    const std::wstring temp = widePath(target + ".tmp");
    Handle file(takeTemporary(temp));
    if (!file.valid()) return false;
    bool ok = writeAll(file.get(), content) && ::FlushFileBuffers(file.get());
    if (ok && !security.empty()) {
        // The replaced file's rights, never the folder's wider ones. An
        // owner this process may not set stays its own.
        if (!::SetFileSecurityW(temp.c_str(), GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                security.data())) {
            ok = false;
        }
        (void)::SetFileSecurityW(temp.c_str(), OWNER_SECURITY_INFORMATION, security.data());
    }
    for (DWORD waited = 0; ok; waited += kBusyPollMs) {
        if (renameOver(file.get(), target)) break;
        ok = busy(::GetLastError()) && waited < kBusyWaitMs;
        if (ok) pauseForFile(kBusyPollMs);
    }
    if (!ok) {
        (void)deleteOnClose(file.get());
        return false;
    }
    file.reset();
    if (exists) {
        const DWORD kept = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                         FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        if (kept) (void)::SetFileAttributesW(wideTarget.c_str(), kept);
    }
    return true;
}

namespace {

// Rotation's lock: one byte at the largest offset, where no write reaches.
OVERLAPPED rotationLockRange() {
    OVERLAPPED range{};
    range.Offset = 0xFFFFFFFE;
    range.OffsetHigh = 0x7FFFFFFF;
    return range;
}

// Holds a log file's lock while one line is written. Windows itself puts a
// whole write to an append-only handle at the end, whoever else writes, but
// an emulation may not (wine finds the end, then writes there), so writers
// also take turns. One that cannot have the lock soon goes on without it:
// the operator's work never waits on the journal.
class WriteTurn {
public:
    explicit WriteTurn(HANDLE h) : h_(h) {
        for (int attempt = 0; attempt < 40; ++attempt) {
            OVERLAPPED range = rotationLockRange();
            if (::LockFileEx(h_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range)) {
                held_ = true;
                return;
            }
            ::Sleep(attempt < 20 ? 0 : 1);
        }
    }
    ~WriteTurn() {
        OVERLAPPED range = rotationLockRange();
        if (held_) (void)::UnlockFileEx(h_, 0, 1, 0, &range);
    }
    WriteTurn(const WriteTurn&) = delete;
    WriteTurn& operator=(const WriteTurn&) = delete;

private:
    HANDLE h_;
    bool held_ = false;
};

// Whether `path` names the file open as `h` (never through a link).
bool isFileAt(HANDLE h, const std::string& path) {
    Handle named(::CreateFileW(widePath(path).c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION a{}, b{};
    return named.valid() && ::GetFileInformationByHandle(h, &a) && ::GetFileInformationByHandle(named.get(), &b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

void LogFile::close() {
    if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = -1;
    failed_ = false;
}

bool LogFile::open() {
    // Append access alone puts every write at the end, whoever else writes;
    // reading is there for the lock. Shared with everyone, delete included,
    // so that another writer can rename it while this one holds it. Not
    // inherited: a PPEKK started from here must not keep it open.
    HANDLE h = ::CreateFileW(widePath(path_).c_str(), FILE_APPEND_DATA | FILE_READ_DATA | FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // A folder at the name is refused as "access denied" too.
        const DWORD code = ::GetLastError();
        if (code == ERROR_ACCESS_DENIED && isDirectory(path_)) {
            problem_ = Problem::notAFile;
        } else if (code == ERROR_ACCESS_DENIED || code == ERROR_WRITE_PROTECT) {
            problem_ = Problem::denied;
        }
        return false;
    }
    // A file with another name elsewhere (a hard link) is never written:
    // a line would land in that file too.
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        info.nNumberOfLinks != 1) {
        if (::GetFileType(h) != FILE_TYPE_DISK || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            problem_ = Problem::notAFile;
        } else if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            problem_ = Problem::link;
        } else {
            problem_ = Problem::secondName;
        }
        ::CloseHandle(h);
        return false;
    }
    handle_ = reinterpret_cast<std::intptr_t>(h);
    sinceCheck_ = 0;
    {
        // Decided in this writer's turn, since another may have made the
        // file a moment ago and not yet written: an empty file gets the
        // byte-order mark, and a line cut by a full disk is ended, so that
        // the next starts whole. A file holding only the mark (made by
        // another writer that has not written yet) ends cleanly.
        static constexpr std::string_view kMark = "\xEF\xBB\xBF";
        const WriteTurn turn(h);
        LARGE_INTEGER size{};
        const bool sized = ::GetFileSizeEx(h, &size) != 0;
        if (sized && size.QuadPart == 0) {
            (void)write(kMark);
        } else if (sized) {
            const LONGLONG want = std::min<LONGLONG>(size.QuadPart, kMark.size());
            const LONGLONG from = size.QuadPart - want;
            OVERLAPPED at{};
            at.Offset = static_cast<DWORD>(from);
            at.OffsetHigh = static_cast<DWORD>(from >> 32);
            char tail[kMark.size()] = {};
            DWORD got = 0;
            if (::ReadFile(h, tail, static_cast<DWORD>(want), &got, &at) && static_cast<LONGLONG>(got) == want) {
                const std::string_view end(tail, got);
                const bool onlyMark = size.QuadPart == static_cast<LONGLONG>(kMark.size()) && end == kMark;
                if (end.back() != '\n' && !onlyMark) (void)write("\r\n");
            }
        }
    }
    rotateIfFull();
    return handle_ != -1;
}

void LogFile::rotateIfFull() {
    HANDLE h = reinterpret_cast<HANDLE>(handle_);
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(h, &size) || static_cast<std::uint64_t>(size.QuadPart) < limit_) return;
    // Another writer holds it: that one renames it or writes a line, and
    // this one finds out at its next look.
    OVERLAPPED range = rotationLockRange();
    if (!::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range)) return;
    bool moved = !isFileAt(h, path_);
    if (!moved) {
        moved = ::MoveFileExW(widePath(path_).c_str(), widePath(olderPath_).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    }
    range = rotationLockRange();
    (void)::UnlockFileEx(h, 0, 1, 0, &range);
    ::CloseHandle(h);
    handle_ = -1;
    if (!moved) {
        // Full for good: another line would grow it past its bound.
        problem_ = Problem::full;
        return;
    }
    (void)open();
}

bool LogFile::write(std::string_view bytes) {
    HANDLE h = reinterpret_cast<HANDLE>(handle_);
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(bytes.size());
    if (!::WriteFile(h, bytes.data(), size, &written, nullptr)) return false;
    if (written < size) {
        // The disk filled part way: end the cut line, so the next starts
        // whole (or the next open ends it).
        (void)::WriteFile(h, "\r\n", 2, &written, nullptr);
        return false;
    }
    sinceCheck_ += written;
    return true;
}

bool LogFile::writeLine(std::string_view line) {
    buffer_.assign(line);
    buffer_ += "\r\n";
    const WriteTurn turn(reinterpret_cast<HANDLE>(handle_));
    return write(buffer_);
}

void sleepMilliseconds(std::uint32_t ms) { ::Sleep(ms); }

std::uint32_t currentProcessId() { return ::GetCurrentProcessId(); }

void reportSystemEvent(const std::string& windowsSource, const std::string&, EventLevel level, std::uint32_t id,
                       const std::vector<std::string>& inserts, const std::string&) {
    // An unregistered source still logs, with the inserts alone.
    HANDLE source = ::RegisterEventSourceW(nullptr, toWide(windowsSource).c_str());
    if (!source) return;
    std::vector<std::wstring> wide;
    for (const std::string& s : inserts) wide.push_back(toWide(s));
    std::vector<LPCWSTR> strings;
    for (const std::wstring& w : wide) strings.push_back(w.c_str());
    const WORD type = level == EventLevel::error     ? EVENTLOG_ERROR_TYPE
                      : level == EventLevel::warning ? EVENTLOG_WARNING_TYPE
                                                     : EVENTLOG_INFORMATION_TYPE;
    (void)::ReportEventW(source, type, 0, id, nullptr, static_cast<WORD>(strings.size()), 0, strings.data(),
                         nullptr);
    (void)::DeregisterEventSource(source);
}

void endProcessNow(int exitCode) {
    // Not ExitProcess: that runs every library's detach routine, and the
    // interface library's may wait for its own threads.
    (void)::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(exitCode));
    // Only reached when the call itself fails.
    ::ExitProcess(static_cast<UINT>(exitCode));
}

void writeStandardStream(StandardStream which, std::string_view utf8) {
    HANDLE h = ::GetStdHandle(which == StandardStream::out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (!Handle::usable(h) || utf8.empty()) return;
    DWORD mode = 0;
    if (::GetConsoleMode(h, &mode)) {
        // A console shows characters, whatever its code page.
        const std::wstring wide = toWide(utf8);
        DWORD written = 0;
        ::WriteConsoleW(h, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    (void)writeAll(h, utf8);
}

}  // namespace Zorv::Platform
