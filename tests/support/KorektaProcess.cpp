/*
 * Sets up a folder with a copy of the program, the interface library and an optional zorvcfg.ini,
 * then runs the program there as a child process and returns its exit code and output. The
 * constructor must finish before run, since it puts the files in place. The helpers below supply
 * the surroundings of such a run: a reserved loopback port, an extra option, and the end of a
 * process known only by its pid file.
 */
#include "support/KorektaProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "fm/FmLoader.h"
#include "platform/Processes.h"
#include "support/Process.h"

namespace fs = std::filesystem;

namespace E2E {


std::string iniFor(const std::string& host, bool localhost, unsigned startupDelayMs) {
    return "[TCP]\nhost=" + host + "\nconnTimeout=2000\nreadTimeout=2000\nlocalhost=" +
           (localhost ? "1" : "0") + "\n[PPEKK]\nstartupDelay=" + std::to_string(startupDelayMs) +
           "\n";
}

AppFolder::AppFolder(const StandinTest::TempFolder& tmp, const std::string& ini,
                     const std::string& program, const std::string& folder)
    : tmp_(tmp), dir_(tmp.file(folder)), program_(Zorv::Testing::programFile(program)) {
    using Zorv::Testing::fsPath;
    fs::create_directories(fsPath(dir_));
    fs::create_directories(fsPath(userFolder()));
    for (const std::string& f : {program_, std::string(Zorv::interfaceLibraryFileName())}) {
        fs::copy_file(fsPath(Zorv::Testing::binDir()) / f, fsPath(dir_) / f, fs::copy_options::overwrite_existing);
    }
    // An empty ini leaves the file out, so the program starts without one. The temporary stream
    // closes at the end of the statement, so the bytes are on file before a run.
    if (!ini.empty()) std::ofstream(fsPath(file("zorvcfg.ini")), std::ios::binary) << ini;
}

std::string AppFolder::file(const std::string& name) const {
    return Zorv::Testing::pathText(Zorv::Testing::fsPath(dir_) / Zorv::Testing::fsPath(name));
}

std::string AppFolder::config() const { return Zorv::Testing::readFile(file("zorvcfg.ini")); }

std::string AppFolder::read(const std::string& name) const { return Zorv::Testing::readFile(file(name)); }

void AppFolder::write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Zorv::Testing::fsPath(file(name)), std::ios::binary) << bytes;
}

Result AppFolder::run(const std::vector<std::string>& args, const std::vector<std::string>& env,
                      int limitMs, const std::string& stdinText, const std::string& workingFolder) const {
    Zorv::Testing::ProcessOptions options;
    options.env = env;
    for (const char* name : {"XDG_STATE_HOME", "LOCALAPPDATA"}) {
        const std::string prefix = std::string(name) + "=";
        // A setting given by the caller wins. The prefix includes the "=", so a longer name that
        // merely starts the same does not count.
        if (std::none_of(env.begin(), env.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; })) {
            options.env.push_back(prefix + userFolder());
        }
    }
    options.workingFolder = workingFolder;
    // An empty text leaves stdinPath unset; it does not give the child an empty file.
    if (!stdinText.empty()) {
        tmp_.write("korekta.in", stdinText);
        options.stdinPath = tmp_.file("korekta.in");
    }
    const auto r = Zorv::Testing::runToEnd(file(program_), args, tmp_.path(), options,
                                           std::chrono::milliseconds(limitMs));
    return {r.exitCode, r.out, r.err};
}

// Lies beside the program's folder, not in it: "app" gets "app-user", so files written there do
// not mix with the program's own.
std::string AppFolder::userFolder() const { return dir_ + "-user"; }

ReservedPort::ReservedPort(bool listening) {
    std::error_code ec;
    acceptor_.open(asio::ip::tcp::v4(), ec);
    // Port 0 lets the system choose a free port, which stays taken as long as the acceptor is
    // open.
    if (!ec) acceptor_.bind({asio::ip::make_address("127.0.0.1"), 0}, ec);
    // When listening, the system completes connections although nothing here accepts them, so a
    // client connects and then gets no reply. When only bound, nothing listens on the port.
    if (!ec && listening) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        ADD_FAILURE() << "cannot reserve a loopback port: " << ec.message();
        // Stops here because local_endpoint() throws on a socket that is not open.
        return;
    }
    port_ = acceptor_.local_endpoint().port();
}

std::vector<std::string> withOption(const std::string& option, std::vector<std::string> args) {
    // The option goes ahead of all other arguments; args is a copy, so the caller's list is
    // unchanged.
    args.insert(args.begin(), option);
    return args;
}

PidFileGuard::~PidFileGuard() {
    std::ifstream in(Zorv::Testing::fsPath(pidFile_));
    std::uint32_t pid = 0;
    // A missing file or one that does not start with a number ends nothing. As a destructor this
    // also runs when a failed assertion leaves the test early.
    if (in >> pid) Zorv::Testing::killProcessId(pid);
}

}  // namespace E2E
