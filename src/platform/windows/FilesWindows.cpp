#include "platform/Files.h"

#include <windows.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/Processes.h"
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

char pathSeparator() { return '\\'; }

bool isDirectory(const std::string& path) {
    const DWORD a = attributesOf(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool fileExists(const std::string& path) { return attributesOf(path) != INVALID_FILE_ATTRIBUTES; }

void createDirectory(const std::string& path) { (void)::CreateDirectoryW(widePath(path).c_str(), nullptr); }

std::string userStateFolder(const std::string& windowsName, const std::string&, bool make) {
    const auto local = environmentVariable("LOCALAPPDATA");
    if (!local || local->size() < 3 || (*local)[1] != ':') return {};
    std::string folder = *local;
    if (folder.back() != '\\') folder += '\\';
    folder += windowsName;
    if (!make) return folder;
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

}  // namespace Zorv::Platform
