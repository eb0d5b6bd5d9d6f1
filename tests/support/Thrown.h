#pragma once
// "Throws this, with this text", checked at the test's own line:
//
//   EXPECT_EQ(thrownText<BatError>([&] { wrapper->open(); }), "Can't open ZORV PPEKK bat");
//   EXPECT_TRUE(throwsWith<EKasaSpecificError>([&] { wrapper->korektaBloku("T"); },
//                                              [&](const auto& e) { EXPECT_EQ(e.getResponseCode(), 144); }));
//
// Nothing thrown, or an error of another type, fails the comparison and
// says what came instead.

#include <gtest/gtest.h>

#include <exception>
#include <string>

namespace Zorv::Testing {

// Runs `f`: when it throws an E, hands it to `check` (whose own EXPECTs
// count) and succeeds; anything else fails, saying what happened.
template <typename E, typename F, typename Check>
::testing::AssertionResult throwsWith(F&& f, Check&& check) {
    try {
        f();
    } catch (const E& e) {
        check(e);
        return ::testing::AssertionSuccess();
    } catch (const std::exception& e) {
        return ::testing::AssertionFailure() << "another error: " << e.what();
    } catch (...) {
        return ::testing::AssertionFailure() << "something that is no std::exception";
    }
    return ::testing::AssertionFailure() << "nothing thrown";
}

// The text of the E that `f` throws; otherwise what happened instead, in
// angle brackets ("<nothing thrown>"), which no error's text matches.
template <typename E, typename F>
std::string thrownText(F&& f) {
    std::string text;
    const ::testing::AssertionResult thrown = throwsWith<E>(f, [&](const E& e) { text = e.what(); });
    return thrown ? text : "<" + std::string(thrown.message()) + ">";
}

}  // namespace Zorv::Testing
