#pragma once
// Wide text (UTF-8, what the widgets show) from narrow text (Windows-1250,
// the wrapper layer's and the system's own Slovak texts). The other way,
// text for the PPEKK, is Zorv::ppekkText, which refuses what 1250 lacks.

#include <string>
#include <vector>

namespace Zorv::Ui {

// Bytes with no wide form show as U+FFFD.
std::string fromCp1250(const std::string& cp1250);

// Splits at CR LF, CR or LF; n breaks give n + 1 lines, empty ones included.
std::vector<std::string> splitLines(const std::string& text);

}  // namespace Zorv::Ui
