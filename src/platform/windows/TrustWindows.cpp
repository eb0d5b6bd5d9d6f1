// The elevated run's rule on Windows: the owners and DACLs of a file and
// of the folders on its path (see platform/Trust.h).
#include "platform/Trust.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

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
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    error = ::GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, nullptr, nullptr, &descriptor);
    if (error != ERROR_SUCCESS) return std::nullopt;
    auto facts = securityFacts(descriptor);
    ::LocalFree(descriptor);
    if (!facts) error = ERROR_INVALID_SECURITY_DESCR;
    return facts;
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

// Where `path` leads once its links and junctions are followed.
std::wstring resolvedPath(const std::string& path) {
    const HANDLE h = ::CreateFileW(widePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    const Handle held(h);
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

std::optional<UntrustedChange> judge(const std::wstring& object, PathRole role, const std::string& me) {
    DWORD error = 0;
    const std::wstring path = widePath(fromWide(object));
    const auto facts = securityOf(path, error);
    const std::string name = fromWide(object);
    if (!facts) {
        return UntrustedChange{name, role, "an account it cannot tell",
                               "its owner and rights cannot be read: " + systemMessage(error, object),
                               "icacls \"" + name + "\" /L"};
    }
    const auto accounts = untrustedRights(*facts, role, me);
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

std::optional<UntrustedChange> untrustedChange(const std::string& path) {
    if (::GetFileAttributesW(widePath(path).c_str()) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    const std::string me = runningAccount();
    const std::wstring given = fullPath(path);
    const std::wstring resolved = resolvedPath(path);
    for (const std::wstring& chain : {given, resolved}) {
        if (chain.empty()) continue;
        const auto objects = objectsOnPath(chain);
        if (objects.empty()) {
            return UntrustedChange{fromWide(chain), PathRole::file, "an account it cannot tell",
                                   "its path has no drive or share to start from", "dir \"" + fromWide(chain) + "\""};
        }
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (auto change = judge(objects[i], roleOnPath(i, objects.size()), me)) return change;
        }
    }
    return std::nullopt;
}

}  // namespace Zorv::Platform
