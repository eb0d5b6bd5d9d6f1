// The parts of the elevated run's rule that are the same on every
// platform: the Windows rule over a security descriptor's facts, SDDL read
// into those facts, and the refusal's text.
#include "platform/Trust.h"

#include <array>
#include <charconv>
#include <utility>

namespace Zorv::Platform {

namespace {

// SIDs are compared as plain strings throughout, so these must keep the full "S-1-..." spelling
// that sidOfAlias produces. The first three are accounts whose rights are not reported; the last
// three stand for an owner or creator rather than for one fixed account.
constexpr const char* kSystem = "S-1-5-18";
constexpr const char* kAdministrators = "S-1-5-32-544";
constexpr const char* kTrustedInstaller = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
constexpr const char* kOwnerRights = "S-1-3-4";
constexpr const char* kCreatorOwner = "S-1-3-0";
constexpr const char* kCreatorGroup = "S-1-3-1";

// The SDDL aliases of well-known SIDs that do not depend on the machine or
// the domain.
constexpr std::array<std::pair<std::string_view, std::string_view>, 30> kSidAliases{{
    {"AN", "S-1-5-7"},      {"AO", "S-1-5-32-548"}, {"AU", "S-1-5-11"},     {"BA", "S-1-5-32-544"},
    {"BG", "S-1-5-32-546"}, {"BO", "S-1-5-32-551"}, {"BU", "S-1-5-32-545"}, {"CG", "S-1-3-1"},
    {"CO", "S-1-3-0"},      {"IU", "S-1-5-4"},      {"LS", "S-1-5-19"},     {"NS", "S-1-5-20"},
    {"NU", "S-1-5-2"},      {"OW", "S-1-3-4"},      {"PU", "S-1-5-32-547"}, {"RU", "S-1-5-32-554"},
    {"SO", "S-1-5-32-549"}, {"SU", "S-1-5-6"},      {"SY", "S-1-5-18"},     {"WD", "S-1-1-0"},
    {"AC", "S-1-15-2-1"},   {"RD", "S-1-5-32-555"}, {"NO", "S-1-5-32-556"}, {"PO", "S-1-5-32-550"},
    {"RC", "S-1-5-12"},     {"WR", "S-1-5-33"},     {"ER", "S-1-5-32-573"}, {"IS", "S-1-5-32-568"},
    {"CY", "S-1-5-32-569"}, {"RM", "S-1-5-32-580"},
}};

// Used for messages only and keyed by the full SID, since aliases are already expanded by then. An
// account left out here is still judged, and merely shown by its bare SID.
constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kAccountNames{{
    {"S-1-1-0", "Everyone"},
    {"S-1-5-11", "Authenticated Users"},
    {"S-1-5-32-545", "Users"},
    {"S-1-5-4", "INTERACTIVE"},
    {"S-1-5-32-546", "Guests"},
    {"S-1-5-32-547", "Power Users"},
    {"S-1-5-7", "ANONYMOUS LOGON"},
    {"S-1-5-2", "NETWORK"},
    {"S-1-5-6", "SERVICE"},
    {"S-1-5-19", "LOCAL SERVICE"},
    {"S-1-5-20", "NETWORK SERVICE"},
    {"S-1-15-2-1", "ALL APPLICATION PACKAGES"},
    {"S-1-3-0", "CREATOR OWNER"},
    {"S-1-3-4", "OWNER RIGHTS"},
    {"S-1-5-32-544", "Administrators"},
    {"S-1-5-18", "SYSTEM"},
    {"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", "TrustedInstaller"},
}};

// The two-letter rights of SDDL, as masks (file objects).
constexpr std::array<std::pair<std::string_view, std::uint32_t>, 25> kRightAliases{{
    {"GA", 0x10000000}, {"GR", 0x80000000}, {"GW", 0x40000000}, {"GX", 0x20000000}, {"RC", 0x20000},
    {"SD", 0x10000},    {"WD", 0x40000},    {"WO", 0x80000},    {"RP", 0x10},       {"WP", 0x20},
    {"CC", 0x1},        {"DC", 0x2},        {"LC", 0x4},        {"SW", 0x8},        {"LO", 0x80},
    {"DT", 0x40},       {"CR", 0x100},      {"FA", 0x1F01FF},   {"FR", 0x120089},   {"FW", 0x120116},
    {"FX", 0x1200A0},   {"KA", 0xF003F},    {"KR", 0x20019},    {"KW", 0x20006},    {"KX", 0x20019},
}};

// Generic rights as what they give on a file; MAXIMUM_ALLOWED as all.
std::uint32_t mapGeneric(std::uint32_t mask) {
    // Drops the top byte, where the generic bits lie, and adds back the file rights they stand
    // for. "GW" (0x40000000) becomes 0x120116, the same as "FW"; unmapped, it would share no bit
    // with the specific rights it is compared with.
    std::uint32_t mapped = mask & 0x00FFFFFF;
    if (mask & 0x80000000) mapped |= 0x120089;
    if (mask & 0x40000000) mapped |= 0x120116;
    if (mask & 0x20000000) mapped |= 0x1200A0;
    if (mask & 0x10000000) mapped |= 0x1F01FF;
    if (mask & 0x02000000) mapped |= 0x1F01FF;
    return mapped;
}

// The rights that let an account change what is loaded or run, given where the object lies on the
// path. Reading never counts.
std::uint32_t rightsOfRole(PathRole role) {
    using namespace Access;
    switch (role) {
        case PathRole::file:
            return kWriteData | kAppendData | kDelete | kWriteDac | kWriteOwner;
        case PathRole::holdingFolder:
            return kWriteData | kAppendData | kDeleteChild | kDelete | kWriteDac | kWriteOwner;
        case PathRole::folderAbove:
            // Adding new entries to a folder higher up does not replace the one the path goes
            // through, so the two adding rights are left out here. Deleting or renaming that entry
            // would, so kDeleteChild stays.
            return kDeleteChild | kDelete | kWriteDac | kWriteOwner;
    }
    return 0;
}

// Text that is no listed alias comes back as it is. That covers full SIDs, and also aliases that
// depend on the machine or domain, which then equal none of the SID constants above.
std::string sidOfAlias(std::string_view text) {
    for (const auto& [alias, sid] : kSidAliases) {
        if (alias == text) return std::string(sid);
    }
    return std::string(text);
}

// Reads the three spellings of a rights field: a hexadecimal number, an octal or decimal number,
// or a run of two-letter aliases. "FRFW" gives 0x120089 | 0x120116 = 0x12019F. An empty field is
// valid and gives 0; an unknown alias, trailing characters or a number beyond 32 bits give
// nothing.
std::optional<std::uint32_t> parseRights(std::string_view text) {
    // Has to come before the test for a leading digit, which would take "0x" for an octal number.
    // from_chars accepts no such prefix, hence the + 2.
    if (text.starts_with("0x") || text.starts_with("0X")) {
        std::uint32_t value = 0;
        const auto* end = text.data() + text.size();
        const auto r = std::from_chars(text.data() + 2, end, value, 16);
        if (r.ec != std::errc() || r.ptr != end || text.size() == 2) return std::nullopt;
        return value;
    }
    if (!text.empty() && text[0] >= '0' && text[0] <= '9') {
        std::uint32_t value = 0;
        const auto* end = text.data() + text.size();
        // A leading 0 means octal, as in C: "010" is 8. A lone "0" is read as decimal.
        const auto r = std::from_chars(text.data(), end, value, text.size() > 1 && text[0] == '0' ? 8 : 10);
        if (r.ec != std::errc() || r.ptr != end) return std::nullopt;
        return value;
    }
    if (text.size() % 2 != 0) return std::nullopt;
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        bool known = false;
        for (const auto& [alias, bits] : kRightAliases) {
            if (alias == text.substr(i, 2)) {
                mask |= bits;
                known = true;
                break;
            }
        }
        if (!known) return std::nullopt;
    }
    return mask;
}

// One "(type;flags;rights;guid;guid;sid[;condition])", without its
// parentheses.
std::optional<AccessEntry> parseAce(std::string_view ace) {
    // "A;;FA;;;SY" fills the fields with "A", "", "FA", "", "", "SY". The two GUID fields are
    // split off but not used.
    std::array<std::string_view, 6> field;
    std::size_t at = 0;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const std::size_t end = ace.find(';', at);
        // Only the sixth field may end without a semicolon. When one follows it, the rest is a
        // condition and is ignored, so a conditional entry counts as if its condition held.
        if (end == std::string_view::npos && i + 1 < field.size()) return std::nullopt;
        field[i] = ace.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        at = end == std::string_view::npos ? ace.size() : end + 1;
    }
    AccessEntry entry;
    const std::string_view type = field[0];
    if (type == "A" || type == "OA" || type == "XA" || type == "ZA") {
        entry.allows = true;
    } else if (type == "D" || type == "OD" || type == "XD") {
        entry.allows = false;
    } else {
        // An entry of another type makes the whole descriptor unreadable, since parseSddl gives up
        // when one entry fails; skipping it could hide a right.
        return std::nullopt;
    }
    if (field[1].size() % 2 != 0) return std::nullopt;
    // Stepping in pairs matters: a plain search for "IO" would find it across the two flags of
    // "CIOI", which are CI and OI.
    for (std::size_t i = 0; i < field[1].size(); i += 2) {
        if (field[1].substr(i, 2) == "IO") entry.inheritOnly = true;
    }
    // The same letters can mean different things by field: "WD" is a right here (0x40000) but
    // Everyone in the SID field, so each field has its own table.
    const auto mask = parseRights(field[2]);
    if (!mask || field[5].empty()) return std::nullopt;
    entry.mask = *mask;
    entry.sid = sidOfAlias(field[5]);
    return entry;
}

}  // namespace

// Gives nothing for text it cannot read in full, or without an owner, so a caller never judges
// half a descriptor. Sections may come in any order.
std::optional<SecurityFacts> parseSddl(std::string_view sddl) {
    // Sections "O:", "G:", "D:", "S:", each until the next one outside
    // the entries' parentheses. A SID never holds a colon.
    SecurityFacts facts;
    bool sawOwner = false;
    std::size_t at = 0;
    while (at < sddl.size()) {
        if (at + 1 >= sddl.size() || sddl[at + 1] != ':') return std::nullopt;
        const char section = sddl[at];
        std::size_t end = at + 2;
        int depth = 0;
        // Starts after the section's own colon and stops on the letter of the next section. In
        // "O:BAG:SY" it stops at index 4, the "G" before a colon, so the body is "BA" and the next
        // round starts at that "G". With no further section it runs to the end, which also ends
        // the outer loop.
        for (; end < sddl.size(); ++end) {
            const char c = sddl[end];
            if (c == '(') ++depth;
            if (c == ')') --depth;
            if (depth == 0 && end + 1 < sddl.size() && sddl[end + 1] == ':' &&
                (c == 'O' || c == 'G' || c == 'D' || c == 'S')) {
                break;
            }
        }
        const std::string_view body = sddl.substr(at + 2, end - at - 2);
        if (section == 'O') {
            if (body.empty()) return std::nullopt;
            facts.owner = sidOfAlias(body);
            sawOwner = true;
        } else if (section == 'D') {
            const std::size_t first = body.find('(');
            // Without any entry `first` is npos and the flags are the whole body. Flags other than
            // the one tested below are ignored.
            const std::string_view flags = body.substr(0, first);
            // A null DACL, which grants everyone everything. It is the opposite of an empty one,
            // "D:" with no entries, which grants nobody anything, so the two must stay apart in
            // `hasDacl`.
            if (flags.find("NO_ACCESS_CONTROL") != std::string_view::npos) {
                facts.hasDacl = false;
            } else {
                facts.hasDacl = true;
                std::size_t i = first;
                while (i != std::string_view::npos && i < body.size()) {
                    if (body[i] != '(') return std::nullopt;
                    // Counts nesting, because a condition inside an entry has parentheses of its
                    // own; the first ")" need not be the entry's end.
                    int level = 0;
                    std::size_t close = i;
                    for (; close < body.size(); ++close) {
                        if (body[close] == '(') ++level;
                        if (body[close] == ')' && --level == 0) break;
                    }
                    if (close >= body.size()) return std::nullopt;
                    const auto entry = parseAce(body.substr(i + 1, close - i - 1));
                    if (!entry) return std::nullopt;
                    facts.dacl.push_back(*entry);
                    i = close + 1;
                }
            }
        } else if (section != 'G' && section != 'S') {
            // The group and the audit section are passed over, as they give no one access; any
            // other letter is an error.
            return std::nullopt;
        }
        at = end;
    }
    if (!sawOwner) return std::nullopt;
    return facts;
}

// Lists the accounts, apart from the system's own and the running one, that can change an object
// in this role; an empty list means none was found. Deny entries are not subtracted, so an allowed
// right is reported even where a deny entry would cancel it: the answer may name too much.
std::vector<AccountRights> untrustedRights(const SecurityFacts& facts, PathRole role,
                                           const std::string& runningAccountSid) {
    // An empty running SID means that no such account is exempt; without the test, it would match
    // an entry or owner whose SID is empty.
    const auto trusted = [&](const std::string& sid) {
        return sid == kSystem || sid == kAdministrators || sid == kTrustedInstaller ||
               (!runningAccountSid.empty() && sid == runningAccountSid);
    };
    std::vector<AccountRights> found;
    // An owner can rewrite the access list whatever the list says, so ownership alone counts as
    // kWriteDac.
    if (!trusted(facts.owner)) found.push_back({facts.owner, Access::kWriteDac, true});
    const std::uint32_t relevant = rightsOfRole(role);
    // Merges several entries of one SID into one record. The owner's record stays separate, so an
    // owner that is also named in the list appears twice, once for each reason.
    const auto add = [&](const std::string& sid, std::uint32_t rights) {
        for (auto& account : found) {
            if (account.sid == sid && !account.owner) {
                account.rights |= rights;
                return;
            }
        }
        found.push_back({sid, rights, false});
    };
    if (!facts.hasDacl) {
        add("S-1-1-0", relevant);
        return found;
    }
    for (const AccessEntry& entry : facts.dacl) {
        // An inherit-only entry acts on children created later, not on this object.
        if (!entry.allows || entry.inheritOnly) continue;
        // The creator SIDs are placeholders that the system replaces with a real account when a
        // child inherits them; on the object itself they match nobody.
        if (trusted(entry.sid) || entry.sid == kCreatorOwner || entry.sid == kCreatorGroup) continue;
        // The owner's own rights; an untrusted owner is named already.
        if (entry.sid == kOwnerRights) continue;
        // An entry that only lets an account read leaves 0 here and is not reported.
        const std::uint32_t rights = mapGeneric(entry.mask) & relevant;
        if (rights) add(entry.sid, rights);
    }
    return found;
}

// Puts rights into words for the refusal. `role` should be the one the rights were found for,
// because the same bits read differently: kAppendData is writing on a file but adding folders on a
// folder. On a file, kWriteData | kDelete gives "write it, delete or rename it".
std::string rightsText(std::uint32_t rights, PathRole role) {
    using namespace Access;
    std::string text;
    const auto say = [&](std::uint32_t bits, const char* words) {
        if (!(rights & bits)) return;
        if (!text.empty()) text += ", ";
        text += words;
    };
    if (role == PathRole::file) {
        say(kWriteData | kAppendData, "write it");
        say(kDelete, "delete or rename it");
    } else {
        say(kWriteData, "add files to it");
        say(kAppendData, "add folders to it");
        say(kDeleteChild, "delete or rename what is in it");
        say(kDelete, "delete or rename it");
    }
    say(kWriteDac, "change its rights");
    say(kWriteOwner, "take it over as its owner");
    return text;
}

// "S-1-1-0" gives "Everyone (S-1-1-0)"; the SID is kept beside the name so that the account can be
// identified exactly.
std::string accountText(const std::string& sid) {
    for (const auto& [known, name] : kAccountNames) {
        if (known == sid) return std::string(name) + " (" + sid + ")";
    }
    return sid;
}

// `use` is put right after "Refused to", so it must be a bare verb such as "load". `change.fix`
// ends the message as it stands, straight after the words that say where to run it.
std::string untrustedFileText(const std::string& path, const char* use, const UntrustedChange& change) {
#ifdef _WIN32
    const char* who = "as an administrator";
    const char* trusted = "SYSTEM, Administrators, TrustedInstaller and its own account";
    const char* fixer = "To fix it, in a console run as administrator: ";
#else
    const char* who = "as root";
    const char* trusted = "root";
    const char* fixer = "To fix it, as root: ";
#endif
    // The object that can be changed need not be `path` itself; for a folder, the words added
    // below say how it relates to the file.
    std::string object = change.object;
    switch (change.role) {
        case PathRole::file:
            break;
        case PathRole::holdingFolder:
            object += ", the folder that holds it";
            break;
        case PathRole::folderAbove:
            object += ", a folder on its path";
            break;
    }
    return "Refused to " + std::string(use) + " " + path + " " + who + ": " + change.account +
           " can change " + object + " (" + change.what + "). A run " + who + " loads and runs only what " +
           trusted + " alone can change. " + fixer + change.fix;
}

std::optional<std::string> trustRefusal(const std::string& path, const char* use, bool elevated) {
    // Outside an elevated run the rule does not apply, and the path is not examined at all.
    if (!elevated) return std::nullopt;
    // The text is the refusal and nothing is thrown here; an empty result means that no objection
    // was found, so callers must test it before they use the file.
    if (const auto change = untrustedChange(path)) return untrustedFileText(path, use, *change);
    return std::nullopt;
}

// Asks the system whether this run is elevated; the overload above takes the answer from its
// caller instead.
std::optional<std::string> trustRefusal(const std::string& path, const char* use) {
    return trustRefusal(path, use, runsElevated());
}

}  // namespace Zorv::Platform
