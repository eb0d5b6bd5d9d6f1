#pragma once
// What must hold for any input, one function per parser: each is the body
// of a libFuzzer target (preset fuzz, FuzzMain.cpp) and is run over its
// seed corpus by a plain test in every build (tests/fuzz).
//
// Each takes any bytes, never crashes, and calls fail() when its property
// does not hold.

#include <functional>
#include <string>
#include <string_view>

namespace Zorv::Fuzz {

// MyIni: parse, serialise, parse again gives the same document, and the
// normal form serialises to itself.
void iniRoundTrip(std::string_view input);
// The Windows-1250 codec: 1250 to UTF-8 and back, UTF-8 and UTF-16 to 1250
// and back wherever a text is representable; every UTF-8 it makes is valid.
void codecRoundTrip(std::string_view input);
// The Windows command line: arguments quoted and joined, then split, give
// the arguments back.
void commandLineRoundTrip(std::string_view input);
// zorvcfg.ini: any bytes give a configuration whose values lie in their
// ranges and whose host the --host rule accepts unless it is refused; a
// save and a load give the same record.
void configLoad(std::string_view input);
// korekta --json: any bytes in any field give one line holding one JSON
// object, valid UTF-8, that gives a text field back when it was UTF-8.
void jsonOneObject(std::string_view input);

// What fail() does: by default it says what failed on standard error and
// aborts, which libFuzzer reports with the input; a test sets its own.
using FailureHandler = std::function<void(const std::string& what)>;
void setFailureHandler(FailureHandler handler);
void fail(const std::string& what);

// Strict UTF-8: no overlong form, no surrogate, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text);
// Strict JSON (RFC 8259) holding exactly one object, in valid UTF-8.
bool isOneJsonObject(std::string_view text);

}  // namespace Zorv::Fuzz
