#include "cli/Cli.h"
#include "cli/ConsoleStream.h"
#include "journal/Journal.h"
#include "platform/Env.h"
#include "platform/Platform.h"
#include "wrapper/Wrapper.h"

int main(int argc, char** argv) {
    // Before any library is loaded by name.
    Zorv::Platform::restrictLibrarySearch();
    Zorv::ConsoleStream out(Zorv::Platform::StandardStream::out);
    Zorv::ConsoleStream err(Zorv::Platform::StandardStream::err);
    Zorv::CliIo io{out, err, [] { return Zorv::Wrapper::instance(); }, Zorv::Env::system(),
                   [] { return Zorv::Journal::forProcess("korekta"); }};
    // Returning (not exiting) lets the wrapper close and the configuration save.
    return Zorv::runCli(Zorv::Platform::commandLineArguments(argc, argv), io);
}
