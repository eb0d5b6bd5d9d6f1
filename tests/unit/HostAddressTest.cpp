// The one rule for a PPEKK address: what --host and zorvcfg.ini's host may
// hold.

#include <gtest/gtest.h>

#include <string>

#include "util/HostAddress.h"

namespace {

struct AddressCase {
    std::string text;
    bool accepted;
};

const AddressCase kAddresses[] = {
    {"127.0.0.1:30000", true},
    {"192.168.1.20:1", true},
    {"kasa-3.example.sk:65535", true},
    {"kasa_3:30000", true},
    {"[fd00::20]:30000", true},
    {"[::1]:30000", true},
    {"[::ffff:10.0.0.1]:30000", true},
    {"[1:2:3:4:5:6:7:8]:30000", true},
    // The port: 1 to 65535, digits only, at most five of them.
    {"127.0.0.1:0", false},
    {"127.0.0.1:65536", false},
    {"127.0.0.1:000030", false},
    {"127.0.0.1:+30", false},
    {"127.0.0.1:", false},
    {"127.0.0.1", false},
    {":30000", false},
    // A name: letters, digits, '.', '-', '_', beginning with a letter or a
    // digit, at most 253 bytes.
    {std::string(253, 'a') + ":1", true},
    {std::string(254, 'a') + ":1", false},
    {"-kasa:30000", false},
    {".kasa:30000", false},
    {"kasa 3:30000", false},
    {"kasa\t3:30000", false},
    {std::string("kasa\0003:30000", 12), false},
    {"kasa\x7F:30000", false},
    {"k\xE1sa:30000", false},
    {"127.0.0.1&echo INJECTED>x.txt&rem :9", false},
    {"127.0.0.1;rm -rf /:30000", false},
    {"$(id):30000", false},
    {"`id`:30000", false},
    {"..\\..\\x:30000", false},
    {"a/b:30000", false},
    {"%TEMP%:30000", false},
    {"\"127.0.0.1\":30000", false},
    {"127.0.0.1:30000\r\n", false},
    // IPv6 only in brackets, and only a real one.
    {"fd00::20:30000", false},
    {"[fd00::20]", false},
    {"[fd00::20:30000", false},
    {"[fd00:::20]:30000", false},
    {"[1:2:3:4:5:6:7:8:9]:30000", false},
    {"[1::2::3]:30000", false},
    {"[12345::1]:30000", false},
    {"[::ffff:10.0.0.256]:30000", false},
    {"[]:30000", false},
};

}  // namespace

TEST(HostAddress, OnlyWhatTheRuleNamesIsAccepted) {
    for (const AddressCase& c : kAddresses) {
        const std::string problem = Zorv::hostAddressProblem(c.text);
        EXPECT_EQ(problem.empty(), c.accepted) << "\"" << c.text << "\"";
        if (!c.accepted) {
            EXPECT_EQ(problem, Zorv::kHostAddressExpected);
        }
    }
}

TEST(HostAddress, Ipv4IsFourDecimalNumbersUpTo255) {
    EXPECT_TRUE(Zorv::isIpv4Address("0.0.0.0"));
    EXPECT_TRUE(Zorv::isIpv4Address("255.255.255.255"));
    for (const char* bad : {"256.0.0.1", "1.2.3", "1.2.3.4.5", "1..2.3", "0001.2.3.4", "1.2.3.4 ", "a.b.c.d", ""}) {
        EXPECT_FALSE(Zorv::isIpv4Address(bad)) << bad;
    }
}
