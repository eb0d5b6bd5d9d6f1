// What the executor reports to an observer, in order, interleaved with the
// library calls the fake table answered.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <variant>
#include <vector>

#include "errors/Errors.h"
#include "support/WrapperFixture.h"
#include "wrapper/ExecutionObserver.h"
#include "wrapper/ExecutionText.h"

using namespace Zorv;
using Zorv::Testing::WrapperFixture;
using namespace std::chrono_literals;

namespace {

// What happened, in order: a call that reached the fake library table (its
// entry point), or an event the observer heard.
struct Recorded {
    std::string fmCall;
    std::optional<ExecutionEvent> event;
    bool operator==(const Recorded&) const = default;
};
void PrintTo(const Recorded& r, std::ostream* os) { *os << (r.event ? eventText(*r.event) : "fm " + r.fmCall); }

Recorded called(std::string entry) { return {std::move(entry), std::nullopt}; }
Recorded heard(ExecutionEvent event) { return {{}, std::move(event)}; }

// Result-object handles differ from run to run.
std::string withoutHandles(const std::string& text) {
    static const std::regex handle("0x[0-9a-fA-F]+");
    return std::regex_replace(text, handle, "H");
}

// Keeps every event as it came, its request texts without handles.
class RecordingObserver final : public ExecutionObserver {
public:
    explicit RecordingObserver(std::vector<Recorded>& record) : record_(record) {}

    void on(const ExecutionEvent& event) override {
        ExecutionEvent kept = event;
        if (auto* attempt = std::get_if<Event::Attempt>(&kept)) attempt->request = withoutHandles(attempt->request);
        record_.push_back(heard(std::move(kept)));
    }

private:
    std::vector<Recorded>& record_;
};

// Each library call that answers a code takes 300 ns of the fake clock and
// is recorded as called beside the observer's events.
class Observed : public WrapperFixture {
protected:
    Observed() : observer(record) {
        fm.setVariable("F11", {"0;0;0;0;0;3"});
        fm.setVariable("B51", {"1;48;x"});
        fm.onCall = [this](const std::string& entry) {
            record.push_back(called(entry));
            env.advance(300ns);
        };
        wrapper->setObserver(&observer);
    }
    // The wrapper outlives both: its closeFM must reach neither.
    ~Observed() override {
        fm.onCall = nullptr;
        wrapper->setObserver(nullptr);
    }

    std::vector<Recorded> record;
    RecordingObserver observer;
};

}  // namespace

TEST_F(Observed, OneChainThroughTheStateTheStartAndTheReconnectRules) {
    fm.script("korektaBloku", {52, -1, -10201});
    fm.script("clearDisplay", {-1, -1});
    wrapper->korektaBloku("T");

    const std::vector<Recorded> expected{
        called("korektaBloku"),
        heard(Event::Attempt{"korektaBloku(1,T)", 52, 300}),
        // state rule: read F11, destroy the receipt, call again
        called("getVariableResultObject"),
        heard(Event::Attempt{"getVariableResultObj(1,F11,H)", 0, 300}),
        heard(Event::StateRead{3}),
        heard(Event::DestroyingReceipt{}),
        called("destroyParagon"),
        heard(Event::Attempt{"destroyParagon(1,0,Ukoncenie blocku)", 0, 300}),
        heard(Event::CallingAgain{"korektaBloku(1,T)"}),
        called("korektaBloku"),
        heard(Event::Attempt{"korektaBloku(1,T)", -1, 300}),
        // start rule: launch, probe every 50 ms until an answer, call again
        heard(Event::PpekkStarted{1}),
        called("clearDisplay"),
        heard(Event::Probe{1, -1, 300}),
        called("clearDisplay"),
        heard(Event::Probe{2, -1, 50000600}),
        called("clearDisplay"),
        heard(Event::Probe{3, 0, 100000900}),
        heard(Event::CallingAgain{"korektaBloku(1,T)"}),
        called("korektaBloku"),
        heard(Event::Attempt{"korektaBloku(1,T)", -10201, 300}),
        // reconnect rule: close, reopen, call again
        heard(Event::Reconnecting{}),
        called("closeFM"),
        called("openFM"),
        heard(Event::Attempt{"openFM(127.0.0.1:30000)", 0, 300}),
        heard(Event::CallingAgain{"korektaBloku(1,T)"}),
        called("korektaBloku"),
        heard(Event::Attempt{"korektaBloku(1,T)", 0, 300}),
    };
    EXPECT_EQ(record, expected);
}

TEST_F(Observed, PpekCodeIsReadThenTheErrorLeaves) {
    fm.script("korektaBloku", {253});
    EXPECT_THROW(wrapper->korektaBloku("T"), PPEKSpecificError);
    EXPECT_EQ(record, (std::vector<Recorded>{
                          called("korektaBloku"),
                          heard(Event::Attempt{"korektaBloku(1,T)", 253, 300}),
                          called("getVariableResultObject"),
                          heard(Event::Attempt{"getVariableResultObj(1,B51,H)", 0, 300}),
                          heard(Event::PpekCodeRead{48}),
                      }));
}

TEST_F(Observed, DepthBoundIsReportedOnce) {
    fm.setDefault("openFM", -10201);
    EXPECT_THROW(wrapper->open(), RecoveryDepthError);
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(record.back(), heard(Event::RecoveryStopped{16, "openFM(127.0.0.1:30000)"}));
    EXPECT_EQ(std::count(record.begin(), record.end(), heard(Event::Reconnecting{})), 16);
    EXPECT_EQ(std::count_if(record.begin(), record.end(),
                            [](const Recorded& r) {
                                return r.event && std::holds_alternative<Event::RecoveryStopped>(*r.event);
                            }),
              1);
}

TEST_F(Observed, SuccessIsOneAttemptAndUnsettingStopsTheReports) {
    wrapper->korektaBloku("T");
    EXPECT_EQ(record, (std::vector<Recorded>{called("korektaBloku"), heard(Event::Attempt{"korektaBloku(1,T)", 0, 300})}));

    record.clear();
    wrapper->setObserver(nullptr);
    fm.script("korektaBloku", {52});
    wrapper->korektaBloku("T");
    for (const Recorded& r : record) EXPECT_FALSE(r.event) << ::testing::PrintToString(r);
    EXPECT_EQ(fm.count("destroyParagon"), 1u);
}
