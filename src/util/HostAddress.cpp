/*
 * Checks an address by its characters alone, without resolving names. hostAddressProblem cuts the
 * text into host and port, sends a bracketed host to isIpv6Address and any other to isHostName,
 * and gives one and the same message for every failure.
 */
#include "util/HostAddress.h"

namespace Zorv {

namespace {

constexpr std::size_t kMaxHostNameBytes = 253;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool isPort(std::string_view text) {
    // Five digits at most keep the number below 100000, so it cannot overflow. Leading zeros count
    // towards the length: "00080" passes as 80.
    if (text.empty() || text.size() > 5) return false;
    unsigned long number = 0;
    for (char c : text) {
        if (!isDigit(c)) return false;
        number = number * 10 + static_cast<unsigned long>(c - '0');
    }
    return number >= 1 && number <= 65535;
}

}  // namespace

const char* const kHostAddressExpected =
    "expected HOST:PORT, where HOST is a host name (letters, digits, '.', '-' and '_') or an IPv4 "
    "address, or an IPv6 address in brackets, and PORT is a number from 1 to 65535; for example "
    "192.168.1.20:30000 or [fd00::20]:30000";

bool isIpv4Address(std::string_view s) {
    std::size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (at >= s.size() || s[at] != '.') return false;
            ++at;
        }
        std::size_t digits = 0;
        unsigned value = 0;
        // Reads as far as a fourth digit so that the check below can refuse it.
        while (at < s.size() && isDigit(s[at]) && digits < 4) {
            value = value * 10 + static_cast<unsigned>(s[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255) return false;
    }
    return at == s.size();
}

bool isIpv6Address(std::string_view s) {
    std::size_t at = 0;
    std::size_t groups = 0;
    bool compressed = false;
    if (s.substr(0, 2) == "::") {
        compressed = true;
        at = 2;
    }
    while (at < s.size()) {
        std::size_t end = at;
        while (end < s.size() && isHexDigit(s[end])) ++end;
        if (end < s.size() && s[end] == '.') {
            if (!isIpv4Address(s.substr(at))) return false;
            groups += 2;
            break;
        }
        if (end == at || end - at > 4) return false;
        ++groups;
        at = end;
        if (at == s.size()) break;
        // Refuses a single colon at the end; "fd00::" passes, since its first colon has another
        // after it.
        if (s[at] != ':' || at + 1 == s.size()) return false;
        ++at;
        if (s[at] == ':') {
            if (compressed) return false;
            compressed = true;
            ++at;
        }
    }
    // A "::" stands for at least one group, so at most seven may be written out beside it.
    return compressed ? groups <= 7 : groups == 8;
}

bool isHostName(std::string_view s) {
    if (s.empty() || s.size() > kMaxHostNameBytes || !(isLetter(s[0]) || isDigit(s[0]))) return false;
    for (char c : s) {
        if (!isLetter(c) && !isDigit(c) && c != '.' && c != '-' && c != '_') return false;
    }
    return true;
}

std::string hostAddressProblem(std::string_view text) {
    bool hostOk = false;
    std::string_view port;
    if (!text.empty() && text[0] == '[') {
        const std::size_t close = text.find("]:");
        hostOk = close != std::string_view::npos && isIpv6Address(text.substr(1, close - 1));
        if (hostOk) port = text.substr(close + 2);
    } else {
        // The last colon is the cut, and isHostName refuses any colon before it, so an IPv6
        // address without brackets fails.
        const std::size_t colon = text.rfind(':');
        // A name or an IPv4 address: either is letters, digits and dots.
        hostOk = colon != std::string_view::npos && isHostName(text.substr(0, colon));
        if (hostOk) port = text.substr(colon + 1);
    }
    return hostOk && isPort(port) ? std::string() : std::string(kHostAddressExpected);
}

}  // namespace Zorv
