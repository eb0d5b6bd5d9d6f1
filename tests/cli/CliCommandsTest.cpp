// korekta's command table and the tables it tells from: every command is
// parsed, listed in the help and the usage line, and named in --json from
// its row; every exit code an error kind gives is one korekta documents.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/Cli.h"
#include "cli/CliCommands.h"
#include "errors/ErrorKinds.h"
#include "errors/ExitCodes.h"
#include "platform/Env.h"

namespace {

using Zorv::CliCommand;

const Zorv::ExitCodeMeaning* meaningOf(int code) {
    for (const Zorv::ExitCodeMeaning& m : Zorv::kExitCodes) {
        if (m.code == code) return &m;
    }
    return nullptr;
}

}  // namespace

TEST(CliCommands, EachRowIsFoundByItsNameAndUnderstoodAsIt) {
    std::set<std::string> names;
    for (const CliCommand& row : Zorv::cliCommands()) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(names.insert(row.name).second);
        EXPECT_EQ(Zorv::findCliCommand(row.name), &row);
        // Its help names it, and a usage error's --json names it too.
        const Zorv::CliRequest help = Zorv::parseCli({row.name, "--help"});
        EXPECT_EQ(help.what, Zorv::CliRequest::What::help);
        EXPECT_EQ(help.text.rfind(row.help, 0), 0u) << help.text;
        EXPECT_EQ(Zorv::parseCli({row.name, "--bogus"}).command, &row);
    }
    EXPECT_EQ(Zorv::findCliCommand("frobnicate"), nullptr);
    EXPECT_EQ(Zorv::findCliCommand(""), nullptr);
}

TEST(CliCommands, TheHelpAndTheUsageLineListEveryCommand) {
    const std::string help = Zorv::parseCli({"--help"}).text;
    std::ostringstream out;
    std::ostringstream err;
    Zorv::CliIo io{out, err, [] { return nullptr; }, Zorv::Env::system(), [] { return nullptr; }};
    EXPECT_EQ(Zorv::runCli({"frobnicate"}, io), Zorv::ExitCode::kUsageError);
    const std::string usage = err.str();
    for (const CliCommand& row : Zorv::cliCommands()) {
        SCOPED_TRACE(row.name);
        EXPECT_NE(help.find("  " + std::string(row.name) + " "), std::string::npos) << help;
        EXPECT_NE(help.find(row.help), std::string::npos) << help;
        const std::string shown = *row.usage ? std::string(row.name) + " " + row.usage : std::string(row.name);
        EXPECT_NE(usage.find(" " + shown + " "), std::string::npos) << usage;
    }
}

// What the help says of each exit code, from ExitCodes.h.
TEST(CliCommands, TheHelpTellsEveryExitCode) {
    const std::string help = Zorv::parseCli({"--help"}).text;
    using namespace Zorv::ExitCode;
    for (const std::string& said :
         {std::to_string(kDone) + " done", std::to_string(kFailed) + " the PPEKK or the library reported an error",
          std::to_string(kUsageError) + " the\ncommand was not understood",
          std::to_string(kTimedOut) + " --timeout passed", std::to_string(kConfigRefused) + " a value in zorvcfg.ini",
          std::to_string(kNothingPending) + " when no error is pending", std::to_string(kErrorPending) + " when one is",
          std::to_string(kPpekkNotAsked) + " when the\nPPEKK could not be asked",
          std::to_string(kLibraryNotLoaded) + " when the interface library",
          std::to_string(kUntrustedFile) + " (any command)"}) {
        EXPECT_NE(help.find(said), std::string::npos) << said << "\n" << help;
    }
}

// The error kinds give only exit codes that korekta documents, for the
// commands they are documented for.
TEST(CliCommands, EveryExitCodeOfAnErrorKindIsDocumented) {
    for (const Zorv::ErrorKindRow& kind : Zorv::kErrorKinds) {
        SCOPED_TRACE(kind.name);
        const Zorv::ExitCodeMeaning* other = meaningOf(kind.exitCode);
        ASSERT_NE(other, nullptr);
        EXPECT_NE(other->otherCommands, nullptr);
        const Zorv::ExitCodeMeaning* status = meaningOf(kind.statusExitCode);
        ASSERT_NE(status, nullptr);
        EXPECT_NE(status->status, nullptr);
        // A failure is never "done" nor "no error is pending".
        EXPECT_NE(kind.exitCode, Zorv::ExitCode::kDone);
        EXPECT_NE(kind.statusExitCode, Zorv::ExitCode::kNothingPending);
    }
}
