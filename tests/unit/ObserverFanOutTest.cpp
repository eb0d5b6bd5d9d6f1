// Several observers of one wrapper: each hears every event, in order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/WrapperFixture.h"
#include "wrapper/ExecutionText.h"
#include "wrapper/ObserverFanOut.h"

using namespace Zorv;
using Zorv::Testing::WrapperFixture;

namespace {

// Overrides a private hook, so a line can arrive only through the ExecutionText base; lines are
// kept in the order they come.
class Recorder final : public ExecutionText {
public:
    std::vector<std::string> lines;

private:
    void line(const std::string& text) override { lines.push_back(text); }
};

class FanOut : public WrapperFixture {};

}  // namespace

TEST_F(FanOut, EachObserverHearsTheWholeChain) {
    fm.setVariable("F11", {"0;0;0;0;0;3"});
    // The first call gets 52 and its repeat gets -1. The script is then used up, so the third call
    // gets 0, which ends the chain.
    fm.script("korektaBloku", {52, -1});
    // The -1 forces a second probe, which shows up 50 ms later in the expected lines.
    fm.script("clearDisplay", {-1, 0});
    Recorder first, second;
    // The null between the two recorders must be skipped without cutting off the one after it.
    ObserverFanOut both{&first, nullptr, &second};
    ASSERT_EQ(both.target(), &both);
    {
        // The observers hear calls only while this object lives, so the block's end matters: the
        // later call must add nothing to the 12 lines.
        const ObserverScope observed(*wrapper, both.target());
        wrapper->korektaBloku("T");
    }
    const std::vector<std::string> expected = {
        "korektaBloku(1,T) -> 52 (0.0 ms)",
        "getVariableResultObj(1,F11,H) -> 0 (0.0 ms)",
        "PPEKK state (F11 item 5): 3",
        "destroy the open receipt",
        "destroyParagon(1,0,Ukoncenie blocku) -> 0 (0.0 ms)",
        "call again: korektaBloku(1,T)",
        "korektaBloku(1,T) -> -1 (0.0 ms)",
        "start PPEKK: batch exit 1",
        "probe 1: clearDisplay -> -1 (0.0 ms after the start)",
        "probe 2: clearDisplay -> 0 (50.0 ms after the start)",
        "call again: korektaBloku(1,T)",
        "korektaBloku(1,T) -> 0 (0.0 ms)",
    };
    EXPECT_EQ(first.lines, expected);
    EXPECT_EQ(second.lines, expected);

    // The scope took them off again.
    wrapper->korektaBloku("T");
    EXPECT_EQ(first.lines.size(), expected.size());
}

TEST(ObserverFanOut, TargetIsNothingTheOneOrTheFanOut) {
    Recorder one, two;
    // With no observer left after dropping nulls the target is null, and with one it is that
    // observer itself, so the fan-out steps in only from two on.
    ObserverFanOut none{nullptr, nullptr};
    EXPECT_EQ(none.target(), nullptr);
    ObserverFanOut single{nullptr, &one};
    EXPECT_EQ(single.target(), &one);
    ObserverFanOut pair{&one, &two};
    EXPECT_EQ(pair.target(), &pair);
}
