// korekta: the command line.

#include "cli/Cli.h"
#include "cli/ConsoleStream.h"
#include "cli/Watchdog.h"
#include "journal/SystemEvents.h"
#include "platform/Env.h"
#include "platform/Platform.h"
#include "parts/ProgramParts.h"

int main(int argc, char** argv) {
    // Before any library is loaded by name.
    Zorv::Platform::restrictLibrarySearch();
    // Made first, so that it ends last: --timeout bounds closing the
    // connection and saving the configuration too.
    Zorv::Watchdog watchdog;
    Zorv::ProgramParts parts("korekta");
    Zorv::ConsoleStream out(Zorv::Platform::StandardStream::out);
    Zorv::ConsoleStream err(Zorv::Platform::StandardStream::err);
    Zorv::SystemEvents events("korekta");
    Zorv::CliIo io{out, err, [&parts] { return parts.wrapper(); }, Zorv::Env::system(),
                   [&parts] { return parts.journal(); }, &watchdog, &events};
    return Zorv::runCli(Zorv::Platform::commandLineArguments(argc, argv), io);
}
