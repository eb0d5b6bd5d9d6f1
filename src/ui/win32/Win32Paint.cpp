/*
 * Draws buttons, panels, status bars, field edges and focus marks with plain GDI calls, and turns
 * the system's colours into the palette and frame that stand in for a look. Both kinds of button
 * first draw their face and then share one helper for caption and focus mark. Flat areas and
 * square frames go through two small helpers that recolour the stock DC brush. Nothing is kept
 * between calls: the state, look and DPI come in as arguments, and the GDI objects made for a
 * drawing are deleted before it returns.
 */
#include "ui/win32/Win32Paint.h"

#include <algorithm>

#include "ui/Layout.h"

namespace Zorv::Ui::Win32 {

namespace {

// Goes from `a` at `num` 0 to `b` at `num` == `den`, channel by channel in whole numbers; `den`
// must not be 0. From 200 to 100 at 1 of 4: 200 + (-100) * 1 / 4 = 175.
COLORREF blend(COLORREF a, COLORREF b, int num, int den) {
    auto mix = [&](int x, int y) { return x + (y - x) * num / den; };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

Colour systemColour(int index) {
    const COLORREF c = GetSysColor(index);
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

// The stock DC brush takes its colour from the DC, so no brush has to be made or deleted for each
// colour. As FillRect does, it leaves out the right column and bottom row of the rectangle's
// coordinates.
void fill(HDC dc, const RECT& rect, COLORREF colour) {
    SetDCBrushColor(dc, colour);
    FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// A one-pixel frame just inside `rect`.
void frameRect(HDC dc, const RECT& rect, COLORREF colour) {
    SetDCBrushColor(dc, colour);
    FrameRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// A button's caption in the middle of `rect`, and the focus mark inside
// its edge, where the system draws its own.
void paintCaptionAndMark(HDC dc, const RECT& rect, COLORREF colour, const std::wstring& caption, bool marked,
                         int dpi) {
    RECT text = rect;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    // DT_VCENTER works only together with DT_SINGLELINE. DT_NOPREFIX shows an "&" as it is instead
    // of underlining the next letter.
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (!marked) return;
    RECT mark = rect;
    InflateRect(&mark, -scaled(3, dpi), -scaled(3, dpi));
    paintFocusMark(dc, mark);
}

}  // namespace

COLORREF rgb(Colour colour) { return RGB(colour.red, colour.green, colour.blue); }

// Read afresh at each call, so a palette kept by the caller has to be fetched again once the
// system's colours change.
Palette systemPalette() {
    return {
        {"Window", systemColour(COLOR_BTNFACE)},        {"WindowText", systemColour(COLOR_BTNTEXT)},
        {"Base", systemColour(COLOR_WINDOW)},           {"Text", systemColour(COLOR_WINDOWTEXT)},
        {"Button", systemColour(COLOR_BTNFACE)},        {"ButtonText", systemColour(COLOR_BTNTEXT)},
        {"Mid", systemColour(COLOR_BTNSHADOW)},         {"Highlight", systemColour(COLOR_HIGHLIGHT)},
        {"ToolTipBase", systemColour(COLOR_INFOBK)},    {"ToolTipText", systemColour(COLOR_INFOTEXT)},
    };
}

FrameLook systemFrame() {
    const Colour shadow = systemColour(COLOR_BTNSHADOW);
    return {systemColour(COLOR_BTNFACE), shadow, systemColour(COLOR_BTNTEXT), shadow};
}

void paintButton(HDC dc, const RECT& rect, const Look& look, ButtonState state, bool focused,
                 COLORREF backdrop, const std::wstring& caption, int dpi) {
    const ButtonLook& face = state == ButtonState::hover      ? look.buttonHover
                             : state == ButtonState::pressed  ? look.buttonPressed
                             : state == ButtonState::disabled ? look.buttonDisabled
                                                              : look.button;
    // As in the sheet: the focus border wins over hover and pressed, and
    // a disabled button shows none.
    const COLORREF border = rgb(focused && state != ButtonState::disabled ? look.buttonFocusBorder : face.border);
    // Shows in the corners that the rounded face leaves free.
    fill(dc, rect, backdrop);

    // GDI takes the width and height of the corner's ellipse, which is twice the radius: a radius
    // of 4 at 96 DPI gives 8.
    const int diameter = 2 * scaled(look.buttonRadius, dpi);
    // One pixel larger than the button, as a region of the same size would stop short of the
    // border at the right and bottom. Clip regions are in device units, so `rect` must be in them
    // too.
    HRGN region = CreateRoundRectRgn(rect.left, rect.top, rect.right + 1, rect.bottom + 1, diameter + 1,
                                     diameter + 1);
    SelectClipRgn(dc, region);
    const int height = static_cast<int>(rect.bottom - rect.top);
    for (int y = 0; y < height; ++y) {
        RECT row{rect.left, rect.top + y, rect.right, rect.top + y + 1};
        // At a height of 21, row 0 has the top colour, row 10 lies halfway and row 20 has the
        // bottom colour. The lower bound of 1 keeps a button one pixel high from dividing by zero.
        fill(dc, row, blend(rgb(face.top), rgb(face.bottom), y, std::max(1, height - 1)));
    }
    // The border and the caption are drawn unclipped. The DC worked on a copy of the region, so
    // ours can be deleted.
    SelectClipRgn(dc, nullptr);
    DeleteObject(region);

    HPEN pen = CreatePen(PS_SOLID, 1, border);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // With no brush, RoundRect draws the outline alone and leaves the gradient inside it.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, diameter, diameter);
    SelectObject(dc, oldBrush);
    // The pen has to leave the DC before it is deleted.
    SelectObject(dc, oldPen);
    DeleteObject(pen);

    paintCaptionAndMark(dc, rect, rgb(face.text), caption, focused && state != ButtonState::disabled, dpi);
}

void paintSystemButton(HDC dc, const RECT& rect, ButtonState state, bool focused, const std::wstring& caption,
                       int dpi) {
    RECT face = rect;
    DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (state == ButtonState::pressed ? DFCS_PUSHED : 0));
    const bool disabled = state == ButtonState::disabled;
    paintCaptionAndMark(dc, rect, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT), caption,
                        focused && !disabled, dpi);
}

void paintPanel(HDC dc, const RECT& rect, const Look* look, const std::string& name) {
    if (look) {
        const FrameLook& frame = look->frame(name);
        fill(dc, rect, rgb(frame.background));
        frameRect(dc, rect, rgb(frame.border));
    } else {
        RECT r = rect;
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
    }
}

void paintStatusBar(HDC dc, const RECT& rect, const FrameLook& frame, const std::vector<StatusPart>& parts,
                    int dpi) {
    fill(dc, rect, rgb(frame.background));
    fill(dc, {rect.left, rect.top, rect.right, rect.top + 1}, rgb(frame.border));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, rgb(frame.text));
    for (const StatusPart& part : parts) {
        const RECT& r = part.rect;
        // The separator is the part's last column: for a part from 0 to 100 it is column 99.
        fill(dc, {r.right - 1, r.top + 1, r.right, r.bottom}, rgb(frame.separator));
        RECT text = r;
        InflateRect(&text, -scaled(2, dpi), 0);
        const UINT align = part.alignment == TextAlign::center  ? DT_CENTER
                           : part.alignment == TextAlign::right ? DT_RIGHT
                                                                : DT_LEFT;
        DrawTextW(dc, part.text.c_str(), static_cast<int>(part.text.size()), &text,
                  align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

void paintFocusMark(HDC dc, const RECT& rect) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // Small buttons get here with a negative size: one 5 pixels wide, inset by 3 on each side,
    // leaves -1.
    if (width <= 0 || height <= 0) return;
    // A monochrome pattern draws its set bits in the background colour:
    // white, which inverts; the others in black, which leaves them be.
    static const WORD kDots[8] = {0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa};
    HBITMAP dots = CreateBitmap(8, 8, 1, 1, kDots);
    HBRUSH brush = CreatePatternBrush(dots);
    const COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
    const COLORREF back = SetBkColor(dc, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(dc, brush);
    // PATINVERT combines the pattern with the screen by XOR, so a pixel drawn twice would be back
    // as it was. The sides therefore leave out the corners, and the size checks keep a thin
    // rectangle from being drawn over itself. For 10 by 6, two rows of 10 and two sides of 4 touch
    // 28 different pixels.
    PatBlt(dc, rect.left, rect.top, width, 1, PATINVERT);
    if (height > 1) PatBlt(dc, rect.left, rect.bottom - 1, width, 1, PATINVERT);
    if (height > 2) {
        PatBlt(dc, rect.left, rect.top + 1, 1, height - 2, PATINVERT);
        if (width > 1) PatBlt(dc, rect.right - 1, rect.top + 1, 1, height - 2, PATINVERT);
    }
    // The brush must be out of the DC before it is deleted.
    SelectObject(dc, old);
    SetBkColor(dc, back);
    SetTextColor(dc, text);
    DeleteObject(brush);
    DeleteObject(dots);
}

void paintFieldEdge(HDC dc, const RECT& window, const FieldLook& look, bool focused) {
    RECT r = window;
    frameRect(dc, r, rgb(focused ? look.focusBorder : look.border));
    // One pixel further in, the second frame covers the rest of the client edge in the field's own
    // colour.
    InflateRect(&r, -1, -1);
    frameRect(dc, r, rgb(look.base));
}

}  // namespace Zorv::Ui::Win32
