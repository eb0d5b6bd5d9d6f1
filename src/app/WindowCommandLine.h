#pragma once
// The window program's command line:
//   korekta-bloku [--system-colours] [--help]
// Windows gives the arguments through the wide (W) calls, Qt after taking
// its own (-platform and the like).

#include <string>
#include <vector>

namespace Zorv::App {

struct WindowCommandLine {
    // The system's colours always, whatever the style and whether the
    // system asks for high contrast.
    bool systemColours = false;
    bool help = false;
    std::string error;  // not empty: the arguments were refused, and why
};

// The exit code of a refused command line.
inline constexpr int kWindowUsageError = 2;

// `arguments`: those after the program's own name, UTF-8.
WindowCommandLine parseWindowCommandLine(const std::vector<std::string>& arguments);

// What --help shows; also shown, after the reason, for refused arguments.
std::string windowUsageText();

}  // namespace Zorv::App
