#include <gtest/gtest.h>

#include "errors/Errors.h"
#include "support/WrapperFixture.h"
#include "wrapper/GetVarWrapper.h"

using namespace Zorv;
using Zorv::Testing::WrapperFixture;

TEST(Convert, Int32) {
    struct Row {
        const char* item;
        std::int32_t value;
    } ok[] = {{"null", 0}, {" 12", 12}, {"+12", 12}, {"12abc", 12}, {"-7", -7},
              {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}, {"\t5", 5}};
    for (const auto& r : ok) EXPECT_EQ(GetVarWrapper::convert<std::int32_t>(r.item), r.value) << r.item;

    for (const char* bad : {"NULL", " null", "abc", "", "2147483648", "-2147483649", "+", "null "}) {
        try {
            GetVarWrapper::convert<std::int32_t>(bad);
            ADD_FAILURE() << "no throw for '" << bad << "'";
        } catch (const GetVarWrapper::ConversionError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Cannot convert '") + bad + "' to '$i'");
        }
    }
}

class VarRead : public WrapperFixture {};

TEST_F(VarRead, WholeTextWithZeroBytesAndOneObjectDestroyed) {
    fm.setVariable("B51", {std::string("1;48\0tail", 9)});
    GetVarWrapper reader = wrapper->getVarWrapper();
    EXPECT_EQ(reader.getString("B51"), std::string("1;48\0tail", 9));
    EXPECT_EQ(fm.entries(), (std::vector<std::string>{"createResultObject", "getVariableResultObject",
                                                      "getResultObjectLength", "getResultObjectString",
                                                      "destroyResultObject"}));
    EXPECT_EQ(fm.argsOf("getVariableResultObject"), (std::vector<std::string>{"1,B51"}));
    EXPECT_EQ(fm.destroyedObjects, 1u);
    EXPECT_EQ(fm.liveObjects(), 0u);
}

TEST_F(VarRead, ReaderKeepsTheDeviceNumberItWasMadeWith) {
    config.devNum = -2;
    fm.setVariable("F11", {"x"});
    GetVarWrapper reader = wrapper->getVarWrapper();
    config.devNum = 5;
    reader.getString("F11");
    EXPECT_EQ(fm.argsOf("getVariableResultObject"), (std::vector<std::string>{"-2,F11"}));
}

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

TEST_F(VarRead, ItemsAndPositions) {
    fm.setVariable("E", {""});
    fm.setVariable("F11", {"0;0;0;0;0;3"});
    fm.setVariable("S", {"a;b;c;d;e"});
    GetVarWrapper reader = wrapper->getVarWrapper();
    EXPECT_EQ(reader.get<std::int32_t>("F11", 5), 3);
    EXPECT_THROW(reader.get<std::int32_t>("E", 0), GetVarWrapper::ConversionError);
    try {
        reader.get<std::int32_t>("E", 1);
        FAIL();
    } catch (const RangeError& e) {
        EXPECT_STREQ(e.what(), "Function E did not return anything at index 1");
    }
    try {
        reader.get<std::int32_t>("S", 5);
        FAIL();
    } catch (const RangeError& e) {
        EXPECT_STREQ(e.what(), "Function S did not return anything at index 5");
    }
    EXPECT_EQ(fm.liveObjects(), 0u);
}
