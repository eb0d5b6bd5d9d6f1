// The elevated run's rule on Windows, over security descriptors written as
// SDDL: which untrusted account may change a file, the folder that holds
// it, or a folder above it. Read on every platform; on Windows the same
// descriptors go through the system's own conversion too.

#include <gtest/gtest.h>

#include "LockSddl.h"
#include "platform/Trust.h"
#include "platform/TrustHalves.h"

#ifdef _WIN32
#include <windows.h>

#include <sddl.h>

#include "platform/windows/WideText.h"
#endif

namespace {

using Zorv::Platform::AccountRights;
using Zorv::Platform::PathRole;
using Zorv::Platform::SecurityFacts;
namespace Access = Zorv::Platform::Access;

// The two accounts differ only in the last number, so a row that expects one of them also shows
// that SIDs are matched whole. Neither is trusted unless a row names it in alsoTrusted.
constexpr const char* kTechnician = "S-1-5-21-1-2-3-1001";
constexpr const char* kCashier = "S-1-5-21-1-2-3-1002";
// Owns the drive root and Program Files below. Rows on those descriptors leave alsoTrusted empty,
// so this SID has to be trusted by the rule itself.
constexpr const char* kTrustedInstaller = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

// The rows are filled by position, so the order of these fields must stay as it is. The text, the
// role and the extra trusted account go in; the last three fields are what must come out.
struct Case {
    const char* name;
    std::string sddl;
    // The same descriptor can pass in one role and fail in another: the drive root's 0x4 entry for
    // Authenticated Users is harmless in a folder above, but counts as kAppendData in the folder
    // that holds the file.
    PathRole role;
    // An account trusted besides SYSTEM, Administrators and TrustedInstaller:
    // none on Windows; wine's one account, which stands for the Unix user
    // that runs it.
    std::string alsoTrusted;
    // The first untrusted account and its rights; empty: none.
    std::string account;
    // The exact mask, cut down to what matters for the role. Full control gives a file no
    // kDeleteChild, a holding folder all six rights, and a folder above neither kWriteData nor
    // kAppendData.
    std::uint32_t rights;
    // True when the finding comes from owning the object and not from an entry. Windows lets an
    // owner rewrite the DACL unless an OWNER RIGHTS entry limits it, so such rows expect kWriteDac
    // alone.
    bool owner;
};

// Turns the findings into one line for failure messages, so that a wrong first finding is shown
// together with those after it.
std::string text(const std::vector<AccountRights>& found) {
    std::string t;
    for (const auto& a : found) {
        // The rights come out in decimal: Authenticated Users with kAppendData reads "S-1-5-11 4;
        // ".
        t += a.sid + (a.owner ? " owner" : "") + " " + std::to_string(a.rights) + "; ";
    }
    return t;
}

// Windows 10's own C:\ and Program Files, a folder made at C:\ZORV (what
// C:\ gives it), the packages' locks, and faults. The technician runs the
// tool elevated; an account is not trusted for being the one that runs.
const std::string kDriveRoot = std::string("O:") + kTrustedInstaller +
                               "G:SYD:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)(A;;0x4;;;AU)"
                               "(A;OICIIO;SDGXGWGR;;;AU)";
// Users and AC get read and run only, and the full rights of CREATOR OWNER are marked IO, so they
// pass to children and not to this folder. What is left that can write belongs to trusted
// accounts, hence no finding.
const std::string kProgramFiles = std::string("O:") + kTrustedInstaller + "G:" + kTrustedInstaller +
                                  "D:PAI(A;;FA;;;" + kTrustedInstaller + ")(A;OICIIO;GA;;;" + kTrustedInstaller +
                                  ")(A;;0x1301bf;;;SY)(A;OICIIO;GA;;;SY)(A;;0x1301bf;;;BA)(A;OICIIO;GA;;;BA)"
                                  "(A;;0x1200a9;;;BU)(A;OICIIO;GXGR;;;BU)(A;OICIIO;GA;;;CO)(A;;0x1200a9;;;AC)";
// 0x1301bf for Authenticated Users holds write (0x2), append (0x4) and delete (0x10000) but not
// delete-child (0x40). The holding folder therefore reports three rights, and the same folder
// higher up only kDelete.
const std::string kZorvByDefault = std::string("O:") + kTechnician +
                                   "D:AI(A;ID;FA;;;BA)(A;OICIID;FA;;;SY)(A;OICIID;0x1200a9;;;BU)"
                                   "(A;ID;0x1301bf;;;AU)(A;OICIIOID;SDGXGWGR;;;AU)";

// Both descriptor tests walk this one table, so a row added here is checked through parseSddl and,
// on Windows, through the system's conversion as well.
const std::vector<Case>& cases() {
    // Built at the first call, which comes from a test body. By then the namespace-level strings
    // above are initialised, so the rows can copy them.
    static const std::vector<Case> all = {
        {"drive root above", kDriveRoot, PathRole::folderAbove, "", "", 0, false},
        {"drive root holding the file: anyone adds folders", kDriveRoot, PathRole::holdingFolder, "", "S-1-5-11",
         Access::kAppendData, false},
        {"Program Files holding the file", kProgramFiles, PathRole::holdingFolder, "", "", 0, false},
        {"a folder made at C:\\ZORV by a technician: its owner", kZorvByDefault, PathRole::holdingFolder, "",
         kTechnician, Access::kWriteDac, true},
        {"the same folder, its owner trusted besides: Authenticated Users", kZorvByDefault,
         PathRole::holdingFolder, kTechnician, "S-1-5-11", Access::kWriteData | Access::kAppendData | Access::kDelete,
         false},
        {"the same folder above the file's", kZorvByDefault, PathRole::folderAbove, kTechnician, "S-1-5-11",
         Access::kDelete, false},
        {"the package's locked folder", ZORV_LOCK_FOLDER_SDDL, PathRole::holdingFolder, "", "", 0, false},
        {"the package's locked file", ZORV_LOCK_FILE_SDDL, PathRole::file, "", "", 0, false},
        {"a file a cashier made in the locked folder", std::string("O:") + kCashier +
             "D:AI(A;ID;FA;;;SY)(A;ID;FA;;;BA)(A;ID;0x1200a9;;;BU)(A;ID;0x1200a9;;;OW)",
         PathRole::file, "", kCashier, Access::kWriteDac, true},
        {"Users given full control", "O:BAD:PAI(A;;FA;;;SY)(A;;FA;;;BA)(A;;FA;;;BU)", PathRole::file, "",
         "S-1-5-32-545", Access::kWriteData | Access::kAppendData | Access::kDelete | Access::kWriteDac |
                             Access::kWriteOwner,
         false},
        {"no DACL at all", "O:BAD:NO_ACCESS_CONTROL", PathRole::file, "", "S-1-1-0",
         Access::kWriteData | Access::kAppendData | Access::kDelete | Access::kWriteDac | Access::kWriteOwner,
         false},
        {"a deny entry does not take back what an allow gives", "O:BAD:(D;;FA;;;BU)(A;;FA;;;SY)(A;;FW;;;BU)",
         PathRole::file, "", "S-1-5-32-545", Access::kWriteData | Access::kAppendData, false},
        {"inherit-only entries give the object nothing", "O:SYD:P(A;;FA;;;SY)(A;OICIIO;FA;;;BU)",
         PathRole::holdingFolder, "", "", 0, false},
        {"generic write", "O:SYD:(A;;GW;;;WD)", PathRole::file, "", "S-1-1-0",
         Access::kWriteData | Access::kAppendData, false},
        {"generic all by hex", "O:SYD:(A;;0x10000000;;;IU)", PathRole::folderAbove, "", "S-1-5-4",
         Access::kDeleteChild | Access::kDelete | Access::kWriteDac | Access::kWriteOwner, false},
        {"delete a child renames the folder below", "O:SYD:(A;;0x40;;;BU)", PathRole::folderAbove, "",
         "S-1-5-32-545", Access::kDeleteChild, false},
        {"adding files above the holding folder does no harm", "O:SYD:(A;;0x6;;;BU)", PathRole::folderAbove,
         "", "", 0, false},
        {"changing the owner", "O:SYD:(A;;WO;;;AU)", PathRole::file, "", "S-1-5-11", Access::kWriteOwner,
         false},
        {"read and run only", "O:BAD:(A;;FA;;;SY)(A;;0x1200a9;;;WD)(A;;FRFX;;;AU)", PathRole::file, "", "",
         0, false},
        {"CREATOR OWNER and OWNER RIGHTS give a trusted owner's rights", "O:BAD:(A;;FA;;;CO)(A;;FA;;;OW)",
         PathRole::file, "", "", 0, false},
        // The account rule: the technician's unelevated programs run as the
        // technician too, so what the technician may change is not trusted.
        {"owned and changeable by the account that runs the tool",
         std::string("O:") + kTechnician + "D:(A;;FA;;;SY)(A;;FA;;;" + kTechnician + ")", PathRole::file, "",
         kTechnician, Access::kWriteDac, true},
        {"changeable by the account that runs the tool, owned by Administrators",
         std::string("O:BAD:(A;;FA;;;BA)(A;;FA;;;") + kTechnician + ")", PathRole::holdingFolder, "", kTechnician,
         Access::kWriteData | Access::kAppendData | Access::kDeleteChild | Access::kDelete | Access::kWriteDac |
             Access::kWriteOwner,
         false},
        {"SYSTEM's own: trusted whoever runs", "O:SYD:(A;;FA;;;SY)(A;;0x1200a9;;;BU)", PathRole::file, "", "", 0,
         false},
        {"wine's account, were it not trusted there",
         "O:S-1-5-21-0-0-0-1000D:(A;;FA;;;SY)(A;;FA;;;S-1-5-21-0-0-0-1000)(A;;0x1200a9;;;WD)", PathRole::file, "",
         "S-1-5-21-0-0-0-1000", Access::kWriteDac, true},
        {"wine: a file of mode 644", "O:S-1-5-21-0-0-0-1000D:(A;;FA;;;SY)(A;;FA;;;S-1-5-21-0-0-0-1000)(A;;0x1200a9;;;WD)",
         PathRole::file, "S-1-5-21-0-0-0-1000", "", 0, false},
        {"wine: a file of mode 666",
         "O:S-1-5-21-0-0-0-1000D:(A;;FA;;;SY)(A;;FA;;;S-1-5-21-0-0-0-1000)(A;;0x1301ff;;;WD)", PathRole::file,
         "S-1-5-21-0-0-0-1000", "S-1-1-0", Access::kWriteData | Access::kAppendData | Access::kDelete, false},
        {"wine: a folder of mode 777 above",
         "O:S-1-5-21-0-0-0-1000D:(A;OICI;FA;;;SY)(A;OICI;FA;;;S-1-5-21-0-0-0-1000)(A;OICI;0x1301ff;;;WD)",
         PathRole::folderAbove, "S-1-5-21-0-0-0-1000", "S-1-1-0", Access::kDeleteChild | Access::kDelete, false},
        {"an object entry and a callback entry", "O:SYD:(OA;;WD;;;BU)(XA;;SD;;;AU;(Member_of {SID(BA)}))",
         PathRole::file, "", "S-1-5-32-545", Access::kWriteDac, false},
    };
    return all;
}

// Judges one row, whichever way its facts were obtained. Only the first finding is compared, so
// the order matters: for the folder at C:\ZORV the owner must come before Authenticated Users.
void expectCase(const Case& c, const SecurityFacts& facts) {
    const auto found = Zorv::Platform::untrustedRights(facts, c.role, c.alsoTrusted);
    // An empty account means no finding whatever is allowed, and there is then no first element to
    // look at.
    if (c.account.empty()) {
        EXPECT_TRUE(found.empty()) << c.name << ": " << text(found);
        return;
    }
    // Stops before front() is called on an empty vector. A fatal failure in a helper leaves only
    // the helper, so the caller's loop goes on to the next row.
    ASSERT_FALSE(found.empty()) << c.name;
    EXPECT_EQ(found.front().sid, c.account) << c.name << ": " << text(found);
    // Equality, not a bit test: a right too many fails the row just as a missing one does.
    EXPECT_EQ(found.front().rights, c.rights) << c.name << ": " << text(found);
    EXPECT_EQ(found.front().owner, c.owner) << c.name << ": " << text(found);
}

}  // namespace

TEST(ElevatedRule, OverSddl) {
    for (const Case& c : cases()) {
        const auto facts = Zorv::Platform::parseSddl(c.sddl);
        // Guards the dereference below. Here the failure leaves the test itself, so the rows after
        // an unreadable one are not run.
        ASSERT_TRUE(facts) << c.name << ": " << c.sddl;
        expectCase(c, *facts);
    }
}

#ifdef _WIN32
// The same descriptors made by Windows from the SDDL and read back as the
// program reads a file's.
TEST(ElevatedRule, OverTheSystemsDescriptors) {
    // Each row is skipped, built by hand or converted by Windows; the last two end in the same
    // expectCase as the parsed text, so both readers must agree with the table.
    for (const Case& c : cases()) {
        // Wine's SDDL reader knows no conditional (callback) entries.
        if (c.sddl.find("(XA;") != std::string::npos) continue;
        if (c.sddl.find("NO_ACCESS_CONTROL") != std::string::npos) {
            // Windows makes a null DACL of it, wine an empty one: the null
            // DACL by hand.
            SECURITY_DESCRIPTOR nullDacl;
            // ConvertStringSidToSidW allocates the SID, and LocalFree gives it back.
            PSID administrators = nullptr;
            ASSERT_TRUE(::InitializeSecurityDescriptor(&nullDacl, SECURITY_DESCRIPTOR_REVISION));
            // The SID of Administrators, the same owner that "O:BA" names in the row's text.
            ASSERT_TRUE(::ConvertStringSidToSidW(L"S-1-5-32-544", &administrators));
            // The descriptor keeps this pointer and does not copy the SID, so the SID must stay
            // allocated until securityFacts has read the descriptor.
            ASSERT_TRUE(::SetSecurityDescriptorOwner(&nullDacl, administrators, FALSE));
            // TRUE with a null pointer means a DACL that is present but null, which grants
            // everyone full access; that is why the row expects S-1-1-0. An empty list would grant
            // nothing.
            ASSERT_TRUE(::SetSecurityDescriptorDacl(&nullDacl, TRUE, nullptr, FALSE));
            const auto facts = Zorv::Platform::securityFacts(&nullDacl);
            ::LocalFree(administrators);
            // Checked after the free, so a failure does not leak the SID.
            ASSERT_TRUE(facts) << c.name;
            expectCase(c, *facts);
            continue;
        }
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        // Windows allocates the descriptor, which is freed once its facts are taken. If the
        // conversion fails, the message carries the system's error code.
        ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(
            Zorv::Platform::toWide(c.sddl).c_str(), SDDL_REVISION_1, &descriptor, nullptr))
            << c.name << ": " << ::GetLastError();
        const auto facts = Zorv::Platform::securityFacts(descriptor);
        ::LocalFree(descriptor);
        ASSERT_TRUE(facts) << c.name;
        expectCase(c, *facts);
    }
}
#endif

// An entry that was skipped instead of refused could hide a right, so one unreadable part spoils
// the whole text. The strings include a missing owner, unknown rights "ZZ", five fields in place
// of six, an unknown entry type, an unclosed bracket and "0x" without digits.
TEST(ElevatedRule, SddlItCannotReadIsRefused) {
    for (const char* bad : {"", "garbage", "D:(A;;FA;;;BU)", "O:BAD:(A;;ZZ;;;BU)", "O:BAD:(A;;FA;;BU)",
                            "O:BAD:(Q;;FA;;;BU)", "O:BAD:(A;;FA;;;BU", "O:BAD:(A;;0x;;;BU)"}) {
        EXPECT_FALSE(Zorv::Platform::parseSddl(bad)) << bad;
    }
}

// The change is put together by hand, so no such file or folder has to exist. Comparing the whole
// sentence pins its wording and the order of its parts.
TEST(ElevatedRule, TheRefusalNamesTheFileTheAccountAndTheFix) {
    // The role becomes "the folder that holds it" and also picks the words for the rights:
    // kWriteData on a folder reads "add files to it". The "may " in front comes from the caller,
    // not from rightsText.
    const Zorv::Platform::UntrustedChange change{
        "C:\\ZORV", PathRole::holdingFolder, Zorv::Platform::accountText("S-1-5-11"),
        "may " + Zorv::Platform::rightsText(Access::kWriteData | Access::kDelete, PathRole::holdingFolder),
        "icacls \"C:\\ZORV\" /inheritance:d /L"};
    // The file to be loaded and the path that can be changed are separate: the first follows
    // "Refused to load", the second comes after the account.
    const std::string refusal = Zorv::Platform::untrustedFileText("C:\\ZORV\\FMINTERFACEDLL.DLL", "load", change);
#ifdef _WIN32
    EXPECT_EQ(refusal,
              "Refused to load C:\\ZORV\\FMINTERFACEDLL.DLL as an administrator: Authenticated Users (S-1-5-11) can "
              "change C:\\ZORV, the folder that holds it (may add files to it, delete or rename it). A run as an "
              "administrator loads and runs only what SYSTEM, Administrators and TrustedInstaller alone can change. "
              "To fix it, in a console run as administrator: icacls \"C:\\ZORV\" /inheritance:d /L");
#else
    // Only the sentence around the change differs by platform. The remedy is passed through as
    // given, so the icacls command appears here too.
    EXPECT_EQ(refusal,
              "Refused to load C:\\ZORV\\FMINTERFACEDLL.DLL as root: Authenticated Users (S-1-5-11) can change "
              "C:\\ZORV, the folder that holds it (may add files to it, delete or rename it). A run as root loads "
              "and runs only what root alone can change. To fix it, as root: icacls \"C:\\ZORV\" /inheritance:d /L");
#endif
}

// Another DLL beside the library, which the loader may take as its import:
// named as such, with the recipe that mends the whole folder.
TEST(ElevatedRule, ALibraryBesideTheOneLoadedIsRefusedWithTheWholeFoldersRecipe) {
    // The path is the neighbouring DLL, but the remedy is made from its folder, so the command
    // covers everything in C:\ZORV.
    Zorv::Platform::UntrustedChange change{"C:\\ZORV\\zorvdep.dll", PathRole::file,
                                           Zorv::Platform::accountText("S-1-1-0"),
                                           "may " + Zorv::Platform::rightsText(Access::kWriteData, PathRole::file),
                                           Zorv::Platform::TrustHalf::wholeFolderFix("C:\\ZORV")};
    // The role is still file, so this flag is what brings "a library beside it" into the text.
    change.besideLibrary = true;
    const std::string refusal = Zorv::Platform::untrustedFileText("C:\\ZORV\\FMINTERFACEDLL.DLL", "load", change);
#ifdef _WIN32
    // The order of the recipe matters: the folder gets its closed list first, then /reset makes
    // the contents inherit it, then ownership goes to Administrators. The S-1-3-4 entry, OWNER
    // RIGHTS, holds an owner to read and run, and && stops at the first step that fails.
    EXPECT_EQ(refusal,
              "Refused to load C:\\ZORV\\FMINTERFACEDLL.DLL as an administrator: Everyone (S-1-1-0) can change "
              "C:\\ZORV\\zorvdep.dll, a library beside it (may write it). A run as an administrator loads and runs "
              "only what SYSTEM, Administrators and TrustedInstaller alone can change. To fix it, in a console run "
              "as administrator: icacls \"C:\\ZORV\" /inheritance:r /grant:r *S-1-5-18:(OI)(CI)F "
              "*S-1-5-32-544:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX *S-1-3-4:(OI)(CI)RX /L && icacls \"C:\\ZORV\\*\" "
              "/reset /T /L && icacls \"C:\\ZORV\" /setowner *S-1-5-32-544 /T /L");
#else
    // Elsewhere wholeFolderFix gives shell commands: root takes the tree, then group and others
    // lose write. Single quotes keep the backslash in the path literal.
    EXPECT_EQ(refusal,
              "Refused to load C:\\ZORV\\FMINTERFACEDLL.DLL as root: Everyone (S-1-1-0) can change "
              "C:\\ZORV\\zorvdep.dll, a library beside it (may write it). A run as root loads and runs only what "
              "root alone can change. To fix it, as root: chown -R root:root 'C:\\ZORV' && chmod -R go-w "
              "'C:\\ZORV'");
#endif
}
