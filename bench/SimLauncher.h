#pragma once
// Starts ppekk-sim from the benchmark's own folder for the length of a
// benchmark, and always stops it.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "config/ExeFolder.h"

extern char** environ;

namespace Bench {

class Sim {
public:
    explicit Sim(std::vector<std::string> args) {
        std::string exe = Zorv::exeFolder() + "/ppekk-sim";
        args.insert(args.begin(), exe);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, exe.c_str(), nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    }
    ~Sim() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    Sim(const Sim&) = delete;
    Sim& operator=(const Sim&) = delete;
    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

// Waits until something accepts connections on 127.0.0.1:port.
bool waitListening(unsigned short port, std::chrono::milliseconds limit);
unsigned short freePort();

}  // namespace Bench
