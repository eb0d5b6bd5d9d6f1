// zorv-test-echo: a child for process tests, the same on every platform.
// Runs its steps in order:
//   out TEXT / err TEXT   write TEXT and a line end to stdout / stderr
//   args                  write every later argument on a line of its own, then stop
//   env NAME              write the variable's value, or "(unset)"
//   stdin                 copy standard input to standard output
//   cwd                   write the current folder
//   handle VALUE PATH     write "open" when the handle (descriptor) VALUE is
//                         open here and names the file PATH, else "closed"
//   exit N                end with exit code N
//   sleep MS              wait
//   relay PROGRAM ARGS... run PROGRAM with the later arguments, its standard
//                         output sent to this program's standard error, and
//                         end with its exit code

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "platform/Processes.h"
#include "support/InheritedHandle.h"

namespace {

void write(Zorv::Platform::StandardStream stream, const std::string& text) {
    Zorv::Platform::writeStandardStream(stream, text + "\n");
}

}  // namespace

int main(int argc, char** argv) {
    using Zorv::Platform::StandardStream;
    const std::vector<std::string> args = Zorv::Platform::commandLineArguments(argc, argv);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& step = args[i];
        const std::string next = i + 1 < args.size() ? args[i + 1] : "";
        if (step == "out") {
            write(StandardStream::out, next), ++i;
        } else if (step == "err") {
            write(StandardStream::err, next), ++i;
        } else if (step == "args") {
            for (++i; i < args.size(); ++i) write(StandardStream::out, args[i]);
        } else if (step == "env") {
            write(StandardStream::out, Zorv::Platform::environmentVariable(next).value_or("(unset)")), ++i;
        } else if (step == "stdin") {
            std::string all;
            for (int c; (c = std::getchar()) != EOF;) all += static_cast<char>(c);
            Zorv::Platform::writeStandardStream(StandardStream::out, all);
        } else if (step == "cwd") {
            const std::u8string cwd = std::filesystem::current_path().u8string();
            write(StandardStream::out, std::string(cwd.begin(), cwd.end()));
        } else if (step == "handle") {
            const std::string path = i + 2 < args.size() ? args[i + 2] : "";
            write(StandardStream::out, Zorv::Testing::holdsOpen(next, path) ? "open" : "closed"), i += 2;
        } else if (step == "exit") {
            return std::atoi(next.c_str());
        } else if (step == "relay") {
            Zorv::Platform::ProcessOptions options;
            options.output = Zorv::Platform::StreamTarget::toStandardError();
            std::string error;
            auto child = Zorv::Platform::Process::start(next, std::vector<std::string>(args.begin() + static_cast<long>(i) + 2, args.end()),
                                                        options, error);
            if (!child) {
                write(StandardStream::err, "cannot start: " + error);
                return 98;
            }
            return child->wait();
        } else if (step == "sleep") {
            Zorv::Platform::sleepMilliseconds(static_cast<std::uint32_t>(std::atoi(next.c_str()))), ++i;
        } else {
            write(StandardStream::err, "unknown step " + step);
            return 99;
        }
    }
    return 0;
}
