#pragma once
// What a run with more rights than a cashier's may load and run.
//
// A run is elevated when it has an administrator's elevated (full) token,
// or runs as SYSTEM (Windows), or has the effective user id 0 (POSIX).
// Such a run loads the interface library and runs a start batch only when
// no account but a trusted one can change that file or what its path leads
// to. Trusted: SYSTEM (S-1-5-18), Administrators (S-1-5-32-544),
// TrustedInstaller (S-1-5-80-956008885-3418522649-1831038044-1853292631-
// 2271478464) and the account of the run itself; on POSIX root alone.
// Runs that are not elevated use every file as before.
//
// The rule on Windows, for the file and for every folder on its full path
// up to the drive's (or share's) root, both as the path is given and as
// its links and junctions resolve it, each object taken as itself (a link
// is not followed for its own rights):
//   - its owner is trusted (an owner can always rewrite the rights);
//   - no entry of its DACL that allows access and applies to the object
//     itself (not inherit-only) gives an untrusted account
//       the file:              write or append data, delete it, change its
//                              rights or its owner;
//       the folder holding it: add a file or a folder, delete anything in
//                              it, delete it, change its rights or owner
//                              (the library's own DLLs come from there, and
//                              the batch runs there as its current folder);
//       every folder above:    delete anything in it (which renames the
//                              folder below), delete it, change its rights
//                              or owner.
//     Generic rights count as what they give on a file. Entries that deny
//     are not counted (they are read as if absent: a stricter reading),
//     and a missing DACL gives everyone everything. OWNER RIGHTS entries
//     give the owner, who is checked already; CREATOR OWNER and CREATOR
//     GROUP entries that apply to the object itself give no one anything.
// The rule on POSIX, for the file and every folder on its path, as given
// (its links: their owner only) and as resolved:
//   - its owner is root;
//   - neither its group nor others may write it, but for a folder above
//     the one holding the file that has the sticky bit (such as /tmp),
//     where no one but root may rename or delete what root owns. The group
//     bits show an access control list's mask, so an entry of a POSIX ACL
//     that lets another account write shows as group write.
// Something on the path that cannot be read counts as changeable.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Zorv::Platform {

// An administrator's elevated token or SYSTEM (Windows); root (POSIX).
bool runsElevated();

// How the rule above sees an object on the path.
enum class PathRole { file, holdingFolder, folderAbove };

// The role of the object at `index` on a path of `count` objects, from the
// root to the file.
inline PathRole roleOnPath(std::size_t index, std::size_t count) {
    if (index + 1 == count) return PathRole::file;
    return index + 2 == count ? PathRole::holdingFolder : PathRole::folderAbove;
}

// One object that an untrusted account can change.
struct UntrustedChange {
    // The file or folder, as the system names it.
    std::string object;
    PathRole role = PathRole::file;
    // The account, for people: "Authenticated Users (S-1-5-11)", "user
    // alice (uid 1000)", "every user (others)".
    std::string account;
    // What it may do: "owns it", "may write it, delete it".
    std::string what;
    // The command that takes the right away (an administrator's console on
    // Windows, a root shell on POSIX).
    std::string fix;
};

// The first object on `path`'s way, from the root down to the file, that
// an untrusted account can change by the rule above; nothing when none.
// Nothing, too, when nothing exists at `path`.
std::optional<UntrustedChange> untrustedChange(const std::string& path);

// The verdict on a file an elevated run (`elevated`) is about to `use`
// ("load", "run"): the refusal's text (UTF-8: the file, the account, what
// it may do and the command that fixes it) when untrustedChange(path)
// finds something; nothing when the file may be used, and in a run that
// is not elevated. The layer above throws it (UntrustedFileError).
std::optional<std::string> trustRefusal(const std::string& path, const char* use, bool elevated);
// The same for this process: trustRefusal(path, use, runsElevated()).
std::optional<std::string> trustRefusal(const std::string& path, const char* use);

// The error's text for `change`.
std::string untrustedFileText(const std::string& path, const char* use, const UntrustedChange& change);

// --- The Windows rule over security descriptors, on every platform --------

// One entry of a DACL: its SID in the "S-1-..." form (or an SDDL alias the
// parser does not know), the access mask, and whether it allows and
// applies to the object itself.
struct AccessEntry {
    bool allows = true;
    bool inheritOnly = false;
    std::uint32_t mask = 0;
    std::string sid;
};

struct SecurityFacts {
    std::string owner;
    // False: no DACL at all (everyone may do everything).
    bool hasDacl = false;
    std::vector<AccessEntry> dacl;
};

// The owner and DACL of an SDDL text ("O:BAD:PAI(A;OICI;FA;;;SY)..."),
// with the well-known aliases as SIDs; nothing when it is not SDDL this
// reader understands.
std::optional<SecurityFacts> parseSddl(std::string_view sddl);

#ifdef _WIN32
// The owner and DACL of a security descriptor (a PSECURITY_DESCRIPTOR),
// as the rule reads them; nothing when it has no owner.
std::optional<SecurityFacts> securityFacts(void* descriptor);
#endif

// Windows' access rights, as this rule names them.
namespace Access {
constexpr std::uint32_t kWriteData = 0x2;        // a folder: add a file
constexpr std::uint32_t kAppendData = 0x4;       // a folder: add a folder
constexpr std::uint32_t kDeleteChild = 0x40;     // a folder only
constexpr std::uint32_t kDelete = 0x10000;
constexpr std::uint32_t kWriteDac = 0x40000;
constexpr std::uint32_t kWriteOwner = 0x80000;
}  // namespace Access

// What untrusted accounts may do to an object in `role` by `facts`: for
// each account (in the DACL's order) the rights of the rule it holds;
// the owner first, with `owner` set, when the owner is untrusted.
struct AccountRights {
    std::string sid;
    std::uint32_t rights = 0;
    bool owner = false;
};
std::vector<AccountRights> untrustedRights(const SecurityFacts& facts, PathRole role,
                                           const std::string& runningAccountSid);

// The words for `rights` held in `role`: "may add files to it, delete it".
std::string rightsText(std::uint32_t rights, PathRole role);
// A well-known SID's English name with the SID ("Users (S-1-5-32-545)"), or
// the SID alone.
std::string accountText(const std::string& sid);

}  // namespace Zorv::Platform
