// The support report's facts on POSIX: uname, the locale's variables, and
// syslog, which takes events without a registration.
#include "platform/SystemFacts.h"

#include <sys/utsname.h>

#include "platform/Files.h"
#include "platform/Processes.h"
#include "platform/Trust.h"

namespace Zorv::Platform {

SystemFacts systemFacts() {
    SystemFacts facts;
    struct utsname name {};
    facts.system = ::uname(&name) == 0 ? std::string(name.sysname) + " " + name.release + " " + name.machine
                                       : std::string("POSIX (uname failed)");
    std::string locale;
    // Lists each variable that is found, in POSIX order of precedence, so the reader sees which
    // one wins: LC_ALL=C with LANG=cs_CZ.UTF-8 gives "LC_ALL=C, LANG=cs_CZ.UTF-8". With none found
    // the text stays empty and the report says "not set".
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        if (const auto value = environmentVariable(variable)) {
            locale += (locale.empty() ? "" : ", ") + std::string(variable) + "=" + *value;
        }
    }
    facts.codePages = "none on POSIX (the PPEKK's text is Windows-1250 whatever the locale); locale: " +
                      (locale.empty() ? std::string("not set") : locale);
    facts.elevated = runsElevated();
    return facts;
}

// Gives nullopt whatever the path, so callers on POSIX must cope with a file that has no version.
std::optional<std::string> fileVersion(const std::string&) { return std::nullopt; }

EventSourceFacts eventSource(const std::string&, const std::string& posixIdent) {
    constexpr const char* kSocket = "/dev/log";
    EventSourceFacts facts;
    // Nothing is sent to test the log: the text rests only on whether the socket's path exists at
    // this moment.
    facts.text = "syslog (facility user) as " + posixIdent + ", which needs no registration; its socket " +
                 kSocket + (fileExists(kSocket) ? " is there" : " is missing: no syslog daemon listens");
    return facts;
}

}  // namespace Zorv::Platform
