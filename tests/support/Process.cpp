#include "support/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace Zorv::Testing {

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

std::string binDir() { return getEnv("ZORV_BIN_DIR"); }

std::string programPath(const std::string& name) {
    return (std::filesystem::path(binDir()) / programFile(name)).string();
}

RunResult runToEnd(const std::string& program, const std::vector<std::string>& args,
                   const std::string& folder, ProcessOptions options,
                   std::chrono::milliseconds limit) {
    const std::string stem = (std::filesystem::path(folder) /
                              std::filesystem::path(program).stem()).string();
    if (options.stdoutPath.empty()) options.stdoutPath = stem + ".out";
    if (options.stderrPath.empty()) options.stderrPath = stem + ".err";
    RunResult result;
    {
        Process process(program, args, options);
        if (!process.started()) return result;
        if (const auto code = process.wait(limit)) {
            result.exitCode = *code;
            result.finished = true;
        } else {
            ADD_FAILURE() << program << " did not finish within " << limit.count() << " ms";
            process.stop();
        }
    }
    result.out = readAll(options.stdoutPath);
    result.err = readAll(options.stderrPath);
    return result;
}

}  // namespace Zorv::Testing
