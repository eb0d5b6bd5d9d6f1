#include <iostream>

#include "cli/Cli.h"
#include "wrapper/Wrapper.h"

int main(int argc, char** argv) {
    Zorv::CliIo io{std::cout, std::cerr, [] { return Zorv::Wrapper::instance(); },
                   [] { return std::chrono::system_clock::now(); }};
    // Returning (not exiting) lets the wrapper close and the configuration save.
    return Zorv::runCli(std::vector<std::string>(argv + 1, argv + argc), io);
}
