// TForm1 on the Win32 window against ppekk-sim through the stand-in
// interface library, worked as the operator would: the sessions every
// backend shares (WindowSuite.h).

#include <gtest/gtest.h>

#include "Win32Driver.h"
#include "WindowSuite.h"

namespace Zorv::Testing::Win32 {
namespace {

INSTANTIATE_TYPED_TEST_SUITE_P(Win32Window, WindowSession, Win32Drivers, ByLanguage);

}  // namespace
}  // namespace Zorv::Testing::Win32
