/*
 * Starts child programs through Platform::Process and gives tests their exit codes and captured
 * output. The constructor copies the test's options into the platform's own and reports a failed
 * start as a test failure, leaving process_ null, which the other methods check first. runToEnd
 * builds on this: it picks capture files, waits with a limit, stops an overdue child and then
 * reads the files back.
 */
#include "support/Process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/FilePath.h"

namespace Zorv::Testing {

namespace {

using namespace std::chrono_literals;

Platform::StreamTarget streamAt(const std::string& path) {
    return path.empty() ? Platform::StreamTarget::null() : Platform::StreamTarget::file(path);
}

}  // namespace

std::filesystem::path fsPath(const std::string& path) { return Platform::filePath(path); }

std::string readFile(const std::string& path) {
    std::ifstream in(fsPath(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string pathText(const std::filesystem::path& path) {
    // u8string() gives char8_t text in C++20, so the bytes are copied one by one into a plain
    // string.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string getEnv(const std::string& name) { return Platform::environmentVariable(name).value_or(""); }

std::string binDir() { return getEnv("ZORV_BIN_DIR"); }

std::string programPath(const std::string& name) { return pathText(fsPath(binDir()) / programFile(name)); }

Process::Process(const std::string& program, const std::vector<std::string>& args,
                 const ProcessOptions& options) {
    Platform::ProcessOptions o;
    o.environment = options.env;
    o.input = streamAt(options.stdinPath);
    o.output = streamAt(options.stdoutPath);
    o.error = streamAt(options.stderrPath);
    o.workingFolder = options.workingFolder;
    o.endsWithParent = true;
    std::string error;
    process_ = Platform::Process::start(program, args, o, error);
    if (!process_) ADD_FAILURE() << "cannot start " << program << ": " << error;
}

Process::~Process() {
    if (running()) stop();
}

bool Process::started() const { return process_ != nullptr; }

// Tests whether wait() holds a value, not the value itself, so a child that ended with exit code 0
// counts as ended.
bool Process::running() { return started() && !process_->wait(0ms); }

std::optional<int> Process::wait(std::chrono::milliseconds limit) {
    if (!started()) return std::nullopt;
    return process_->wait(limit);
}

int Process::stop(EndRequest request) {
    if (!started()) return -1;
    // A child that has already ended keeps its real exit code; -1 is left for one that outlasts
    // the 3000 ms grace period or cannot be asked.
    if (const auto code = process_->wait(0ms)) return *code;
    if (canAskToEnd()) {
        process_->requestEnd(request);
        if (const auto code = process_->wait(3000ms)) return *code;
    }
    process_->kill();
    return -1;
}

RunResult runToEnd(const std::string& program, const std::vector<std::string>& args,
                   const std::string& folder, ProcessOptions options,
                   std::chrono::milliseconds limit) {
    // For program "/bin/korekta.exe" and folder "/tmp/t" the stem is "/tmp/t/korekta", giving
    // korekta.out and korekta.err; runs of one program in the same folder share these names.
    const std::string stem = pathText(fsPath(folder) / fsPath(program).stem());
    if (options.stdoutPath.empty()) options.stdoutPath = stem + ".out";
    if (options.stderrPath.empty()) options.stderrPath = stem + ".err";
    RunResult result;
    {
        // The inner scope destroys the Process before the capture files are read.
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
    result.out = readFile(options.stdoutPath);
    result.err = readFile(options.stderrPath);
    return result;
}

}  // namespace Zorv::Testing
