/*
 * Runs the wrapper against a fake library table and checks which calls reach it, with what
 * arguments, and which error comes out. Codes given to fm.script answer the next calls of that
 * entry one by one, while fm.setDefault answers until it is changed. The table's record of entries
 * and arguments is then compared with what the wrapper reports. The wrapper calls closeFM when it
 * is destroyed, so counts of closeFM hold only while it lives.
 */
#include <gtest/gtest.h>

#include "errors/Errors.h"
#include "support/Thrown.h"
#include "support/WrapperFixture.h"
#include "wrapper/Action.h"

using namespace Zorv;
using Zorv::Testing::thrownText;
using Zorv::Testing::throwsWith;
using Zorv::Testing::WrapperFixture;

class Executor : public WrapperFixture {};

// A zero answer ends the matter: neither F11 nor B51 is read.
TEST_F(Executor, ZeroAtOnceCallsOnceReadsNothing) {
    wrapper->korektaBloku("x");
    EXPECT_EQ(fm.entries(), (std::vector<std::string>{"korektaBloku"}));
}

TEST_F(Executor, ResponseCodeClasses) {
    // 144 and 181 are the ends of the eKasa range, and 143 and 182 lie just outside it.
    struct Row {
        std::int32_t code;
        bool ekasa;
    } rows[] = {{144, true}, {181, true}, {160, true}, {143, false}, {182, false}, {5, false},
                {-2, false}, {1, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.code);
        fm.script("korektaBloku", {r.code});
        const auto correct = [&] { wrapper->korektaBloku("T"); };
        if (r.ekasa) {
            EXPECT_TRUE(throwsWith<EKasaSpecificError>(
                correct, [&](const EKasaSpecificError& e) { EXPECT_EQ(e.getResponseCode(), r.code); }));
        } else {
            EXPECT_TRUE(throwsWith<InvalidResponseError>(correct, [&](const InvalidResponseError& e) {
                EXPECT_EQ(std::string(e.what()), "FMInterfaceDLL invalid response code: " +
                                                     std::to_string(r.code) + " on request: korektaBloku(1,T)");
                // A handler for the base class would accept an EKasaSpecificError too, so the cast
                // makes sure this is not one.
                EXPECT_EQ(dynamic_cast<const EKasaSpecificError*>(&e), nullptr);
            }));
        }
    }
    // None of these codes makes the executor read a variable, as 52 and 253 do.
    EXPECT_EQ(fm.count("getVariableResultObject"), 0u);
}

// lastCode keeps the last failure: after 7 and then 0 it is still 7, so it cannot tell whether the
// latest call succeeded.
TEST_F(Executor, FailedThenZeroKeepsLastCode) {
    fm.setDefault("paragonEnd", 7);
    Action<short&, short&, int> a("paragonEnd", fm.api().paragonEnd, config.devNum, config.rowNum, 0);
    EXPECT_THROW(wrapper->execute(a), InvalidResponseError);
    EXPECT_EQ(a.lastCode, 7);
    fm.setDefault("paragonEnd", 0);
    wrapper->execute(a);
    EXPECT_EQ(a.lastCode, 7);
}

TEST_F(Executor, RequestTextShowsReferencedValuesAtFailure) {
    fm.onCall = [this](const std::string& entry) {
        // Changes the number while the library call is running. The fake has noted 1 by then, but
        // the error text says 9, so the text is built after the call from the referenced value.
        if (entry == "destroyParagon") config.devNum = 9;
    };
    fm.script("destroyParagon", {5});
    EXPECT_EQ(thrownText<InvalidResponseError>([&] { wrapper->destroyParagon(); }),
              "FMInterfaceDLL invalid response code: 5 on request: destroyParagon(9,0,Ukoncenie blocku)");
    EXPECT_EQ(fm.argsOf("destroyParagon"), (std::vector<std::string>{"1,0,Ukoncenie blocku"}));
}

// Both numbers are changed after the wrapper was built and still reach the call; the last argument
// is 0.
TEST_F(Executor, ParagonEndPassesDevAndRowAndZero) {
    config.devNum = -1;
    config.rowNum = 3;
    wrapper->paragonEnd();
    EXPECT_EQ(fm.argsOf("paragonEnd"), (std::vector<std::string>{"-1,3,0"}));
}

TEST_F(Executor, WrapperOperations) {
    EXPECT_FALSE(wrapper->isConnected());
    wrapper->open();
    EXPECT_TRUE(wrapper->isConnected());
    EXPECT_EQ(fm.argsOf("openFM"), (std::vector<std::string>{"127.0.0.1:30000"}));

    // A new address on a connected wrapper closes first, even when equal.
    wrapper->open("127.0.0.1:30000");
    EXPECT_EQ(fm.entries(), (std::vector<std::string>{"openFM", "closeFM", "openFM"}));
    EXPECT_TRUE(wrapper->isConnected());

    wrapper->close();
    EXPECT_FALSE(wrapper->isConnected());
    // One close came from opening again, the other from close().
    EXPECT_EQ(fm.count("closeFM"), 2u);
}

// The new host is stored before the library is called, so a refused open leaves it in config.
// Nothing was connected, so nothing is closed first.
TEST_F(Executor, FailedOpenKeepsNewHostAndStaysClosed) {
    fm.setDefault("openFM", 5);
    EXPECT_THROW(wrapper->open("10.0.0.9:1"), InvalidResponseError);
    EXPECT_FALSE(wrapper->isConnected());
    EXPECT_EQ(config.host, "10.0.0.9:1");
    EXPECT_EQ(fm.count("closeFM"), 0u);
}

// A successful call does not mark the wrapper as connected; only the open does.
TEST_F(Executor, KorektaBlokuChecksNeitherTextNorConnection) {
    wrapper->korektaBloku("");
    EXPECT_EQ(fm.argsOf("korektaBloku"), (std::vector<std::string>{"1,"}));
    EXPECT_FALSE(wrapper->isConnected());
}

// close() does not look at the connection state before it calls the library.
TEST_F(Executor, CloseOnNeverOpenedWrapperCallsCloseOnce) {
    wrapper->close();
    EXPECT_EQ(fm.count("closeFM"), 1u);
    EXPECT_FALSE(wrapper->isConnected());
}

TEST_F(Executor, DestructionClosesEvenWhenNotConnected) {
    wrapper.reset();
    EXPECT_EQ(fm.entries(), (std::vector<std::string>{"closeFM"}));
}
