#pragma once
// The wrapper object: the connection state with the PPEKK, the guarded
// executor that judges every response code and applies the recovery rules,
// and the operations the front ends use. One per process through
// instance(); tests build their own on a private Config and a fake table.
// Nothing here catches an exception: every failure reaches the caller as a
// Zorv::Error subclass.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "fm/FmApi.h"

namespace Zorv {

class Config;
class ExecutionObserver;
class FmLibrary;
class FunctionWrap;
class GetVarWrapper;

// What the executor needs from the world besides the library: starting the
// PPEKK, the wall clock (100 ns ticks) and sleeping. Tests replace them.
struct WrapperEnvironment {
    // Starts the PPEKK (throws BatError when it cannot) and tells
    // `batchExited`, which is always set, the start batch's exit code.
    std::function<void(const std::function<void(int)>& batchExited)> startPpekk;
    std::function<std::int64_t()> now100ns;
    std::function<void(std::uint32_t)> sleepMs;
    // A monotonic clock in nanoseconds, read only to time what an observer
    // is told. May be left empty: everything then takes 0 ns.
    std::function<std::int64_t()> monotonicNs;

    // The launcher, the system clock, a real sleep and the steady clock.
    static WrapperEnvironment system();
};

class Wrapper {
public:
    // The process-wide wrapper. The first call creates and loads the
    // process-wide Config, loads the interface library from the executable's
    // folder (LibraryError when it is missing or incomplete) and makes the
    // wrapper, not connected. At exit the wrapper is destroyed (closeFM)
    // before the Config (which saves).
    static Wrapper* instance();
    // The process-wide Config that instance() uses, created and loaded on
    // the first call, for what must know it before the library is loaded.
    static Config* processConfig();

    Wrapper(Config* config, const FmApi& api, WrapperEnvironment env = WrapperEnvironment::system());
    // Calls closeFM whether or not a connection is open.
    ~Wrapper();
    Wrapper(const Wrapper&) = delete;
    Wrapper& operator=(const Wrapper&) = delete;

    bool isConnected() const { return connected; }
    void close();
    // Closes an open connection, stores `host` in the configuration, opens.
    void open(const std::string& host);
    // Opens with the configured host; connected only when that succeeds.
    void open();
    // Asks the PPEKK to correct the unfinished document with `code`.
    void korektaBloku(const char* code);
    void destroyParagon();
    void paragonEnd();
    GetVarWrapper getVarWrapper();

    // Runs `action` until it answers 0 or an error is thrown.
    void execute(FunctionWrap& action);

    // Reports every attempt and recovery step to `observer` (not owned)
    // from now on; null stops reporting. Unset it before it goes.
    void setObserver(ExecutionObserver* observer) { observer_ = observer; }

    const FmApi& api() const { return api_; }

    Config* config;
    bool connected = false;

private:
    Wrapper(Config* config, std::unique_ptr<FmLibrary> library);
    void startRule(FunctionWrap& action, std::int32_t code, std::int32_t previous,
                   const std::string& request);
    void stateRule(FunctionWrap& action, std::int32_t code, std::int32_t previous,
                   const std::string& request);
    void reconnectRule(FunctionWrap& action, std::int32_t code, std::int32_t previous,
                       const std::string& request);
    void ppekErrorRule(const std::string& request);
    std::int32_t readState();
    void callAgain(FunctionWrap& action);
    std::int32_t observedInvoke(FunctionWrap& action);
    std::int64_t monotonicNs() const { return env_.monotonicNs ? env_.monotonicNs() : 0; }

    // Declared first so the library stays loaded until closeFM has run.
    std::unique_ptr<FmLibrary> library_;
    FmApi api_;
    WrapperEnvironment env_;
    int depth_ = 0;
    ExecutionObserver* observer_ = nullptr;
};

}  // namespace Zorv
