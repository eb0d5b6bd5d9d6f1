// The elevated run's rule on Windows: the owners and DACLs of a file and
// of the folders on its path (see platform/Trust.h).
#include "platform/Trust.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include "platform/ExeFolder.h"
#include "platform/Files.h"
#include "platform/TrustHalves.h"
#include "platform/windows/Handle.h"
#include "platform/windows/WideText.h"

namespace Zorv::Platform {

namespace {

constexpr const char* kAdministrators = "S-1-5-32-544";
constexpr const char* kSystem = "S-1-5-18";

std::string sidText(PSID sid) {
    if (!sid || !::IsValidSid(sid)) return {};
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(sid, &text)) return {};
    const std::string result = fromWide(text);
    ::LocalFree(text);
    return result;
}

// The account this process runs as, "S-1-5-...".
std::string runningAccount() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    const Handle held(token);
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size ? size : 1);
    if (!::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return {};
    return sidText(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid);
}

// The account's name as Windows knows it, for a SID our table lacks.
std::string accountName(const std::string& sid) {
    const std::string known = accountText(sid);
    if (known != sid) return known;
    PSID binary = nullptr;
    if (!::ConvertStringSidToSidW(toWide(sid).c_str(), &binary)) return sid;
    wchar_t name[256];
    wchar_t domain[256];
    DWORD nameSize = 256;
    DWORD domainSize = 256;
    SID_NAME_USE use;
    std::string text = sid;
    if (::LookupAccountSidW(nullptr, binary, name, &nameSize, domain, &domainSize, &use)) {
        text = (domainSize ? fromWide(domain) + "\\" : std::string()) + fromWide(name) + " (" + sid + ")";
    }
    ::LocalFree(binary);
    return text;
}

// The owner and DACL of the object open as `h`; nothing, with `error`
// set, when they cannot be read.
std::optional<SecurityFacts> securityOfHandle(HANDLE h, DWORD& error) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    error = ::GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, nullptr, nullptr, &descriptor);
    if (error != ERROR_SUCCESS) return std::nullopt;
    auto facts = securityFacts(descriptor);
    ::LocalFree(descriptor);
    if (!facts) error = ERROR_INVALID_SECURITY_DESCR;
    return facts;
}

// The owner and DACL of the object at `path` itself (a link is not
// followed); nothing, with `error` set, when they cannot be read.
std::optional<SecurityFacts> securityOf(const std::wstring& path, DWORD& error) {
    const HANDLE h = ::CreateFileW(path.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                   nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = ::GetLastError();
        return std::nullopt;
    }
    const Handle held(h);
    return securityOfHandle(h, error);
}

// The objects on the way to `path`, a full path without a "\\?\" prefix:
// its root ("C:\", "\\server\share\"), each folder below it, and `path`.
std::vector<std::wstring> objectsOnPath(const std::wstring& path) {
    std::size_t rootEnd = 0;
    if (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\') {
        const std::size_t server = path.find(L'\\', 2);
        const std::size_t share = server == std::wstring::npos ? server : path.find(L'\\', server + 1);
        rootEnd = share == std::wstring::npos ? path.size() : share + 1;
    } else if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') {
        rootEnd = 3;
    } else {
        return {};
    }
    std::vector<std::wstring> objects{path.substr(0, rootEnd)};
    std::size_t at = rootEnd;
    while (at < path.size()) {
        std::size_t end = path.find(L'\\', at);
        if (end == std::wstring::npos) end = path.size();
        if (end > at) objects.push_back(path.substr(0, end));
        at = end + 1;
    }
    return objects;
}

std::wstring fullPath(const std::string& path) {
    const std::wstring wide = widePath(path);
    const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return {};
    std::wstring full(n, L'\0');
    const DWORD got = ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    if (got == 0 || got >= n) return {};
    full.resize(got);
    return withoutLongPrefix(full);
}

// The path of the object open as `h`, its links and junctions resolved;
// empty when the system cannot tell it.
std::wstring finalPathOf(HANDLE h) {
    std::wstring final(MAX_PATH, L'\0');
    DWORD n = ::GetFinalPathNameByHandleW(h, final.data(), static_cast<DWORD>(final.size()), VOLUME_NAME_DOS);
    if (n >= final.size()) {
        final.resize(n + 1);
        n = ::GetFinalPathNameByHandleW(h, final.data(), static_cast<DWORD>(final.size()), VOLUME_NAME_DOS);
    }
    if (n == 0 || n >= final.size()) return {};
    final.resize(n);
    return withoutLongPrefix(final);
}

// Under wine every file of the Unix user that runs it belongs to its one
// account, which stands for that user, and wine enforces no rights: that
// account is trusted there. Nowhere else is the run's own account.
std::string alsoTrusted() {
    static const std::string account =
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") ? runningAccount() : std::string();
    return account;
}

// The verdict on `facts`, the owner and DACL of `name` in `role`.
std::optional<UntrustedChange> judgeFacts(const std::string& name, const SecurityFacts& facts, PathRole role) {
    const auto accounts = untrustedRights(facts, role, alsoTrusted());
    if (accounts.empty()) return std::nullopt;
    const AccountRights& first = accounts.front();
    if (first.owner) {
        return UntrustedChange{name, role, accountName(first.sid), "owns it",
                               "icacls \"" + name + "\" /setowner *" + kAdministrators + " /L"};
    }
    return UntrustedChange{name, role, accountName(first.sid), "may " + rightsText(first.rights, role),
                           "icacls \"" + name + "\" /inheritance:d /L && icacls \"" + name + "\" /remove:g *" +
                               first.sid + " /L"};
}

UntrustedChange unreadable(const std::string& name, PathRole role, DWORD error) {
    return UntrustedChange{name, role, "an account it cannot tell",
                           "its owner and rights cannot be read: " + systemMessage(error, toWide(name)),
                           "icacls \"" + name + "\" /L"};
}

UntrustedChange unresolved(const std::string& name, PathRole role, const std::string& why) {
    return UntrustedChange{name, role, "an account it cannot tell", "it cannot be resolved: " + why,
                           "dir \"" + name + "\""};
}

// The object at `object` itself, by its name, in `role`.
std::optional<UntrustedChange> judge(const std::wstring& object, PathRole role) {
    DWORD error = 0;
    const std::string name = fromWide(object);
    const auto facts = securityOf(widePath(name), error);
    if (!facts) return unreadable(name, role, error);
    return judgeFacts(name, *facts, role);
}

// The role of the object at `index` on a chain of `count` objects whose
// last is in `lastRole` (a folder that holds a file, or the file).
PathRole roleAt(std::size_t index, std::size_t count, PathRole lastRole) {
    return roleOnPath(index, lastRole == PathRole::file ? count : count + 1);
}

// What judging a path as given found out besides its verdict.
struct AsGiven {
    // The file is missing: the folder that would hold it was judged.
    bool missing = false;
    // The full path, when no link or junction stands on it: then the
    // object's final path is that path.
    std::wstring plain;
};

// The objects on `path` as it is given, each by its name and taken as
// itself, the last in `lastRole`. A file that is missing there is judged
// by the folder that would hold it and those above.
std::optional<UntrustedChange> judgeAsGiven(const std::string& path, PathRole lastRole, AsGiven& given) {
    const std::wstring full = fullPath(path);
    std::vector<std::wstring> objects = objectsOnPath(full);
    if (objects.empty()) {
        return UntrustedChange{fromWide(full), lastRole, "an account it cannot tell",
                               "its path has no drive or share to start from", "dir \"" + fromWide(full) + "\""};
    }
    given.missing = false;
    if (lastRole == PathRole::file && objects.size() > 1 &&
        ::GetFileAttributesW(widePath(fromWide(objects.back())).c_str()) == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        given.missing = error == ERROR_FILE_NOT_FOUND;
        if (!given.missing) return unreadable(fromWide(objects.back()), lastRole, error);
        objects.pop_back();
        lastRole = PathRole::holdingFolder;
    }
    bool linked = false;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (auto change = judge(objects[i], roleAt(i, objects.size(), lastRole))) return change;
        // The root stays the root of the final path (wine's drives are
        // links to Unix folders).
        const DWORD attributes = i == 0 ? 0 : ::GetFileAttributesW(widePath(fromWide(objects[i])).c_str());
        linked = linked || attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    }
    if (!linked) given.plain = given.missing ? objects.back() : full;
    return std::nullopt;
}

// Whether `path` names the object open as `h`.
bool namesObject(const std::wstring& path, HANDLE h) {
    const Handle named(::CreateFileW(widePath(fromWide(path)).c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION a{}, b{};
    return named.valid() && ::GetFileInformationByHandle(h, &a) && ::GetFileInformationByHandle(named.get(), &b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

// The object open as `h` (reached as `named`) in `role`, and every folder
// on its final path. Where the system does not tell that path (wine, past
// MAX_PATH), the path as given serves when no link stood on it and it
// names the object held.
std::optional<UntrustedChange> judgeAsReached(HANDLE h, const std::string& named, PathRole role,
                                              const AsGiven& given, std::wstring& final) {
    DWORD error = 0;
    const auto facts = securityOfHandle(h, error);
    if (!facts) return unreadable(named, role, error);
    final = finalPathOf(h);
    if (final.empty() && !given.plain.empty() && namesObject(given.plain, h)) final = given.plain;
    if (final.empty()) return unresolved(named, role, "the system does not tell its final path");
    if (auto change = judgeFacts(fromWide(final), *facts, role)) return change;
    const auto objects = objectsOnPath(final);
    if (objects.empty()) return unresolved(fromWide(final), role, "its path has no drive or share to start from");
    for (std::size_t i = 0; i + 1 < objects.size(); ++i) {
        if (auto change = judge(objects[i], roleAt(i, objects.size(), role))) return change;
    }
    return std::nullopt;
}

// Another process that has the file open for writing a moment (a save of
// zorvcfg.ini) keeps it from being held for that moment; it is tried
// again for about a second.
constexpr DWORD kBusyWaitMs = 1000;
constexpr DWORD kBusyPollMs = 10;

// Opens `path`, a file or (`folder`) a folder, so that no one else may
// write (a file), rename or delete it while it is open; a link or junction
// there, whose owner the caller judged, is followed.
HANDLE openHeld(const std::string& path, bool folder, DWORD& error) {
    const DWORD access = READ_CONTROL | (folder ? FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES : GENERIC_READ);
    const DWORD share = folder ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ;
    const DWORD flags = folder ? FILE_FLAG_BACKUP_SEMANTICS : 0;
    const std::wstring wide = widePath(path);
    const auto open = [&](DWORD more) {
        for (DWORD waited = 0;; waited += kBusyPollMs) {
            HANDLE h = ::CreateFileW(wide.c_str(), access, share, nullptr, OPEN_EXISTING, flags | more, nullptr);
            if (h != INVALID_HANDLE_VALUE) return h;
            error = ::GetLastError();
            if (error != ERROR_SHARING_VIOLATION || waited >= kBusyWaitMs) return INVALID_HANDLE_VALUE;
            pauseForFile(kBusyPollMs);
        }
    };
    HANDLE h = open(FILE_FLAG_OPEN_REPARSE_POINT);
    BY_HANDLE_FILE_INFORMATION info{};
    if (h != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(h, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        ::CloseHandle(h);
        h = open(0);
    }
    return h;
}

TrustHalf::Opened opened(HANDLE h, const std::string& named, PathRole role, const AsGiven& given) {
    TrustHalf::Opened result;
    std::wstring final;
    result.change = judgeAsReached(h, named, role, given, final);
    if (result.change) {
        ::CloseHandle(h);
        return result;
    }
    result.handle = reinterpret_cast<std::intptr_t>(h);
    result.usePath = fromWide(final);
    return result;
}

bool endsWithDll(const std::wstring& name) {
    return name.size() > 4 && ::_wcsicmp(name.c_str() + name.size() - 4, L".dll") == 0;
}

}  // namespace

std::optional<SecurityFacts> securityFacts(void* descriptor) {
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (!descriptor || !::GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) || !owner) return std::nullopt;
    BOOL present = FALSE;
    PACL dacl = nullptr;
    if (!::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted)) return std::nullopt;
    SecurityFacts facts;
    facts.owner = sidText(owner);
    facts.hasDacl = present && dacl != nullptr;
    for (DWORD i = 0; facts.hasDacl && i < dacl->AceCount; ++i) {
        void* raw = nullptr;
        if (!::GetAce(dacl, i, &raw)) return std::nullopt;
        const auto* header = static_cast<const ACE_HEADER*>(raw);
        AccessEntry entry;
        entry.inheritOnly = (header->AceFlags & INHERIT_ONLY_ACE) != 0;
        PSID sid = nullptr;
        switch (header->AceType) {
            case ACCESS_ALLOWED_ACE_TYPE:
            case ACCESS_ALLOWED_CALLBACK_ACE_TYPE:
            case ACCESS_DENIED_ACE_TYPE:
            case ACCESS_DENIED_CALLBACK_ACE_TYPE: {
                // The same layout: header, mask, SID.
                const auto* ace = static_cast<const ACCESS_ALLOWED_ACE*>(raw);
                entry.mask = ace->Mask;
                sid = const_cast<DWORD*>(&ace->SidStart);
                break;
            }
            case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
            case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE:
            case ACCESS_DENIED_OBJECT_ACE_TYPE:
            case ACCESS_DENIED_CALLBACK_OBJECT_ACE_TYPE: {
                const auto* ace = static_cast<const ACCESS_ALLOWED_OBJECT_ACE*>(raw);
                entry.mask = ace->Mask;
                const auto* at = reinterpret_cast<const unsigned char*>(&ace->ObjectType);
                if (ace->Flags & ACE_OBJECT_TYPE_PRESENT) at += sizeof(GUID);
                if (ace->Flags & ACE_INHERITED_OBJECT_TYPE_PRESENT) at += sizeof(GUID);
                sid = reinterpret_cast<PSID>(const_cast<unsigned char*>(at));
                break;
            }
            default:
                // Audit, label and other entries give no access.
                continue;
        }
        entry.allows = header->AceType == ACCESS_ALLOWED_ACE_TYPE ||
                       header->AceType == ACCESS_ALLOWED_CALLBACK_ACE_TYPE ||
                       header->AceType == ACCESS_ALLOWED_OBJECT_ACE_TYPE ||
                       header->AceType == ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE;
        entry.sid = sidText(sid);
        facts.dacl.push_back(entry);
    }
    return facts;
}

bool runsElevated() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    const Handle held(token);
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    if (::GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
        elevation.TokenIsElevated) {
        return true;
    }
    if (runningAccount() == kSystem) return true;
    // An administrator whose token is not split (UAC off) holds the group
    // enabled.
    PSID administrators = nullptr;
    if (!::ConvertStringSidToSidW(L"S-1-5-32-544", &administrators)) return false;
    BOOL member = FALSE;
    const bool admin = ::CheckTokenMembership(nullptr, administrators, &member) && member;
    ::LocalFree(administrators);
    return admin;
}

namespace TrustHalf {

Opened openFile(const std::string& path) {
    AsGiven given;
    if (auto change = judgeAsGiven(path, PathRole::file, given)) return {kNone, {}, change};
    DWORD error = 0;
    const HANDLE h = openHeld(path, false, error);
    if (h != INVALID_HANDLE_VALUE) return opened(h, path, PathRole::file, given);
    if (given.missing && error == ERROR_FILE_NOT_FOUND) {
        // Judged by the folder that would hold it, as reached.
        const std::string holding = folderOfPath(fromWide(fullPath(path)), '\\');
        const HANDLE f = openHeld(holding, true, error);
        if (f == INVALID_HANDLE_VALUE) return {kNone, {}, unreadable(holding, PathRole::holdingFolder, error)};
        Opened result;
        std::wstring final;
        result.change = judgeAsReached(f, holding, PathRole::holdingFolder, given, final);
        ::CloseHandle(f);
        return result;
    }
    return {kNone, {}, unresolved(path, PathRole::file, "it cannot be opened: " + systemMessage(error, toWide(path)))};
}

Opened openFolder(const std::string& path) {
    AsGiven given;
    if (auto change = judgeAsGiven(path, PathRole::holdingFolder, given)) return {kNone, {}, change};
    DWORD error = 0;
    const HANDLE h = openHeld(path, true, error);
    if (h == INVALID_HANDLE_VALUE) return {kNone, {}, unreadable(path, PathRole::holdingFolder, error)};
    return opened(h, path, PathRole::holdingFolder, given);
}

Opened openFolderIn(std::intptr_t, const std::string& folderPath, const std::string& name) {
    const std::string path = pathInFolder(folderPath, name);
    // Made with the rights the folder passes on; whatever is there stays.
    (void)::CreateDirectoryW(widePath(path).c_str(), nullptr);
    const DWORD attributes = ::GetFileAttributesW(widePath(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
    return openFolder(path);
}

Opened openFileIn(std::intptr_t, const std::string& folderPath, const std::string& name) {
    // The folder is held: no one else renames it, or what is above, meanwhile.
    return openFile(pathInFolder(folderPath, name));
}

bool createNewFileIn(std::intptr_t, const std::string& folderPath, const std::string& name,
                     std::string_view content) {
    // CREATE_NEW makes nothing where anything is, a link included.
    return createNewFile(pathInFolder(folderPath, name), content);
}

void close(std::intptr_t handle) {
    if (handle != kNone) ::CloseHandle(reinterpret_cast<HANDLE>(handle));
}

std::vector<std::string> librariesBeside(const std::string& path) {
    const std::string folder = folderOfPath(fromWide(fullPath(path)), '\\');
    const std::wstring own = toWide(path.substr(path.find_last_of("\\/") + 1));
    std::vector<std::string> found;
    WIN32_FIND_DATAW entry{};
    const HANDLE search = ::FindFirstFileW(widePath(pathInFolder(folder, "*")).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return found;
    do {
        const std::wstring name = entry.cFileName;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !endsWithDll(name) ||
            ::_wcsicmp(name.c_str(), own.c_str()) == 0) {
            continue;
        }
        found.push_back(pathInFolder(folder, fromWide(name)));
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    return found;
}

std::string wholeFolderFix(const std::string& folder) {
    return "icacls \"" + folder + "\" /inheritance:r /grant:r *S-1-5-18:(OI)(CI)F *S-1-5-32-544:(OI)(CI)F "
           "*S-1-5-32-545:(OI)(CI)RX *S-1-3-4:(OI)(CI)RX /L && icacls \"" + pathInFolder(folder, "*") +
           "\" /reset /T /L && icacls \"" + folder + "\" /setowner *S-1-5-32-544 /T /L";
}

}  // namespace TrustHalf

}  // namespace Zorv::Platform
