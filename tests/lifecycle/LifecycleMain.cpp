// Drives a program's wrapper the way a front end does, for tests of
// start-up and process exit. Arguments: [host]. Exit 3 on LibraryError.

#include <cstdio>
#include <fstream>

#include "config/Config.h"
#include "errors/Errors.h"
#include "parts/ProgramParts.h"
#include "wrapper/Wrapper.h"

int main(int argc, char** argv) {
    Zorv::ProgramParts parts("lifecycle");
    try {
        Zorv::Wrapper* first = parts.wrapper();
        // A second request must not read the file again.
        std::ofstream(first->config->filePath(), std::ios::binary | std::ios::trunc) << "[GENERAL]\ndevNum=9\n";
        Zorv::Wrapper* second = parts.wrapper();
        std::printf("same=%d devNum=%d\n", first == second, second->config->devNum);
        if (argc > 1) second->open(argv[1]);
    } catch (const Zorv::LibraryError& e) {
        std::printf("%s\n", e.what());
        return 3;
    }
    return 0;
}
