/*
 * Checks how a variable is read from the library and split into typed items. A read creates a
 * result object, has it filled, asks for its length and its text, and destroys it; the fake counts
 * the objects, so a leak shows on failing paths too. The length the library reports is not taken
 * on trust but compared with the text and with kMaxTextBytes. get() then picks an item by its
 * zero-based position and converts it, with one error for a missing item and another for an
 * unreadable one.
 */
#include <gtest/gtest.h>

#include "errors/Errors.h"
#include "support/Thrown.h"
#include "support/WrapperFixture.h"
#include "wrapper/GetVarWrapper.h"

using namespace Zorv;
using Zorv::Testing::thrownText;
using Zorv::Testing::WrapperFixture;

// Leading blanks, a sign and trailing text are accepted, so "12abc" gives 12. "null" gives 0 only
// as the exact item: " null" and "null " fail.
TEST(Convert, Int32) {
    struct Row {
        const char* item;
        std::int32_t value;
    } ok[] = {{"null", 0}, {" 12", 12}, {"+12", 12}, {"12abc", 12}, {"-7", -7},
              {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}, {"\t5", 5}};
    for (const auto& r : ok) EXPECT_EQ(GetVarWrapper::convert<std::int32_t>(r.item), r.value) << r.item;

    // 2147483648 and -2147483649 lie one step outside the 32-bit range and are refused, not
    // wrapped or clamped.
    for (const char* bad : {"NULL", " null", "abc", "", "2147483648", "-2147483649", "+", "null "}) {
        EXPECT_EQ(thrownText<GetVarWrapper::ConversionError>([&] { GetVarWrapper::convert<std::int32_t>(bad); }),
                  std::string("Cannot convert '") + bad + "' to '$i'");
    }
}

class VarRead : public WrapperFixture {};

// The order matters: the length and the text are read from the object before it is destroyed.
TEST_F(VarRead, WholeTextAndOneObjectDestroyed) {
    fm.setVariable("B51", {"1;48;13.03.2021 10:00:00;"});
    GetVarWrapper reader = wrapper->getVarWrapper();
    EXPECT_EQ(reader.getString("B51"), "1;48;13.03.2021 10:00:00;");
    EXPECT_EQ(fm.entries(), (std::vector<std::string>{"createResultObject", "getVariableResultObject",
                                                      "getResultObjectLength", "getResultObjectString",
                                                      "destroyResultObject"}));
    EXPECT_EQ(fm.argsOf("getVariableResultObject"), (std::vector<std::string>{"1,B51"}));
    EXPECT_EQ(fm.destroyedObjects, 1u);
    EXPECT_EQ(fm.liveObjects(), 0u);
}

// A length that runs past the text's end, or past the most a text may
// hold, is the library's error: the text is not read past its zero byte.
TEST_F(VarRead, ALengthPastTheTextIsTheLibrarysError) {
    struct Row {
        const char* what;
        // The row with a zero byte passes its length of 9, because a plain literal would end at
        // the zero after 4 bytes.
        std::string bytes;
        // Added to the true length: 4 bytes and 4096 more are reported as 4100.
        std::int32_t surplus;
        bool nullText;
        std::string text;  // after the request's opening "getVariableResultObj(1,B51,"
    } rows[] = {
        {"LongerThanTheText", "1;48", 4096, false, "FMInterfaceDLL reported 4100 bytes for a text of 4"},
        {"AZeroByteBeforeTheEnd", std::string("1;48\0tail", 9), 0, false,
         "FMInterfaceDLL reported 9 bytes for a text of 4"},
        {"NoTextAtAll", "1;48", 0, true, "FMInterfaceDLL reported 4 bytes for a text of 0"},
        {"MoreThanATextMayHold", std::string(Wrapper::kMaxTextBytes + 1, 'x'), 0, false,
         "FMInterfaceDLL reported 65537 bytes, more than the 65536 a text may hold,"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        fm.setVariable("B51", {r.bytes});
        fm.lengthSurplus = r.surplus;
        fm.nullTexts = r.nullText;
        const std::string text =
            thrownText<LibraryTextError>([&] { wrapper->getVarWrapper().getString("B51"); });
        // Only the start is compared, as the handle that follows differs from run to run.
        EXPECT_EQ(text.rfind(r.text + " on request: getVariableResultObj(1,B51,", 0), 0u) << text;
        EXPECT_EQ(fm.liveObjects(), 0u);
    }
    // Four rows, one object for each, destroyed although the read threw.
    EXPECT_EQ(fm.destroyedObjects, 4u);
}

// Exactly kMaxTextBytes is still accepted; one byte more is refused in the test above.
TEST_F(VarRead, ATextUpToTheMostAndAShorterLengthAreTaken) {
    fm.setVariable("B51", {std::string(Wrapper::kMaxTextBytes, 'x')});
    EXPECT_EQ(wrapper->getVarWrapper().getString("B51").size(), Wrapper::kMaxTextBytes);
    fm.setVariable("B51", {"1;48;0"});
    // Six bytes are reported as four, and the text is cut to "1;48".
    fm.lengthSurplus = -2;
    EXPECT_EQ(wrapper->getVarWrapper().getString("B51"), "1;48");
    // Six less ten is a negative length, which gives an empty text and no error.
    fm.lengthSurplus = -10;
    EXPECT_EQ(wrapper->getVarWrapper().getString("B51"), "");
}

// The reader holds a copy of the number: changing config from -2 to 5 afterwards does not reach
// it.
TEST_F(VarRead, ReaderKeepsTheDeviceNumberItWasMadeWith) {
    config.devNum = -2;
    fm.setVariable("F11", {"x"});
    GetVarWrapper reader = wrapper->getVarWrapper();
    config.devNum = 5;
    reader.getString("F11");
    EXPECT_EQ(fm.argsOf("getVariableResultObject"), (std::vector<std::string>{"-2,F11"}));
}

// The length is not asked for after a failed read, but the object already created must still be
// released.
TEST_F(VarRead, FailedReadStillDestroysItsObjectOnce) {
    fm.script("getVariableResultObject", {5});
    GetVarWrapper reader = wrapper->getVarWrapper();
    EXPECT_THROW(reader.getString("B51"), InvalidResponseError);
    EXPECT_EQ(fm.createdObjects, 1u);
    EXPECT_EQ(fm.destroyedObjects, 1u);
    EXPECT_EQ(fm.count("getResultObjectLength"), 0u);
}

TEST_F(VarRead, NullHandleIsPassedOnAndNotDestroyed) {
    fm.nullResultObjects = true;
    fm.setVariable("B51", {"x"});
    GetVarWrapper reader = wrapper->getVarWrapper();
    EXPECT_THROW(reader.getString("B51"), InvalidResponseError);  // the fake refuses a null handle
    EXPECT_EQ(fm.count("destroyResultObject"), 0u);
}

// An empty text counts as one empty item: position 0 of E exists but does not convert, while
// position 1 is missing. S has five items, so position 5 is the first one past the end.
TEST_F(VarRead, ItemsAndPositions) {
    fm.setVariable("E", {""});
    fm.setVariable("F11", {"0;0;0;0;0;3"});
    fm.setVariable("S", {"a;b;c;d;e"});
    GetVarWrapper reader = wrapper->getVarWrapper();
    EXPECT_EQ(reader.get<std::int32_t>("F11", 5), 3);
    EXPECT_THROW(reader.get<std::int32_t>("E", 0), GetVarWrapper::ConversionError);
    EXPECT_EQ(thrownText<RangeError>([&] { reader.get<std::int32_t>("E", 1); }),
              "Function E did not return anything at index 1");
    EXPECT_EQ(thrownText<RangeError>([&] { reader.get<std::int32_t>("S", 5); }),
              "Function S did not return anything at index 5");
    EXPECT_EQ(fm.liveObjects(), 0u);
}
