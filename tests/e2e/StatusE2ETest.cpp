// korekta status and --json end to end: the korekta program in a folder of
// its own, the stand-in library and the simulator, on loopback; on Windows
// under wine, where standard output is a pipe that carries UTF-8.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <nlohmann/json.hpp>

#include "support/KorektaProcess.h"
#include "support/SimProcess.h"
#include "fm/FmLoader.h"
#include "journal/Journal.h"
#include "support/JournalLines.h"
#include "support/Process.h"

using namespace StandinTest;
using E2E::AppFolder;
using E2E::iniFor;

namespace {

// `text` with every "HOST" replaced by `host`.
std::string withHost(std::string text, const std::string& host) {
    for (auto at = text.find("HOST"); at != std::string::npos; at = text.find("HOST", at + host.size())) {
        text.replace(at, 4, host);
    }
    return text;
}

// Standard output of a --json run: exactly one JSON object on one line,
// parsed (which also proves it UTF-8).
nlohmann::json parsedJson(const E2E::Result& r) {
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
    try {
        return nlohmann::json::parse(r.out);
    } catch (const nlohmann::json::exception& e) {
        ADD_FAILURE() << e.what() << ": " << r.out;
        return {};
    }
}

struct StatusCase {
    const char* what;
    // The simulator's options; none: nothing listens on the PPEKK's port.
    SimProcess::Options (*sim)();
    std::vector<std::string> args;
    bool localhost;
    int exitCode;
    std::string line;  // HOST stands for the PPEKK's address
};

SimProcess::Options vars(std::vector<std::string> v) { return withVars(std::move(v)); }

// Error 7 pending; the first variable read loses the connection.
SimProcess::Options droppedOnce() {
    SimProcess::Options options = scripted("getVariableResultObject drop\n");
    options.vars = {"B51=1;7;0;0"};
    return options;
}

const StatusCase kStatusCases[] = {
    {"NothingPending", [] { return vars({"B51=0;0;0;0", "F11=0;0;0;0;0;0"}); }, {"status"}, true, 0,
     "no pending error (state 0)"},
    {"CodeWithAText", [] { return vars({"B51=1;7;0;0"}); }, {"status"}, true, 1,
     "PPEKK error 7: nedá sa pripojiť k CHDÚ (state 1)"},
    {"CodeAboveTheTable", [] { return vars({"B51=1;54;0;0", "F11=0;0;0;0;0;3"}); }, {"status"}, true, 1,
     "PPEKK error 54: There is no message defined for given code (state 3)"},
    {"NegativeCode", [] { return vars({"B51=1;-3"}); }, {"status"}, true, 1,
     "PPEKK error -3: There is no message defined for given code (state 1)"},
    // "null" reads as 0, as everywhere an item is read as a number.
    {"ItemOneNull", [] { return vars({"B51=0;null;0;0"}); }, {"status"}, true, 0, "no pending error (state 1)"},
    // What is pending is what the simulator would correct (ppekk/ErrorRecord.h):
    // its default record, a document without an error code;
    {"SimulatorsDefaultRecord", [] { return SimProcess::Options{}; }, {"status"}, true, 1,
     "a document awaits correction, no PPEKK error code (state 1)"},
    // a refused correction that left nothing to correct (46), named;
    {"AfterARefusedCorrection", [] { return vars({"B51=0;46;0;0"}); }, {"status"}, true, 0,
     "no pending error; last refusal: PPEKK error 46: PPEKK nemá nič na opravenie, hoci žiadate o opravný doklad "
     "(state 1)"},
    // item 0 set wins over a code that says nothing is left;
    {"ItemZeroSetWithCode46", [] { return vars({"B51=1;46;0;0"}); }, {"status"}, true, 1,
     "PPEKK error 46: PPEKK nemá nič na opravenie, hoci žiadate o opravný doklad (state 1)"},
    // item 0 not set: item 1 alone tells, as a PPEKK's record may not carry it.
    {"ItemZeroUnsetWithACode", [] { return vars({"B51=0;7;0;0"}); }, {"status"}, true, 1,
     "PPEKK error 7: nedá sa pripojiť k CHDÚ (state 1)"},
    {"ItemZeroNullWithACode", [] { return vars({"B51=null;12"}); }, {"status"}, true, 1,
     "PPEKK error 12: nedá sa šifrovať práca s databázou (state 1)"},
    {"ItemZeroEmptyWithCode46", [] { return vars({"B51=;46;0"}); }, {"status"}, true, 0,
     "no pending error; last refusal: PPEKK error 46: PPEKK nemá nič na opravenie, hoci žiadate o opravný doklad "
     "(state 1)"},
    {"ItemOneNotANumber", [] { return vars({"B51=1;x7;0;0"}); }, {"status"}, true, 3,
     "B51 item 1 is not a number: Cannot convert 'x7' to '$i' (state 1)"},
    {"ItemOneEmpty", [] { return vars({"B51=1;;0;0"}); }, {"status"}, true, 3,
     "B51 item 1 is not a number: Cannot convert '' to '$i' (state 1)"},
    {"NoItemOne", [] { return vars({"B51=1"}); }, {"status"}, true, 3,
     "B51 item 1 is not a number: Function B51 did not return anything at index 1 (state 1)"},
    {"StateNotANumber", [] { return vars({"F11=0;0;0;0;0;S"}); }, {"status"}, true, 3,
     "F11 item 5 is not a number: Cannot convert 'S' to '$i'"},
    // The recovery rules run as for every command: the dropped connection
    // is opened again, the read called again.
    {"DroppedConnectionReconnects", [] { return droppedOnce(); }, {"status"}, true, 1,
     "PPEKK error 7: nedá sa pripojiť k CHDÚ (state 1)"},
    {"DroppedConnectionWithoutRecovery", [] { return droppedOnce(); },
     {"status", "--no-recovery"}, true, 3,
     "could not ask the PPEKK: KX9100 is unable to communicate with ZORV PPEK | Error Details(TCP): "
     "FMInterfaceDLL invalid response code: -10201 on request: getVariableResultObj(1,B51,"},
    {"NotAnsweringNotLocal", nullptr, {"status"}, false, 3, "could not ask the PPEKK: Can't open ZORV PPEKK bat"},
    {"NotAnsweringWithoutRecovery", nullptr, {"status", "--no-recovery"}, true, 3,
     "could not ask the PPEKK: FMInterfaceDLL invalid response code: -1 on request: openFM(HOST)"},
};

class Status : public ::testing::TestWithParam<StatusCase> {};

}  // namespace

// The exit code and the one line for each case, and the same exit code
// and line inside the JSON with --json.
TEST_P(Status, ExitCodeAndLine) {
    const StatusCase& c = GetParam();
    // Each run meets a simulator of its own, as it was started.
    std::string host;
    const auto run = [&](std::vector<std::string> args) {
        TempFolder own;
        std::unique_ptr<SimProcess> sim;
        E2E::RefusingPort refusing;
        host = loopback(refusing.port());
        if (c.sim) {
            sim = std::make_unique<SimProcess>(own, c.sim());
            EXPECT_TRUE(sim->isRunning());
            host = sim->host();
        }
        AppFolder app(own, iniFor(host, c.localhost));
        const E2E::Result r = app.run(args);
        // Nothing was started where nothing may be.
        if (!c.localhost || std::find(args.begin(), args.end(), "--no-recovery") != args.end()) {
            EXPECT_FALSE(std::filesystem::exists(Zorv::Testing::fsPath(app.file("PPEKK"))));
        }
        return r;
    };

    const E2E::Result r = run(c.args);
    const std::string line = withHost(c.line, host);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    EXPECT_EQ(r.out.substr(0, line.size()), line) << r.out;
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
    EXPECT_EQ(r.err, "");

    const E2E::Result j = run(E2E::withOption("--json", c.args));
    EXPECT_EQ(j.exitCode, c.exitCode);
    EXPECT_EQ(j.err, "");
    const nlohmann::json got = parsedJson(j);
    EXPECT_EQ(got["command"], "status");
    EXPECT_EQ(got["host"], host);
    EXPECT_EQ(got["exitCode"], c.exitCode);
    const std::string output = got["output"].is_string() ? got["output"].get<std::string>() : "";
    // The JSON run met a simulator of its own, on another port.
    const std::string jsonLine = withHost(c.line, host);
    EXPECT_EQ(output.substr(0, jsonLine.size()), jsonLine) << output;
    EXPECT_EQ(got["success"], c.exitCode <= 1);
}

INSTANTIATE_TEST_SUITE_P(AgainstSim, Status, ::testing::ValuesIn(kStatusCases),
                         [](const auto& info) { return std::string(info.param.what); });

// status over a simulator's life: its default record is pending; a
// correction leaves nothing; a second one is refused (46), which is no
// alarm; the record status read is the one the simulator corrects by.
TEST(StatusAgainstSim, AgreesWithTheSimulatorThroughACorrectionAndARefusal) {
    TempFolder tmp;
    SimProcess sim(tmp, SimProcess::Options{});
    ASSERT_TRUE(sim.isRunning());
    AppFolder app(tmp, iniFor(sim.host()));
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string out;
    } steps[] = {
        {{"status"}, 1, "a document awaits correction, no PPEKK error code (state 1)\n"},
        {{"fix-error", "--now"}, 0, "Corrected\n"},
        {{"status"}, 0, "no pending error (state 1)\n"},
        {{"fix-error", "--now"}, 1, ""},
        {{"status"}, 0,
         "no pending error; last refusal: PPEKK error 46: PPEKK nemá nič na opravenie, hoci žiadate o opravný doklad "
         "(state 1)\n"},
        {{"get-error"}, 0, "0;46;0;0\n"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.args.front());
        const E2E::Result r = app.run(step.args);
        EXPECT_EQ(r.exitCode, step.exitCode) << r.err;
        EXPECT_EQ(r.out, step.out);
    }
    const nlohmann::json json = parsedJson(app.run({"--json", "status"}));
    EXPECT_EQ(json["pending"], false);
    EXPECT_EQ(json["ppekkCode"], 46);
    EXPECT_EQ(json["ppekkCodeText"], "PPEKK nemá nič na opravenie, hoci žiadate o opravný doklad");
    EXPECT_EQ(json["exitCode"], 0);
}

TEST(StatusLibrary, MissingIsExitFourAndSaysWhichFileInWhichFolder) {
    TempFolder tmp;
    AppFolder app(tmp, "");
    const std::string library = Zorv::interfaceLibraryFileName();
    std::filesystem::remove(Zorv::Testing::fsPath(app.file(library)));
    const E2E::Result r = app.run({"status", "--no-recovery"});
    EXPECT_EQ(r.exitCode, 4);
    const std::string line = "could not load the interface library: Interface library " + library +
                             " could not be loaded from folder " + app.path() + " (";
    EXPECT_EQ(r.out.substr(0, line.size()), line) << r.out;
    EXPECT_EQ(r.err, "");

    const E2E::Result j = app.run({"--json", "status"});
    EXPECT_EQ(j.exitCode, 4);
    const nlohmann::json got = parsedJson(j);
    EXPECT_EQ(got["success"], false);
    EXPECT_EQ(got["error"]["class"], "LibraryError");
    EXPECT_EQ(got["output"].get<std::string>() + "\n", r.out);
}

// ---- --json against the real program: what a script reads back

namespace {

struct JsonCase {
    const char* what;
    // Variables as bytes (name, text), so that any byte reaches the
    // PPEKK's text.
    std::vector<std::pair<std::string, std::string>> vars;
    std::vector<std::string> args;
    int exitCode;
    const char* json;  // HOST stands for the PPEKK's address
};

const JsonCase kJsonCases[] = {
    {"ConnectOpens", {}, {"connect"}, 0,
     R"j({"success":true,"command":"connect","host":"HOST","exitCode":0,"output":"Opened","error":null})j"},
    // ť is 0x9D in Windows-1250, and 0x81 is a byte Windows-1250 leaves
    // unassigned.
    {"GetErrorSlovakAndAStrayByte", {{"B51", "1;7;\x9D\x81"}}, {"get-error"}, 0,
     R"j({"success":true,"command":"get-error","host":"HOST","exitCode":0,"output":"1;7;\u0165\ufffd",
         "record":"1;7;\u0165\ufffd","error":null})j"},
    {"GetVarQuotesAndControlCharacters", {{"Q1", "a\"b\\c\x01\x1f\t\r\nd"}}, {"get-var", "Q1"}, 0,
     R"j({"success":true,"command":"get-var","host":"HOST","exitCode":0,"output":"a\"b\\c\u0001\u001f\t\r\nd",
         "variable":"Q1","text":"a\"b\\c\u0001\u001f\t\r\nd","error":null})j"},
    {"FixErrorCorrects", {{"B51", "1;7;0;0"}}, {"fix-error", "1;7;0;0"}, 0,
     R"j({"success":true,"command":"fix-error","host":"HOST","exitCode":0,"output":"Corrected","error":null})j"},
    {"FixErrorRefusedWithASlovakText", {}, {"fix-error", "nonsense"}, 1,
     R"j({"success":false,"command":"fix-error","host":"HOST","exitCode":1,"output":null,
         "error":{"class":"PPEKSpecificError","responseCode":253,"ppekkCode":48,
         "ppekkCodeText":"parameter k oprave z\u00e1pisu je nespr\u00e1vny",
         "text":"FMInterfaceDLL invalid response code: 253 on request: korektaBloku(1,nonsense)\r\nTranslates to code: 48 - parameter k oprave z\u00e1pisu je nespr\u00e1vny"}})j"},
    {"StatusPendingWithASlovakText", {{"B51", "1;2;0;0"}, {"F11", "0;0;0;0;0;4"}}, {"status", "--no-recovery"}, 1,
     R"j({"success":true,"command":"status","host":"HOST","exitCode":1,
         "output":"PPEKK error 2: nepodarilo sa inicializova\u0165 datab\u00e1zu (state 4)","record":"1;2;0;0",
         "ppekkCode":2,"ppekkCodeText":"nepodarilo sa inicializova\u0165 datab\u00e1zu","state":4,"pending":true,
         "error":null})j"},
    {"StatusRecordWithQuotesAndControlCharacters", {{"B51", "1;\"\x07\x9A\";0"}}, {"status"}, 3,
     R"j({"success":false,"command":"status","host":"HOST","exitCode":3,
         "output":"B51 item 1 is not a number: Cannot convert '\"?\u0161\"' to '$i' (state 1)",
         "record":"1;\"\u0007\u0161\";0","ppekkCode":null,"ppekkCodeText":null,"state":1,"pending":null,
         "error":{"class":"ConversionError","responseCode":null,"ppekkCode":null,"ppekkCodeText":null,
         "text":"Cannot convert '\"\u0007\u0161\"' to '$i'"}})j"},
    {"UnknownVariable", {}, {"get-var", "Z9"}, 1, nullptr},
};

class Json : public ::testing::TestWithParam<JsonCase> {};

}  // namespace

TEST_P(Json, IsOneObjectAScriptReadsBack) {
    const JsonCase& c = GetParam();
    TempFolder tmp;
    SimProcess::Options options;
    for (const auto& [name, bytes] : c.vars) {
        tmp.write(name, bytes);
        options.extraArgs.insert(options.extraArgs.end(), {"--var-file", name + "=" + tmp.file(name)});
    }
    // Each run meets a simulator of its own, as it was started.
    std::string host;
    const auto run = [&](const std::vector<std::string>& args) {
        TempFolder own;
        SimProcess sim(own, options);
        EXPECT_TRUE(sim.isRunning());
        host = sim.host();
        return AppFolder(own, iniFor(host)).run(args);
    };

    const E2E::Result r = run(E2E::withOption("--json", c.args));
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.err, "");
    const nlohmann::json got = parsedJson(r);
    if (c.json) {
        EXPECT_EQ(got, nlohmann::json::parse(withHost(c.json, host))) << got.dump();
    } else {
        EXPECT_EQ(got["error"]["class"], "InvalidResponseError");
        EXPECT_EQ(got["error"]["responseCode"], 2);
    }
    // The same exit code without --json.
    EXPECT_EQ(run(c.args).exitCode, c.exitCode);
}

INSTANTIATE_TEST_SUITE_P(AgainstSim, Json, ::testing::ValuesIn(kJsonCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(Json, UsageErrorsExitTwoWithAndWithoutIt) {
    TempFolder tmp;
    AppFolder app(tmp, "");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"bogus"}, {"status", "extra"}, {"fix-error"}, {"--host", "x", "get-error"}}) {
        SCOPED_TRACE(args.front());
        const E2E::Result plain = app.run(args);
        EXPECT_EQ(plain.exitCode, 2);
        EXPECT_EQ(plain.out, "");
        const E2E::Result r = app.run(E2E::withOption("--json", args));
        EXPECT_EQ(r.exitCode, 2);
        const nlohmann::json got = parsedJson(r);
        EXPECT_EQ(got["exitCode"], 2);
        EXPECT_EQ(got["error"]["class"], "UsageError");
    }
    EXPECT_FALSE(std::filesystem::exists(Zorv::Testing::fsPath(app.file(Zorv::Journal::kFileName))));
}

// The journal tells status like every command; --json changes nothing in it.
TEST(Json, ChangesNothingInTheJournal) {
    TempFolder tmp;
    SimProcess sim(tmp, withVars({"B51=1;7;0;0"}));
    ASSERT_TRUE(sim.isRunning());
    AppFolder plain(tmp, iniFor(sim.host()), "korekta", "plain");
    AppFolder json(tmp, iniFor(sim.host()), "korekta", "json");
    EXPECT_EQ(plain.run({"status", "--no-recovery"}).exitCode, 1);
    EXPECT_EQ(json.run({"--json", "status", "--no-recovery"}).exitCode, 1);
    const auto texts = [&](const AppFolder& app) {
        std::vector<std::string> t = Zorv::Testing::journalTexts(app.read(Zorv::Journal::kFileName), sim.host());
        if (!t.empty()) t.erase(t.begin());  // the start line names the folder
        return t;
    };
    EXPECT_EQ(texts(plain), (std::vector<std::string>{
                                "status --no-recovery", "openFM(HOST) -> 0", "getVariableResultObj(1,B51,H) -> 0",
                                "getVariableResultObj(1,F11,H) -> 0",
                                "status --no-recovery -> ok: PPEKK error 7: nedá sa pripojiť k CHDÚ (state 1)", "exit"}));
    EXPECT_EQ(texts(json), texts(plain));
}

// A library that says a text is longer than it is: an error of the
// library, and nothing past the text is read (the asan preset shows the
// latter: the stand-in's text ends with its heap block).
TEST(MisreportingLibrary, ALengthPastTheTextIsAnErrorNotARead) {
    TempFolder tmp;
    SimProcess sim(tmp, withVars({"B51=1;7;0;0"}));
    ASSERT_TRUE(sim.isRunning());
    AppFolder app(tmp, iniFor(sim.host()) + "[STANDIN]\nlengthSurplus=4096\n");
    const std::string error = "FMInterfaceDLL reported 4103 bytes for a text of 7 on request: getVariableResultObj(1,B51,";
    const E2E::Result get = app.run({"get-error"});
    EXPECT_EQ(get.exitCode, 1);
    EXPECT_EQ(get.out, "");
    EXPECT_EQ(get.err.rfind(error, 0), 0u) << get.err;
    const E2E::Result status = app.run({"status", "--no-recovery"});
    EXPECT_EQ(status.exitCode, 3);
    EXPECT_EQ(status.out.rfind("could not ask the PPEKK: " + error, 0), 0u) << status.out;
    EXPECT_EQ(status.err, "");
    const nlohmann::json json = parsedJson(app.run({"--json", "get-error"}));
    EXPECT_EQ(json["error"]["class"], "LibraryTextError");
    EXPECT_EQ(json["record"], nullptr);
}
