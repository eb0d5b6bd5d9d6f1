#pragma once
// Wide (UTF-8, what the widgets show) to and from narrow text (the system
// ANSI code page of the wrapper layer and of the system's own Slovak texts).

#include <string>
#include <vector>

namespace Zorv::Ui {

// Bytes with no wide form show as U+FFFD.
std::string fromAnsi(const std::string& ansi);
// Characters with no narrow form become "?".
std::string toAnsi(const std::string& wide);

// Splits at CR LF, CR or LF; n breaks give n + 1 lines, empty ones included.
std::vector<std::string> splitLines(const std::string& text);

}  // namespace Zorv::Ui
