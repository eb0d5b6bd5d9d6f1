#pragma once
// What a screen reader is told of a Win32 form's controls (MSAA). Each
// control answers WM_GETOBJECT for its client area with the system's own
// accessible object for its window, wrapped: the wrapper gives the
// control's own name and role, and the parts inside it that no window of
// their own holds (a status bar's) as children that read as text; all
// else is the system's. So an edit is named by its own label wherever the
// label stands, the memo and the panel by names of their own, and an
// owner-drawn button is a push button, as an ordinary one is.
//
// The wrapper finds its control again through the window at every call,
// and answers as the system's object alone once the control is gone.
//
// Nothing of it costs the start: oleacc, COM and its apartment on the
// window thread come at the first question a screen reader asks.

#include <windows.h>

namespace Zorv::Ui::Win32 {

// For WM_GETOBJECT to `window`, a window of one of our controls: the
// answer, or 0 to leave the request to the system (another object than
// the client area, or no accessibility support on this system).
LRESULT answerGetObject(HWND window, WPARAM wParam, LPARAM lParam);

}  // namespace Zorv::Ui::Win32
