#pragma once
// Start-up of the window program, written against the widget layer:
// initialise, switch to the "Onyx Blue" style, build TForm1, run the loop.

#include <functional>
#include <string>

#include "app/i18n/Language.h"
#include "ui/Widgets.h"

namespace Zorv {
class Journal;
class SystemEvents;
class ProgramParts;
class Wrapper;
}

namespace Zorv::App {

inline constexpr const char* kStyleName = "Onyx Blue";

// Runs the program on `app` and returns its exit code, 0 on every path.
// `wrapper` is asked once, while the window is built. A missing interface
// library is reported in a message box; any other escaping exception goes
// to the exception dialog. `style` is the style to switch to. `journal`,
// when set, hears the window's commands, the wrapper's events while the
// window runs, and what ended the start-up in a box or the exception
// dialog. `events`, when set, hears the corrections and what kept the
// PPEKK or the library out of reach, for the system's log. `systemColours`:
// the system's colours always (see Application::setSystemColours), asked
// for before the style. `language`: the window's.
int runProgram(Ui::Application& app, const std::function<Wrapper*()>& wrapper,
               const std::string& style = kStyleName, Journal* journal = nullptr, SystemEvents* events = nullptr,
               bool systemColours = false, Language language = Language::en);
// The same with the journal and then the wrapper of `parts`, and the
// system's log.
int runProgram(Ui::Application& app, ProgramParts& parts, bool systemColours = false,
               Language language = Language::en);

}  // namespace Zorv::App
