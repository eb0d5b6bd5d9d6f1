// zorv-test-logwriter: a second process for the log file tests.
//   zorv-test-logwriter PATH OLDER LIMIT COUNT TAG held|each GATE
// Waits until the file GATE exists, so that several writers start
// together, then appends COUNT lines "TAG <n> ........" (n from 1) to the
// Platform::LogFile at PATH, keeping the file open throughout (held) or
// closing it after every line (each). Exit code 0, or 1 when a line could
// not be written.

#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/LogFile.h"
#include "platform/Processes.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args = Zorv::Platform::commandLineArguments(argc, argv);
    if (args.size() != 7) return 2;
    const std::uint64_t limit = std::stoull(args[2]);
    const int count = std::stoi(args[3]);
    const std::string& tag = args[4];
    const bool held = args[5] == "held";
    for (int waited = 0; !Zorv::Platform::fileExists(args[6]); ++waited) {
        if (waited > 60000) return 3;
        Zorv::Platform::sleepMilliseconds(1);
    }
    Zorv::Platform::LogFile file(args[0], args[1], limit);
    bool ok = true;
    for (int n = 1; n <= count; ++n) {
        ok = file.appendLine(tag + " " + std::to_string(n) + " " + std::string(24, '.')) && ok;
        if (!held) file.close();
    }
    return ok ? 0 : 1;
}
