#include "app/WindowCommandLine.h"

namespace Zorv::App {

WindowCommandLine parseWindowCommandLine(const std::vector<std::string>& arguments) {
    WindowCommandLine line;
    for (const std::string& argument : arguments) {
        if (argument == "--system-colours") {
            line.systemColours = true;
        } else if (argument == "--help") {
            line.help = true;
        } else {
            line.error = "unknown argument: " + argument;
            return line;
        }
    }
    return line;
}

std::string windowUsageText() {
    return "Usage: korekta-bloku [--system-colours] [--help]\n"
           "\n"
           "  --system-colours  draw the window in the system's colours always, not in\n"
           "                    its own style (it does so by itself while the system\n"
           "                    asks for high contrast)\n"
           "  --help            show this text and end\n";
}

}  // namespace Zorv::App
