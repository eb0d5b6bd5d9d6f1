#pragma once
// Text the widgets show (UTF-8). Narrow Windows-1250 text (the wrapper
// layer's and the system's own Slovak texts) becomes UTF-8 through
// Platform::cp1250ToUtf8, the one conversion every front end uses; the
// other way, text for the PPEKK, is Zorv::ppekkText, which refuses what
// 1250 lacks.

#include <string>
#include <vector>

namespace Zorv::Ui {

// Splits at CR LF, CR or LF; n breaks give n + 1 lines, empty ones included.
std::vector<std::string> splitLines(const std::string& text);

}  // namespace Zorv::Ui
