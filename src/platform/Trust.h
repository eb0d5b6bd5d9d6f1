#pragma once
// What a run with more rights than a cashier's may load, run, read and
// write.
//
// A run is elevated when it has an administrator's elevated (full) token,
// or runs as SYSTEM (Windows), or has the effective user id 0 (POSIX).
// Such a run loads the interface library (on Windows with every other DLL
// in its folder, any of which the loader may take as its import), runs a
// start batch and its interpreter, and reads zorvcfg.ini only when no
// account but a trusted one can change that file or what its path leads
// to; and it writes nothing into a folder that fails the rule. Trusted:
// SYSTEM (S-1-5-18), Administrators (S-1-5-32-544) and TrustedInstaller
// (S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464); on
// POSIX root alone. The account of the run itself is not trusted for
// being that account: an administrator's unelevated programs run as it
// too. (Under wine, whose one account stands for the Unix user that runs
// it, and which enforces no rights, that account is trusted.) Runs that
// are not elevated use every file as before.
//
// What is judged is the object used: the file is opened once, and what is
// loaded, run or read is that open object (POSIX: through its descriptor;
// Windows: through a handle that lets no one else write, rename or delete
// it while it is used). A symbolic link (Windows: any reparse point) at a
// name is followed only when a trusted account owns it; a link another
// account owns is refused, never followed. The object opened is judged
// itself, with every folder on its path as given and on its final path
// (the folders it was reached through). A file that is missing is judged
// by the folder that would hold it and the folders above that one.
//
// The rule on Windows, for each object, taken as itself (a link is not
// followed for its own rights), up to the drive's (or share's) root:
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
// The rule on POSIX, for each object (a link: its owner only):
//   - its owner is root;
//   - neither its group nor others may write it, but for a folder above
//     the one holding the file that has the sticky bit (such as /tmp),
//     where no one but root may rename or delete what root owns. The group
//     bits show an access control list's mask, so an entry of a POSIX ACL
//     that lets another account write shows as group write.
// Something on the path that cannot be read, opened or resolved counts as
// changeable.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
    // Another library in the folder of the one to be loaded, which the
    // loader may take as that one's import.
    bool besideLibrary = false;
};

// The rule's verdict on an object an elevated run is about to use: the
// object, held while it is used, or the refusal's text (UTF-8: the file,
// the account, what it may do and the command that fixes it). With a
// refusal `held` is null; the layer above throws it (UntrustedFileError).
template <typename Held>
struct Judged {
    std::unique_ptr<Held> held;
    std::optional<std::string> refusal;
};

// A file an elevated run has judged, held open while it uses it, so that
// what is used is what was judged. Closed by the destructor.
class HeldFile {
public:
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    // A name that leads to this very object while it is held, to load or
    // run it by: POSIX "/proc/self/fd/N"; Windows its final path, which
    // no one else may write, rename or delete meanwhile.
    const std::string& usePath() const { return usePath_; }
    // Its descriptor (POSIX) or HANDLE (Windows), still owned by this.
    std::intptr_t handle() const { return handle_; }

    // For the platform's halves: takes `handle` over.
    HeldFile(std::intptr_t handle, std::string usePath) : handle_(handle), usePath_(std::move(usePath)) {}

private:
    // A descriptor (POSIX) or a HANDLE (Windows).
    std::intptr_t handle_;
    std::string usePath_;
};

// Opens the file at `path` for an elevated run and judges the open object
// by the rule (its owner and rights, and every folder on its path as
// given and as finally reached). Refused, with `use` ("load", "run",
// "read") in the text, when an untrusted account can change any of them,
// or when something on the way cannot be read, opened or resolved. Held
// null and not refused when nothing is at `path` and the folder that
// would hold it passes: only a trusted account can put a file there.
Judged<HeldFile> holdTrusted(const std::string& path, const char* use);

// What an elevated run holds while it loads the interface library at
// `path`: the library (null when it is missing; see holdTrusted), and on
// Windows every other DLL in its folder, each judged as the library is;
// the refusal of one of those gives the whole folder's fix.
struct HeldLibrary {
    std::unique_ptr<HeldFile> library;
    std::vector<std::unique_ptr<HeldFile>> beside;
};
Judged<HeldLibrary> holdTrustedLibrary(const std::string& path);

// A folder an elevated run has judged (as the folder that holds what it
// makes and opens there) and holds open, so that what it makes and opens
// there is reached through it, never through a name another account could
// change: POSIX a descriptor (openat without following links); Windows a
// handle that lets no one rename or delete the folder meanwhile. Refusals
// name `subject`, the file the run is about, and `use`.
class HeldFolder {
public:
    // Opens and judges the folder at `path`; refused also when it is
    // missing.
    static Judged<HeldFolder> open(const std::string& path, const std::string& subject, const char* use);
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // The folder `name` in this one, made (one level, default rights) when
    // nothing is there, then opened and judged; held null, not refused,
    // when something other than a folder is there.
    Judged<HeldFolder> folder(const std::string& name);
    // Creates the file `name` holding `content` when nothing is there
    // (never through a link); false, and nothing written, otherwise.
    bool createNewFile(const std::string& name, std::string_view content);
    // Opens and judges the file `name`; held null, not refused, when it is
    // missing.
    Judged<HeldFile> file(const std::string& name);

    // Its path, as it was opened.
    const std::string& path() const { return path_; }

    // For the platform's halves: takes `handle` over.
    HeldFolder(std::intptr_t handle, std::string path, std::string subject, const char* use)
        : handle_(handle), path_(std::move(path)), subject_(std::move(subject)), use_(use) {}

private:
    std::intptr_t handle_;
    std::string path_;
    std::string subject_;
    const char* use_;
};

// The first object on `path`'s way, from the root down to the file, that
// an untrusted account can change by the rule above; nothing when none.
// A missing file is judged by the folder that would hold it.
std::optional<UntrustedChange> untrustedChange(const std::string& path);

// The verdict on a file an elevated run (`elevated`) is about to `use`
// ("load", "run", "read"), as holdTrusted judges it: the refusal's text,
// or nothing when the file may be used and in a run that is not elevated.
// The layer above throws it (UntrustedFileError).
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
// `alsoTrusted`, when not empty, is trusted too (the run's own account
// under wine; see above).
struct AccountRights {
    std::string sid;
    std::uint32_t rights = 0;
    bool owner = false;
};
std::vector<AccountRights> untrustedRights(const SecurityFacts& facts, PathRole role,
                                           const std::string& alsoTrusted = {});

// The words for `rights` held in `role`: "may add files to it, delete it".
std::string rightsText(std::uint32_t rights, PathRole role);
// A well-known SID's English name with the SID ("Users (S-1-5-32-545)"), or
// the SID alone.
std::string accountText(const std::string& sid);

}  // namespace Zorv::Platform
