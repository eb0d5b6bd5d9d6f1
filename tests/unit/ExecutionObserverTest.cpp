// What the executor reports to an observer, in order, interleaved with the
// library calls the fake table answered.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "errors/Errors.h"
#include "support/WrapperFixture.h"
#include "wrapper/ExecutionObserver.h"

using namespace Zorv;
using Zorv::Testing::WrapperFixture;

namespace {

// Result-object handles differ from run to run.
std::string withoutHandles(const std::string& text) {
    static const std::regex handle("0x[0-9a-fA-F]+");
    return std::regex_replace(text, handle, "H");
}

class RecordingObserver final : public ExecutionObserver {
public:
    explicit RecordingObserver(std::vector<std::string>& record) : record_(record) {}

    void attempt(const std::string& request, std::int32_t code, std::int64_t tookNs) override {
        add(withoutHandles(request) + " -> " + std::to_string(code) + " in " + std::to_string(tookNs));
    }
    void ppekkStarted(int batchExitCode) override { add("started, exit " + std::to_string(batchExitCode)); }
    void probe(int number, std::int32_t code, std::int64_t elapsedNs) override {
        add("probe " + std::to_string(number) + " -> " + std::to_string(code) + " at " +
            std::to_string(elapsedNs));
    }
    void stateRead(std::int32_t state) override { add("state " + std::to_string(state)); }
    void ppekCodeRead(std::int32_t code) override { add("ppek code " + std::to_string(code)); }
    void destroyingReceipt() override { add("destroy receipt"); }
    void reconnecting() override { add("reconnect"); }
    void callingAgain(const std::string& request) override { add("again " + request); }
    void recoveryStopped(int depth, const std::string& request) override {
        add("stopped at " + std::to_string(depth) + " " + request);
    }

private:
    void add(std::string event) { record_.push_back(std::move(event)); }
    std::vector<std::string>& record_;
};

// Each library call that answers a code takes 300 ns of the fake clock and
// is recorded as "fm ENTRY" beside the observer's events.
class Observed : public WrapperFixture {
protected:
    Observed() : observer(record) {
        fm.setVariable("F11", {"0;0;0;0;0;3"});
        fm.setVariable("B51", {"1;48;x"});
        fm.onCall = [this](const std::string& entry) {
            record.push_back("fm " + entry);
            env.clock += 3;
        };
        wrapper->setObserver(&observer);
    }
    // The wrapper outlives both: its closeFM must reach neither.
    ~Observed() override {
        fm.onCall = nullptr;
        wrapper->setObserver(nullptr);
    }

    std::vector<std::string> record;
    RecordingObserver observer;
};

}  // namespace

TEST_F(Observed, OneChainThroughTheStateTheStartAndTheReconnectRules) {
    fm.script("korektaBloku", {52, -1, -10201});
    fm.script("clearDisplay", {-1, -1});
    wrapper->korektaBloku("T");

    const std::vector<std::string> expected{
        "fm korektaBloku",
        "korektaBloku(1,T) -> 52 in 300",
        // state rule: read F11, destroy the receipt, call again
        "fm getVariableResultObject",
        "getVariableResultObj(1,F11,H) -> 0 in 300",
        "state 3",
        "destroy receipt",
        "fm destroyParagon",
        "destroyParagon(1,0,Ukoncenie blocku) -> 0 in 300",
        "again korektaBloku(1,T)",
        "fm korektaBloku",
        "korektaBloku(1,T) -> -1 in 300",
        // start rule: launch, probe every 50 ms until an answer, call again
        "started, exit 1",
        "fm clearDisplay",
        "probe 1 -> -1 at 300",
        "fm clearDisplay",
        "probe 2 -> -1 at 50000600",
        "fm clearDisplay",
        "probe 3 -> 0 at 100000900",
        "again korektaBloku(1,T)",
        "fm korektaBloku",
        "korektaBloku(1,T) -> -10201 in 300",
        // reconnect rule: close, reopen, call again
        "reconnect",
        "fm closeFM",
        "fm openFM",
        "openFM(127.0.0.1:30000) -> 0 in 300",
        "again korektaBloku(1,T)",
        "fm korektaBloku",
        "korektaBloku(1,T) -> 0 in 300",
    };
    EXPECT_EQ(record, expected);
}

TEST_F(Observed, PpekCodeIsReadThenTheErrorLeaves) {
    fm.script("korektaBloku", {253});
    EXPECT_THROW(wrapper->korektaBloku("T"), PPEKSpecificError);
    EXPECT_EQ(record, (std::vector<std::string>{
                          "fm korektaBloku",
                          "korektaBloku(1,T) -> 253 in 300",
                          "fm getVariableResultObject",
                          "getVariableResultObj(1,B51,H) -> 0 in 300",
                          "ppek code 48",
                      }));
}

TEST_F(Observed, DepthBoundIsReportedOnce) {
    fm.setDefault("openFM", -10201);
    EXPECT_THROW(wrapper->open(), RecoveryDepthError);
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(record.back(), "stopped at 16 openFM(127.0.0.1:30000)");
    EXPECT_EQ(std::count(record.begin(), record.end(), "reconnect"), 16);
    EXPECT_EQ(std::count_if(record.begin(), record.end(),
                            [](const std::string& e) { return e.rfind("stopped", 0) == 0; }),
              1);
}

TEST_F(Observed, SuccessIsOneAttemptAndUnsettingStopsTheReports) {
    wrapper->korektaBloku("T");
    EXPECT_EQ(record, (std::vector<std::string>{"fm korektaBloku", "korektaBloku(1,T) -> 0 in 300"}));

    record.clear();
    wrapper->setObserver(nullptr);
    fm.script("korektaBloku", {52});
    wrapper->korektaBloku("T");
    for (const std::string& e : record) EXPECT_EQ(e.rfind("fm ", 0), 0u) << e;
    EXPECT_EQ(fm.count("destroyParagon"), 1u);
}
