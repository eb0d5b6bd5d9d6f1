// korekta: the command line.

#include "cli/Cli.h"
#include "cli/ConsoleStream.h"
#include "platform/Env.h"
#include "platform/Platform.h"
#include "process/ProcessObjects.h"

int main(int argc, char** argv) {
    // Before any library is loaded by name.
    Zorv::Platform::restrictLibrarySearch();
    Zorv::ProcessObjects process("korekta");
    Zorv::ConsoleStream out(Zorv::Platform::StandardStream::out);
    Zorv::ConsoleStream err(Zorv::Platform::StandardStream::err);
    Zorv::CliIo io{out, err, [&process] { return process.wrapper(); }, Zorv::Env::system(),
                   [&process] { return process.journal(); }};
    return Zorv::runCli(Zorv::Platform::commandLineArguments(argc, argv), io);
}
