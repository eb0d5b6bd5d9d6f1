#pragma once
// The wrapper object: the connection state with the PPEKK, the guarded
// executor that judges every response code and applies the recovery rules,
// and the operations the front ends use. One per program; tests build
// their own on a private Config and a fake table.
// Nothing here catches an exception: every failure reaches the caller as a
// Zorv::Error subclass.
//
// Threads: one thread at a time, for every call. The wrapper takes no lock
// and the interface library is called as the vendor's allows, one call at
// a time; the window and korekta each run all of a wrapper's calls on one
// thread. A caller that reaches it from two threads (a watchdog, say) must
// hold its own lock over each call, execute's recovery included. Several
// processes may each have a wrapper on the same PPEKK: what they share is
// the PPEKK's, and zorvcfg.ini, which Config saves whole.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fm/FmApi.h"
#include "wrapper/ExecutionObserver.h"

namespace Zorv {

class Config;
class Env;
class FmLibrary;
class FunctionWrap;
class GetVarWrapper;
struct VariableText;

class Wrapper {
public:
    // On the interface library `library`, which it owns and keeps loaded
    // until closeFM has run.
    Wrapper(Config* config, std::unique_ptr<FmLibrary> library);
    // Time, sleep and the start batch come from `env` (not owned).
    Wrapper(Config* config, const FmApi& api, Env& env);
    Wrapper(Config* config, const FmApi& api);
    // Calls closeFM whether or not a connection is open.
    ~Wrapper();
    Wrapper(const Wrapper&) = delete;
    Wrapper& operator=(const Wrapper&) = delete;

    bool isConnected() const { return connected; }
    void close();
    // Closes an open connection, stores `host` in the configuration, opens.
    void open(const std::string& host);
    // Opens with the configured host; connected only when that succeeds.
    // A host the configuration refused (Config::hostRefusal) is a
    // ConfigValueError, and no library call is made.
    void open();
    // Asks the PPEKK to correct the unfinished document with `code`. When
    // the connection broke during the request, the reconnect rule sends it
    // again; should that be refused as having nothing to correct (253,
    // PPEKK code 46), the error record (B51) is read again, and a record
    // that shows nothing awaiting correction means the first request had
    // arrived and only its reply was lost: the correction is done, and the
    // observer hears why (Event::ResentCorrectionChecked). A record that
    // still shows a document, or that cannot be read or does not tell,
    // leaves the refusal standing (PPEKSpecificError).
    void korektaBloku(const char* code);
    void destroyParagon();
    // Kept though no rule calls it: the state rule destroys every open receipt.
    void paragonEnd();
    // A reader with the configuration's device number as it is now.
    GetVarWrapper getVarWrapper();

    // The one read of PPEKK variable `name` for device `devNum`, for the
    // readers (GetVarWrapper) and the recovery rules alike. It owns the
    // result object's life and makes the read's five library calls:
    //   createResultObject       its handle is used as it comes (a null one
    //                            is passed on, and never destroyed)
    //   getVariableResultObject  the one call that answers a response code,
    //                            so the only one run as an action through
    //                            execute, with its recovery rules
    //   getResultObjectLength,   a length and a pointer, no code to judge:
    //   getResultObjectString    the text is taken up to the length, but
    //                            never past its terminating zero byte nor
    //                            past kMaxTextBytes (LibraryTextError)
    //   destroyResultObject      once, on every path, exceptions included;
    //                            its result is not read
    // A negative length reads as an empty text.
    VariableText readVariable(const std::string& name, std::int32_t devNum);
    static constexpr std::size_t kMaxTextBytes = 64 * 1024;

    // Runs `action` until it answers 0 or an error is thrown.
    void execute(FunctionWrap& action);

    // With recovery off the executor repairs nothing, for a caller that
    // only asks: -1 is an InvalidResponseError (no PPEKK is started), 52 an
    // InvalidStateError with the state read (no receipt is destroyed),
    // -10201 a TcpError (no reconnect). 253 is told as always. On by default.
    void setRecovery(bool on) { recovery_ = on; }

    // Reports every attempt and recovery step to `observer` (not owned)
    // from now on; null stops reporting. Unset it before it goes.
    void setObserver(ExecutionObserver* observer) { observer_ = observer; }

    const FmApi& api() const { return api_; }

    Config* config;
    bool connected = false;

private:
    void startRule(FunctionWrap& action, std::int32_t code, std::int32_t previous);
    void stateRule(FunctionWrap& action, std::int32_t code, std::int32_t previous,
                   const std::string& request);
    void reconnectRule(FunctionWrap& action, std::int32_t code, std::int32_t previous,
                       const std::string& request);
    void ppekErrorRule(FunctionWrap& action, std::int32_t previous, const std::string& request);
    // Whether B51, read again, shows nothing awaiting correction; tells the
    // observer what it found. A read that fails is "no".
    bool resentCorrectionArrived();
    std::int32_t readState();
    void callAgain(FunctionWrap& action);
    std::int32_t observedInvoke(FunctionWrap& action);
    // Tells the observer, when there is one, of `event`.
    void report(const ExecutionEvent& event);

    // Declared first so the library stays loaded until closeFM has run.
    std::unique_ptr<FmLibrary> library_;
    FmApi api_;
    Env& env_;
    int depth_ = 0;
    bool recovery_ = true;
    ExecutionObserver* observer_ = nullptr;
    // The korektaBloku action running now, if any.
    FunctionWrap* correction_ = nullptr;
};

}  // namespace Zorv
