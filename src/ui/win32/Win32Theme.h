#pragma once
// Looks of the Win32 backend. A look is read from the same style sheet the
// Qt backend applies (carried in the executable as a resource of type
// ZORVSTYLE), so both backends draw with the same colours: the opening
// comment's "Name:" line names it, and the colours come from the rules for
// QWidget, QLabel, QPushButton (and its :hover, :pressed, :focus and
// :disabled states), QLineEdit, QPlainTextEdit, QToolTip, and QFrame#name
// (with "QFrame#name QLabel") for the panel or status bar of that name.
// A colour the sheet does not give falls back to its "Palette:" line, then
// to the system's colour for that part.

#include <windows.h>

#include <map>
#include <optional>
#include <string>

namespace Zorv::Ui::Win32 {

struct ButtonLook {
    COLORREF top;     // face, top to bottom
    COLORREF bottom;
    COLORREF text;
    COLORREF border;
};

struct FieldLook {
    COLORREF base;
    COLORREF text;
    COLORREF border;
    COLORREF focusBorder;
};

// A panel or status bar, and the texts on it.
struct FrameLook {
    COLORREF background;
    COLORREF border;     // "border", else "border-top"
    COLORREF text;       // "QFrame#name QLabel" color
    COLORREF separator;  // "QFrame#name QLabel" border-right, else the border
};

struct Theme {
    std::string name;
    COLORREF window;
    COLORREF text;
    COLORREF label;
    FieldLook edit;
    FieldLook memo;
    ButtonLook button;
    ButtonLook buttonHover;
    ButtonLook buttonPressed;
    ButtonLook buttonDisabled;
    COLORREF buttonFocusBorder;
    int buttonRadius;  // pixels at 96 DPI
    COLORREF toolTipBase;
    COLORREF toolTipText;
    std::map<std::string, FrameLook> frames;  // by the control's name
    FrameLook plainFrame;                     // for a name the sheet leaves out

    const FrameLook& frame(const std::string& controlName) const {
        auto it = frames.find(controlName);
        return it != frames.end() ? it->second : plainFrame;
    }
};

// The look a style sheet describes; nothing when its opening comment has
// no "Name:" line.
std::optional<Theme> parseTheme(const std::string& sheet);

enum class ButtonState { normal, hover, pressed, disabled };

// Draws a push button filling `rect` of `dc`, on the `backdrop` colour,
// with its caption in the font selected into `dc`. `dpi` scales the
// corner radius.
void paintButton(HDC dc, const RECT& rect, const Theme& theme, ButtonState state, bool focused,
                 COLORREF backdrop, const std::wstring& caption, int dpi);

// A one-pixel frame just inside `rect`.
void frameRect(HDC dc, const RECT& rect, COLORREF colour);

}  // namespace Zorv::Ui::Win32
