// The main of every test program: the environment every test expects
// (unless the caller set it), then GoogleTest.

#include <gmock/gmock.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("ZORV_BIN_DIR", ZORV_TEST_BIN_DIR, 0);
    ::setenv("ZORV_TEST_TMP", ZORV_TEST_TMP_ROOT, 0);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
