#pragma once
// Drawing the Win32 backend's controls in a look (see ui/Look.h), and the
// system's colours a look falls back to. Every function draws into the
// device context it is given and leaves its selections as it found them.

#include <windows.h>

#include <string>
#include <vector>

#include "ui/Look.h"
#include "ui/Widgets.h"

namespace Zorv::Ui::Win32 {

COLORREF rgb(Colour colour);
// The system's colours for the palette roles a look falls back to.
Palette systemPalette();
// A panel or status bar in the system's colour pairs.
FrameLook systemFrame();

enum class ButtonState { normal, hover, pressed, disabled };

// A push button filling `rect`, on the `backdrop` colour, with its caption
// in the font selected into `dc`. `dpi` scales the corner radius.
void paintButton(HDC dc, const RECT& rect, const Look& look, ButtonState state, bool focused,
                 COLORREF backdrop, const std::wstring& caption, int dpi);

// A push button as the system's classic one, in its colour pairs alone:
// its raised (or pressed) edge, its caption, grey while disabled, and the
// focus mark inside its edge.
void paintSystemButton(HDC dc, const RECT& rect, ButtonState state, bool focused, const std::wstring& caption,
                       int dpi);

// A panel's face and edge: the look's frame of that name, or without a
// look the system's raised panel.
void paintPanel(HDC dc, const RECT& rect, const Look* look, const std::string& name);

struct StatusPart {
    RECT rect;
    std::wstring text;
    TextAlign alignment;
};

// A status bar in `frame`'s colours: a line along its top, a separator at
// the right of each part, and the texts in the font selected into `dc`,
// inset by two pixels at 96 DPI.
void paintStatusBar(HDC dc, const RECT& rect, const FrameLook& frame, const std::vector<StatusPart>& parts,
                    int dpi);

// The edge of an edit in the look's colours over the system's two-pixel
// client edge: one pixel of border (the focus border while focused) and
// one of the field's own colour. `dc` is the whole window's.
void paintFieldEdge(HDC dc, const RECT& window, const FieldLook& look, bool focused);

// The focus mark along the inside of `rect`: every other pixel of a
// one-pixel frame inverted, as the system's own focus rectangle is, so it
// shows on any colours. Drawn twice, it is gone.
void paintFocusMark(HDC dc, const RECT& rect);

}  // namespace Zorv::Ui::Win32
