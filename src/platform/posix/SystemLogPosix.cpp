/*
 * Sends one event to syslog, opening and closing the log around it. The text goes in as an
 * argument of "%s", so a percent sign in it is never taken as a format.
 */
#include "platform/SystemLog.h"

#include <syslog.h>

namespace Zorv::Platform {

void reportSystemEvent(const std::string&, const std::string& posixIdent, EventLevel level, std::uint32_t,
                       const std::vector<std::string>&, const std::string& text) {
    const int priority = level == EventLevel::error     ? LOG_ERR
                         : level == EventLevel::warning ? LOG_WARNING
                                                        : LOG_INFO;
    // The ident must live until closelog().
    ::openlog(posixIdent.c_str(), LOG_PID, LOG_USER);
    ::syslog(priority, "%s", text.c_str());
    ::closelog();
}

}  // namespace Zorv::Platform
