#pragma once
// Where a form's controls sit: the specs, drawn at 96 DPI, in; rectangles
// in their parent's client area, at a DPI, out. Every backend places its
// controls from here (Qt at 96 DPI, where the toolkit scales on its own).
//
// The form's own controls dock as the layout was drawn: bottom ones first,
// in the order added, each across the whole width above the previous;
// then left ones, side by side from the left edge down to the bottom
// ones; a client control takes what is left, and one that does not dock
// keeps its drawn place. A control on a panel keeps its drawn place, its
// dock notwithstanding. Positions and sizes scale each on their own, so a
// control's edges stay where the drawing put them at every DPI. A size
// never goes below zero.

#include <string>
#include <utility>
#include <vector>

#include "ui/Widgets.h"

namespace Zorv::Ui {

inline constexpr int kDesignDpi = 96;  // the DPI layouts are drawn at

// Gap between an edit and the label above it, at 96 DPI.
inline constexpr int kLabelSpacing = 3;

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// The frame of a standard window on the desktop the layout was drawn for
// (Windows 10 at 96 DPI): a form's smallest outer size less this frame is
// its smallest client area, whatever frame the window system draws.
inline constexpr Size kAssumedFrame{16, 39};

// `value` drawn at 96 DPI, at `dpi`: rounded to the nearest pixel, a half
// away from zero, as Windows' MulDiv rounds.
int scaled(int value, int dpi);
Bounds scaled(const Bounds& bounds, int dpi);

// Where the label of an edit placed at `edit` sits, for a text of `text`
// pixels: at the edit's left, kLabelSpacing (scaled) above it.
Bounds labelBounds(const Bounds& edit, Size text, int dpi);

// The right edge of each part of a status bar, from its left edge.
std::vector<int> statusPartEdges(const std::vector<StatusPanelSpec>& panels, int dpi);

struct Placed {
    std::string name;
    Bounds bounds;
    bool operator==(const Placed&) const = default;
};

class Layout {
public:
    explicit Layout(FormSpec form = {}) : form_(std::move(form)) {}

    // `onForm`: the control sits on the form itself rather than on a panel.
    void add(const ControlSpec& control, bool onForm);

    // The client area as drawn, at `dpi`.
    Size clientSize(int dpi) const;
    // The smallest client area at `dpi` (see kAssumedFrame).
    Size smallestClientSize(int dpi) const;
    // Every control's place, in the order added, for a form whose client
    // area is `client` at `dpi`.
    std::vector<Placed> arrange(Size client, int dpi) const;

private:
    struct Entry {
        ControlSpec controlSpec;
        bool onForm;
    };
    FormSpec form_;
    std::vector<Entry> entries_;
};

}  // namespace Zorv::Ui
