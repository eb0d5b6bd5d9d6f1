/*
 * Holds the error texts and codes to exact bytes, then checks how an error becomes a kind, and a
 * kind a set of outcomes. The texts ppekCodeText returns are Windows-1250, so the readable UTF-8
 * table goes through toCp1250 before it is compared, while a few samples spell the bytes out. The
 * class tests build an error directly and read what() and its codes. The kind tests rethrow stored
 * exceptions and catch them as std::exception, so errorKindOf and describeError must find the
 * class at run time. The rows of kErrorKinds are then checked by themselves, since the time-out
 * and usage kinds have no class to throw.
 */
#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "errors/ErrorFacts.h"
#include "errors/Errors.h"
#include "support/ReferenceCodec.h"
#include "wrapper/GetVarWrapper.h"

using namespace Zorv;

namespace {

// Takes the conversion from the test support, so the expected bytes do not come from the function
// under test.
std::string toCp1250(const std::string& utf8) { return Testing::referenceUtf8To1250(utf8); }

// One expected text; utf8 cannot be compared with ppekCodeText directly, as a letter such as "ž"
// is two bytes here and one there.
struct CodeText {
    // Runs from 1 to 53 in the table without a gap, the same range outside which ppekCodeText
    // falls back.
    int code;
    const char* utf8;
};

// The texts as readable UTF-8; ppekCodeText gives them as Windows-1250 bytes.
const CodeText kCodeTexts[] = {
    {1, "už je vytvorená inštancia s inou databázou"},
    {2, "nepodarilo sa inicializovať databázu"},
    {3, "nepodarilo sa inicializovať CHDÚ"},
    {4, "nepodarilo sa inicializovať tlačiareň"},
    {5, "pokus o spracovanie nepodporovanej správy"},
    {6, "komunikácia s PPEKK pre iné UUID (pokus o hacknutie systému)"},
    {7, "nedá sa pripojiť k CHDÚ"},
    {8, "v CHDÚ sa nenašli dáta"},
    {9, "v CHDÚ sú údaje v zlom tvare"},
    {10, "CHDÚ nie je konfigurované"},
    {11, "chyba pri práci s databázou"},
    {12, "nedá sa šifrovať práca s databázou"},
    {13, "chyba pri generovaní tlače"},
    {14, "chyba dĺžky parametra"},
    {15, "nastavovací parameter neexistuje, alebo je jeho hodnota zlá"},
    {16, "nepodporovaná sekvencia"},
    {17, "neplatná sadzba DPH"},
    {18, "zle vypočítané hodnoty DPH pre doklad"},
    {19, "chyba v komunikačnom module na SFS"},
    {20, "SFS vrátilo chybu odoslanej správy"},
    {21, "chyba pri práci s CFG"},
    {22, "nie sú nahraté autentifikačné údaje"},
    {23, "tlačiareň nie je pripravená"},
    {24, "interná chyba pri spracovaní aplikácie"},
    {25, "zle zadané množstvo"},
    {26, "zle zadaná jednotková cena"},
    {27, "zle zadaná cena za položku"},
    {28, "zlé identifikačné údaje"},
    {29, "zlé autentifikačné heslo"},
    {30, "je viac rovnakých kategórií DPH pre jednu sadzbu"},
    {31, "údaje na CHDÚ a PPEKK sú rôzne"},
    {32, "zlý formát autnetifikačných údajov"},
    {33, "neplatný certifikát autentifikačných údajov"},
    {34, "DIČ, DKP nesedia pre toto CHDÚ"},
    {35, "zlý formát identifikačných údajov"},
    {36, "DIČ, DKP nesedia pre toto CHDÚ"},
    {37, "chyba pri párovaní opravovanej a pokazenej transackcie"},
    {38, "zlé použitie JÚP"},
    {39, "nepodarilo sa vygenerovať swid"},
    {40, "zabudnuté"},
    {41, "CHDÚ bolo odpojené počas normálneho režimu komunikácie"},
    {42, "pokus o synchronizáciu medzi PPEKK a CHDÚ, keď to nie je možné"},
    {43, "chyba komunikácie s CHDÚ"},
    {44, "CHDÚ prekročilo timeout na vykonanie operácie"},
    {45, "chyba upgrade CHDÚ"},
    {46, "PPEKK nemá nič na opravenie, hoci žiadate o opravný doklad"},
    {47, "požíva sa dátum vytvorenia dokladu skorší ako je povolené"},
    {48, "parameter k oprave zápisu je nesprávny"},
    {49, "zlý inicializačný string"},
    {50, "je vyžadovaná aspoň jedna položka"},
    {51, "chyba časového pásma"},
    {52, "niektorý z parametrov príkazu je nesprávny"},
    {53, "chyba ukladania config súboru, bol vykonaný rollback"},
};

// Plain ASCII, so its bytes are the same in UTF-8 and Windows-1250 and it is compared without
// toCp1250.
constexpr const char* kNoMessage = "There is no message defined for given code";

}  // namespace

// The match is byte for byte, spelling and punctuation included: a text changed in ppekCodeText
// alone, or in the table alone, fails here.
TEST(PpekCodeText, EveryCodeMatchesItsWindows1250Text) {
    for (const auto& row : kCodeTexts) {
        // The std::string makes == compare contents instead of pointers. The code is added to the
        // message because the Windows-1250 bytes of a failed row may be hard to read in the
        // output.
        EXPECT_EQ(std::string(ppekCodeText(row.code)), toCp1250(row.utf8)) << "code " << row.code;
    }
}

// Spells the bytes out by hand, so that a mistake in the reference codec cannot hide the same
// mistake in the texts.
TEST(PpekCodeText, SampleBytesAreWindows1250) {
    // "ť" is the single byte 0x9D; "ž" 0x9E; "š" 0x9A.
    EXPECT_EQ(std::string(ppekCodeText(2)), "nepodarilo sa inicializova\x9D datab\xE1zu");
    // "už " is three bytes in Windows-1250 but four in UTF-8, where the first three would be
    // "u\xC5\xBE"; a text left in UTF-8 therefore fails.
    EXPECT_EQ(std::string(ppekCodeText(1)).substr(0, 3), "u\x9E ");
    // Codes 34 and 36 share one text, so a code cannot be found back from its text.
    EXPECT_STREQ(ppekCodeText(34), ppekCodeText(36));
}

// 0 and 54 are the neighbours of the range 1 to 53. 253 and -10201 are response codes, a different
// numbering from the one looked up here. The 32-bit limits catch a lookup that computes before it
// checks: code - 1 would overflow for INT32_MIN.
TEST(PpekCodeText, OutsideOneToFiftyThreeFallsBack) {
    for (int code : {0, 54, -1, -10201, 253, INT32_MIN, INT32_MAX}) {
        EXPECT_STREQ(ppekCodeText(code), kNoMessage) << code;
    }
}

// The constructor takes the request first and the code second, while the text names them the other
// way round. A negative code keeps its sign in both the text and the getter.
TEST(Errors, InvalidResponseTextAndCode) {
    InvalidResponseError e("R(1,x)", -10201);
    EXPECT_STREQ(e.what(), "FMInterfaceDLL invalid response code: -10201 on request: R(1,x)");
    EXPECT_EQ(e.getResponseCode(), -10201);
}

// The text has the same form as that of InvalidResponseError, so a handler can tell the two apart
// by class but not by message.
TEST(Errors, EKasaSpecificIsPlainResponseText) {
    EKasaSpecificError e("openFM(h)", 150);
    EXPECT_STREQ(e.what(), "FMInterfaceDLL invalid response code: 150 on request: openFM(h)");
    EXPECT_EQ(e.getResponseCode(), 150);
}

// The 3 passed in is the state, not a response code: it shows up as "S3" and in getState(), while
// the response code is 52 without being passed. The text ends after the heading of the supported
// states, with no state listed below it.
TEST(Errors, InvalidStateText) {
    InvalidStateError e("R", 3);
    EXPECT_STREQ(e.what(),
                 "PPEK Invalid state: S3\r\nFunction call: R\r\nWhich supports only following "
                 "states:\r\n");
    EXPECT_EQ(e.getResponseCode(), 52);
    EXPECT_EQ(e.getState(), 3);
    // Read through the base as well, since a handler for InvalidResponseError sees the error this
    // way. A getter that merely hid the base's would pass the check on e and fail on base.
    const InvalidResponseError& base = e;
    EXPECT_EQ(base.getResponseCode(), 52);
}

// Two codes are in play: 253 is the response code, and the code passed in appears after
// "Translates to code: ". For 7 the text is the head, then "7 - ", then ppekCodeText(7). A code
// without a text, such as 54 or -4, still gives a full message with the fallback in it.
TEST(Errors, PpekSpecificTexts) {
    const std::string head = "FMInterfaceDLL invalid response code: 253 on request: R\r\nTranslates to code: ";
    struct Row {
        int code;
        std::string tail;
    } rows[] = {
        {0, "0 - There is no message defined for given code"},
        {54, "54 - There is no message defined for given code"},
        {-4, "-4 - There is no message defined for given code"},
        {7, std::string("7 - ") + ppekCodeText(7)},
        {34, std::string("34 - DI\xC8, DKP nesedia pre toto CHD\xDA")},
        {36, std::string("36 - DI\xC8, DKP nesedia pre toto CHD\xDA")},
    };
    // The 7 row borrows its tail from ppekCodeText and so checks only how the message is put
    // together; the 34 and 36 rows write the bytes out and also show that the text stays in
    // Windows-1250.
    for (const auto& row : rows) {
        PPEKSpecificError e("R", row.code);
        EXPECT_EQ(std::string(e.what()), head + row.tail) << row.code;
        // The response code stays 253 whichever code the row passes in.
        EXPECT_EQ(e.getResponseCode(), 253);
    }
}

// Only the request is passed; -10201 comes from the class. The usual invalid response text is kept
// whole at the end, behind the lead about the TCP failure.
TEST(Errors, TcpErrorText) {
    TcpError e("R");
    EXPECT_STREQ(e.what(),
                 "KX9100 is unable to communicate with ZORV PPEK\r\nError Details(TCP): "
                 "FMInterfaceDLL invalid response code: -10201 on request: R");
    EXPECT_EQ(e.getResponseCode(), -10201);
}

// The quotes keep an empty item visible: '' instead of a gap in the sentence.
TEST(Errors, ConversionErrorNamesTheItemAndTheType) {
    EXPECT_STREQ(GetVarWrapper::ConversionError("", "$i").what(), "Cannot convert '' to '$i'");
    EXPECT_STREQ(GetVarWrapper::ConversionError("ab", "$i").what(), "Cannot convert 'ab' to '$i'");
}

// Every class is a Zorv::Error and so a std::runtime_error whose what() it
// keeps: the text the constructor built, the same on every call and in
// every copy. BatError and RangeError carry the message they are given.
template <typename E>
constexpr bool kKeepsRuntimeErrorText = std::is_base_of_v<Error, E> && std::is_base_of_v<std::runtime_error, E> &&
                                        std::is_same_v<decltype(&E::what), decltype(&std::runtime_error::what)> &&
                                        std::is_nothrow_copy_constructible_v<E>;
// A class that declares its own what() changes the type of &E::what and fails the is_same part. A
// std::string member would fail the last part, because copying it may throw, and an exception may
// be copied while it is being thrown or stored.
static_assert(kKeepsRuntimeErrorText<InvalidResponseError> && kKeepsRuntimeErrorText<InvalidStateError> &&
              kKeepsRuntimeErrorText<PPEKSpecificError> && kKeepsRuntimeErrorText<TcpError> &&
              kKeepsRuntimeErrorText<EKasaSpecificError> && kKeepsRuntimeErrorText<BatError> &&
              kKeepsRuntimeErrorText<RangeError> && kKeepsRuntimeErrorText<GetVarWrapper::ConversionError> &&
              kKeepsRuntimeErrorText<RecoveryDepthError> && kKeepsRuntimeErrorText<TextError>);
// Checks only that a std::string is accepted; that the message comes out again is checked with the
// "batch" and "range" rows below.
static_assert(std::is_constructible_v<BatError, const std::string&> &&
              std::is_constructible_v<RangeError, const std::string&>);

// ---- Kinds: what every outlet makes of an error

TEST(ErrorKinds, EachErrorCarriesItsKindAndItsRowTellsIt) {
    // One error with what is expected of it. The two InvalidResponseError rows share a class and
    // differ only in the code, 7 against -1, which is enough to give them different kinds.
    struct Row {
        const char* what;
        // Keeps the concrete class, so errors of unrelated classes fit one array and can be thrown
        // again unsliced.
        std::exception_ptr error;
        ErrorKind kind;
        // The name the facts report, which need not be the C++ class: a std::runtime_error is told
        // as "Exception".
        const char* name;
        // Empty for errors that carry no response code, which is different from a code of 0.
        std::optional<std::int32_t> responseCode;
        // Set in the PPEKSpecificError row alone, where 48 stands beside the response code 253.
        std::optional<std::int32_t> ppekCode;
        std::string textUtf8;
    } rows[] = {
        {"another code", std::make_exception_ptr(InvalidResponseError("R", 7)), ErrorKind::invalidResponse,
         "InvalidResponseError", 7, {}, "FMInterfaceDLL invalid response code: 7 on request: R"},
        // The value decides: -1 is a PPEKK that did not answer.
        {"not answering", std::make_exception_ptr(InvalidResponseError("R", -1)), ErrorKind::ppekkNotAnswering,
         "InvalidResponseError", -1, {}, "FMInterfaceDLL invalid response code: -1 on request: R"},
        {"state", std::make_exception_ptr(InvalidStateError("R", 3)), ErrorKind::invalidState, "InvalidStateError",
         52, {}, "PPEK Invalid state: S3\r\nFunction call: R\r\nWhich supports only following states:\r\n"},
        {"the PPEKK's own", std::make_exception_ptr(PPEKSpecificError("R", 48)), ErrorKind::ppekSpecific,
         "PPEKSpecificError", 253, 48,
         "FMInterfaceDLL invalid response code: 253 on request: R\r\nTranslates to code: 48 - parameter k oprave "
         "z\xC3\xA1pisu je nespr\xC3\xA1vny"},
        {"TCP", std::make_exception_ptr(TcpError("R")), ErrorKind::tcp, "TcpError", -10201, {},
         "KX9100 is unable to communicate with ZORV PPEK\r\nError Details(TCP): FMInterfaceDLL invalid response "
         "code: -10201 on request: R"},
        {"eKasa", std::make_exception_ptr(EKasaSpecificError("R", 150)), ErrorKind::eKasaSpecific,
         "EKasaSpecificError", 150, {}, "FMInterfaceDLL invalid response code: 150 on request: R"},
        // Windows-1250 texts come out as UTF-8: 0xE8 is "\xC4\x8D".
        {"batch", std::make_exception_ptr(BatError("bat \xE8")), ErrorKind::bat, "BatError", {}, {},
         "bat \xC4\x8D"},
        {"range", std::make_exception_ptr(RangeError("r")), ErrorKind::range, "RangeError", {}, {}, "r"},
        {"conversion", std::make_exception_ptr(GetVarWrapper::ConversionError("x", "$i")), ErrorKind::conversion,
         "ConversionError", {}, {}, "Cannot convert 'x' to '$i'"},
        {"depth", std::make_exception_ptr(RecoveryDepthError("R")), ErrorKind::recoveryDepth, "RecoveryDepthError",
         {}, {}, "FMInterfaceDLL recovery stopped after 16 nested attempts on request: R"},
        {"library text", std::make_exception_ptr(LibraryTextError::tooLong("R", 9, 8)), ErrorKind::libraryText,
         "LibraryTextError", {}, {}, "FMInterfaceDLL reported 9 bytes, more than the 8 a text may hold, on request: R"},
        {"text", std::make_exception_ptr(TextError(U'\x416', 1)), ErrorKind::text, "TextError", {}, {},
         "Text for the PPEKK cannot hold U+0416 (character 1): only characters of Windows-1250 can be sent"},
        // UTF-8 texts stay as they are.
        {"library", std::make_exception_ptr(LibraryError("folder \xC4\x8D")), ErrorKind::library, "LibraryError", {},
         {}, "folder \xC4\x8D"},
        {"untrusted", std::make_exception_ptr(UntrustedFileError("file \xC4\x8D")), ErrorKind::untrustedFile,
         "UntrustedFileError", {}, {}, "file \xC4\x8D"},
        {"configuration", std::make_exception_ptr(ConfigValueError("ini \xC4\x8D")), ErrorKind::configValue,
         "ConfigValueError", {}, {}, "ini \xC4\x8D"},
        {"plain", std::make_exception_ptr(Error("e")), ErrorKind::other, "Error", {}, {}, "e"},
        {"not ours", std::make_exception_ptr(std::runtime_error("x \xE8")), ErrorKind::foreign, "Exception", {}, {},
         "x \xC4\x8D"},
    };
    // Gathers the kinds the rows cover, for the completeness check after the loop.
    std::set<ErrorKind> seen;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Catching by std::exception hides the class from the compiler, so the kind has to come
        // from the object itself.
        try {
            std::rethrow_exception(r.error);
        } catch (const std::exception& e) {
            EXPECT_EQ(errorKindOf(e), r.kind);
            // describeError has to agree with errorKindOf on the kind and with errorTextUtf8 on
            // the text; both pairs are compared with the same row.
            const ErrorFacts facts = describeError(e);
            EXPECT_EQ(facts.kind, r.kind);
            EXPECT_STREQ(facts.className(), r.name);
            EXPECT_EQ(facts.responseCode, r.responseCode);
            EXPECT_EQ(facts.ppekCode, r.ppekCode);
            EXPECT_EQ(facts.text, r.textUtf8);
            EXPECT_EQ(errorTextUtf8(e), r.textUtf8);
        }
        // Records the expected kind, not the one found, so the set measures what the table covers
        // even when a check above failed.
        seen.insert(r.kind);
    }
    // Every kind with a class is thrown above; the time-out and a usage
    // error are told without one.
    EXPECT_EQ(seen.size() + 2, std::size(kErrorKinds));
    // Without this, a time-out or usage row could make up for a missing kind and leave the sum
    // above unchanged.
    EXPECT_EQ(seen.count(ErrorKind::timeout) + seen.count(ErrorKind::usage), 0u);
}

// What each outlet makes of a kind, for the kinds whose outcome differs
// from a plain failure's.
TEST(ErrorKinds, RowsGiveEachOutletItsOutcome) {
    // The outcomes expected for one kind; they are read straight from its table row, with no error
    // thrown.
    struct Row {
        ErrorKind kind;
        int exitCode;
        // May differ from exitCode: a TCP failure gives 1 there and 3 here, while a usage error
        // gives 2 in both.
        int statusExitCode;
        // Empty for an untrusted file and a usage error, which get no lead before their text.
        std::string statusLead;
        FailureEvent event;
        bool techniciansBox;
    } rows[] = {
        {ErrorKind::ppekSpecific, 1, 3, "could not ask the PPEKK: ", FailureEvent::correctionFailed, false},
        {ErrorKind::ppekkNotAnswering, 1, 3, "could not ask the PPEKK: ", FailureEvent::ppekkUnreachable, false},
        {ErrorKind::invalidResponse, 1, 3, "could not ask the PPEKK: ", FailureEvent::correctionFailed, false},
        {ErrorKind::tcp, 1, 3, "could not ask the PPEKK: ", FailureEvent::ppekkUnreachable, false},
        {ErrorKind::bat, 1, 3, "could not ask the PPEKK: ", FailureEvent::ppekkUnreachable, false},
        {ErrorKind::library, 1, 4, "could not load the interface library: ", FailureEvent::libraryNotLoaded, false},
        {ErrorKind::untrustedFile, 5, 5, "", FailureEvent::correctionFailed, true},
        {ErrorKind::configValue, 6, 6, "could not ask the PPEKK: ", FailureEvent::correctionFailed, true},
        {ErrorKind::timeout, 3, 3, "could not ask the PPEKK: ", FailureEvent::ppekkUnreachable, false},
        {ErrorKind::usage, 2, 2, "", FailureEvent::none, false},
    };
    for (const Row& r : rows) {
        const ErrorKindRow& got = errorKindRow(r.kind);
        SCOPED_TRACE(got.name);
        // The tcp and bat rows have equal outcomes, so the checks below would not notice one being
        // returned for the other; this one does.
        EXPECT_EQ(got.kind, r.kind);
        EXPECT_EQ(got.exitCode, r.exitCode);
        EXPECT_EQ(got.statusExitCode, r.statusExitCode);
        EXPECT_EQ(got.statusLead, r.statusLead);
        EXPECT_EQ(got.event, r.event);
        EXPECT_EQ(got.techniciansBox, r.techniciansBox);
    }
}

// --json and event 1001 tell a kind by its name: one name per kind, but for
// the PPEKK that did not answer, which keeps its class's.
TEST(ErrorKinds, EachKindHasItsOwnNameButNotAnswering) {
    // Holds std::string, so equal names clash by content even when their pointers differ.
    std::set<std::string> names;
    for (const ErrorKindRow& row : kErrorKinds) {
        if (row.kind == ErrorKind::ppekkNotAnswering) {
            EXPECT_STREQ(row.name, errorKindRow(ErrorKind::invalidResponse).name);
            // Left out of the set, because its name would clash with that of invalidResponse.
            continue;
        }
        // insert() reports false in second when the name is already there, so two kinds sharing a
        // name fail at the later one.
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
    }
}
