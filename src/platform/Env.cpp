/*
 * Implements Env on the standard clocks and the Platform process calls, with one stateless object
 * shared by every caller of system().
 */
#include "platform/Env.h"

#include "platform/Processes.h"

namespace Zorv {

namespace {

class SystemEnv final : public Env {
public:
    std::chrono::system_clock::time_point now() override { return std::chrono::system_clock::now(); }
    std::int64_t monotonicNs() override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void sleepMs(std::uint32_t ms) override { Platform::sleepMilliseconds(ms); }
    Platform::InterpreterRun runCommandInterpreter(const std::string& batchPath, const std::string& folder) override {
        return Platform::runCommandInterpreter(batchPath, folder);
    }
};

}  // namespace

Env& Env::system() {
    // Built on the first call; the language makes that initialisation happen once even when
    // several threads arrive together.
    static SystemEnv env;
    return env;
}

}  // namespace Zorv
