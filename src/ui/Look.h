#pragma once
// A look: the colours a style sheet gives the window, read once here for
// every backend. The sheet is the Qt style sheet the executable carries;
// its opening comment names it ("Name:") and gives the palette the sheet
// leaves to the toolkit ("Palette:", QPalette role names):
//   /* Name: Onyx Blue
//      Palette: Window=#1b2738 WindowText=#e4ebf5 ...
//   */
// The parts' colours come from the rules for QWidget, QLabel, QPushButton
// (and its :hover, :pressed, :focus and :disabled states), QLineEdit,
// QPlainTextEdit, QToolTip, and QFrame#name (with "QFrame#name QLabel")
// for the panel or status bar of that name. Later rules win. A colour the
// rules do not give falls back to the palette line, then to the caller's
// own colours for that role. Colours are written #rrggbb; a value holding
// none is passed over. Fonts are not the sheet's: the form's FormSpec names
// its font.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace Zorv::Ui {

struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Colour&) const = default;
};

// Colours by QPalette role name ("Window", "Base", "Highlight", ...).
using Palette = std::map<std::string, Colour>;

struct ButtonLook {
    Colour top;  // face, top to bottom
    Colour bottom;
    Colour text;
    Colour border;
};

struct FieldLook {
    Colour base;
    Colour text;
    Colour border;
    Colour focusBorder;
};

// A panel or status bar, and the texts on it.
struct FrameLook {
    Colour background;
    Colour border;     // "border", else "border-top"
    Colour text;       // "QFrame#name QLabel" color
    Colour separator;  // "QFrame#name QLabel" border-right, else the border
};

struct Look {
    std::string name;
    std::string sheet;  // as written, for a toolkit that applies sheets itself
    Palette palette;    // the roles the "Palette:" line gives, and no others

    Colour window;
    Colour text;
    Colour label;
    FieldLook edit;
    FieldLook memo;
    ButtonLook button;
    ButtonLook buttonHover;
    ButtonLook buttonPressed;
    ButtonLook buttonDisabled;
    Colour buttonFocusBorder;
    int buttonRadius = 0;  // pixels at 96 DPI
    Colour toolTipBase;
    Colour toolTipText;
    std::map<std::string, FrameLook> frames;  // by the control's name
    FrameLook plainFrame;                     // for a name the sheet leaves out

    const FrameLook& frame(const std::string& controlName) const;
};

// The look `sheet` describes; nothing when its opening comment has no
// "Name:" line. `fallback`: the colours of the roles Window, WindowText,
// Base, Text, Button, ButtonText, Mid, Highlight, ToolTipBase and
// ToolTipText for what neither the rules nor the palette line give; a
// role missing there too is black.
std::optional<Look> parseLook(const std::string& sheet, const Palette& fallback = {});

// The contrast of two colours as WCAG 2 measures it: from 1 (the same)
// to 21 (black and white).
double contrastRatio(Colour a, Colour b);

// Whether a desktop's palette is a high-contrast one, as far as its
// colours tell (where the desktop has no setting to ask): the window,
// the fields and the buttons each at a contrast of 7:1 or more with their
// text (WCAG's enhanced level), on a window of pure black or pure white.
// An ordinary light or dark palette, whose window is a grey, is not.
// Roles missing from `palette` count as black.
bool isHighContrast(const Palette& palette);

}  // namespace Zorv::Ui
