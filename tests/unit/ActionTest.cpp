/*
 * Binds Zorv::Action to small local functions and checks what invoke returns, how the request
 * reads as text, and which numbers reach the function. threeInts and twoIntsText leave their
 * arguments in the shared vector seen, so a test must read it right after its own invoke.
 */
#include <gtest/gtest.h>

#include <vector>

#include "wrapper/Action.h"

using Zorv::Action;

namespace {

std::vector<std::int32_t> seen;

extern "C" std::int32_t threeInts(std::int32_t a, std::int32_t b, std::int32_t c) {
    seen = {a, b, c};
    return 7;
}
extern "C" std::int32_t intText(std::int32_t, const char*) { return 0; }
extern "C" std::int32_t twoIntsText(std::int32_t a, std::int32_t b, char*) {
    seen = {a, b};
    return 0;
}
// Requests bound to text and readVar are only turned into text here, so these need only the right
// parameter types.
extern "C" std::int32_t text(const char*) { return 0; }
extern "C" std::int32_t readVar(std::int32_t, const char*, void*) { return 0; }

}  // namespace

TEST(Action, NewActionHasNoCodeAndInvokeDoesNotSetOne) {
    short dev = 1, row = 0;
    Action<short&, short&, int> a("paragonEnd", threeInts, dev, row, 0);
    EXPECT_EQ(a.lastCode, 0);
    EXPECT_EQ(a.invoke(), 7);
    // The 7 goes to the caller alone; lastCode keeps its first value.
    EXPECT_EQ(a.lastCode, 0);
}

TEST(Action, RequestTexts) {
    short dev = 1, row = 0;
    char destroyText[] = "Ukoncenie blocku";
    Action<short&, short&, int> end("paragonEnd", threeInts, dev, row, 0);
    Action<short&, short&, char*> destroy("destroyParagon", twoIntsText, dev, row, destroyText);
    Action<const char*> open("openFM", text, "127.0.0.1:30000");
    Action<const char*> openEmpty("openFM", text, "");
    Action<short&, const char*> fix("korektaBloku", intText, dev, "a,b(c)");
    EXPECT_EQ(end.requestText(), "paragonEnd(1,0,0)");
    EXPECT_EQ(destroy.requestText(), "destroyParagon(1,0,Ukoncenie blocku)");
    EXPECT_EQ(open.requestText(), "openFM(127.0.0.1:30000)");
    EXPECT_EQ(openEmpty.requestText(), "openFM()");
    // Commas and brackets inside an argument are not escaped, so the text cannot be split back
    // into arguments.
    EXPECT_EQ(fix.requestText(), "korektaBloku(1,a,b(c))");

    // end holds references to dev and row, so the same object now shows -3 and 2.
    dev = -3;
    row = 2;
    EXPECT_EQ(end.argumentsText(), "-3,2,0");
    EXPECT_EQ(end.requestText(), "paragonEnd(-3,2,0)");
}

TEST(Action, VariableReadShowsTheHandleAsAPointer) {
    const std::int32_t dev = 1;
    char name[] = "B51";
    int object = 0;
    void* handle = &object;
    Action<const std::int32_t&, char*, void*> a("getVariableResultObj", readVar, dev, name, handle);
    std::ostringstream ptr;
    ptr << handle;
    EXPECT_EQ(a.requestText(), "getVariableResultObj(1,B51," + ptr.str() + ")");
}

TEST(Action, ReferencesAreReadAtCallTimeAndWidenedWithSign) {
    short dev = 1, row = 0;
    char t[] = "x";
    Action<short&, short&, char*> a("destroyParagon", twoIntsText, dev, row, t);
    a.invoke();
    EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 0}));
    dev = -1;
    // The least short must arrive as -32768; widened without its sign it would be 32768.
    row = -32768;
    a.invoke();
    EXPECT_EQ(seen, (std::vector<std::int32_t>{-1, -32768}));
}
