#pragma once
// The one rule for a PPEKK address, HOST:PORT, wherever one comes from: the
// command line's --host and the host in zorvcfg.ini. Only an address that
// passes it is ever handed to the interface library.
//
// HOST is a host name (letters, digits, '.', '-' and '_', at most 253
// bytes, beginning with a letter or a digit), an IPv4 address in dotted
// decimal, or an IPv6 address in brackets ("[fd00::20]"); PORT is a decimal
// number from 1 to 65535 of at most five digits. Nothing else: no blanks,
// no control bytes, no byte above 0x7E, no character a shell or a path
// would give a meaning to.

#include <string>
#include <string_view>

namespace Zorv {

// The sentence that says what is expected, for an error message.
extern const char* const kHostAddressExpected;

// Empty when `text` is an address by the rule above; else
// kHostAddressExpected.
std::string hostAddressProblem(std::string_view text);

// The pieces of the rule, for those who need one alone.
bool isIpv4Address(std::string_view text);
// Eight groups of one to four hex digits, at most one "::" standing for
// missing groups, and the last two groups optionally as an IPv4 address.
bool isIpv6Address(std::string_view text);
bool isHostName(std::string_view text);

}  // namespace Zorv
