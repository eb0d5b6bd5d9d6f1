#pragma once
#include <chrono>
#include <string>

namespace Zorv {

// `when` in the machine's local time as fourteen digits DDMMYYYYhhmmss,
// the form the PPEKK takes for a correction date.
std::string localDateText(std::chrono::system_clock::time_point when);

}  // namespace Zorv
