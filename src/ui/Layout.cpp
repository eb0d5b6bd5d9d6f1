/*
 * Turns control positions drawn at the design DPI into pixel rectangles for a given client area.
 * Layout collects the controls in order, and arrange gives the docked ones their strips, bottom
 * before left, before it fills in the rest. All scaling of drawn measures goes through the integer
 * form of scaled, so they round alike. The results depend only on the specs and the arguments, so
 * arrange can be called again after each resize.
 */
#include "ui/Layout.h"

#include <algorithm>
#include <cstdint>

namespace Zorv::Ui {

int scaled(int value, int dpi) {
    // Multiplied in 64 bits so that the product cannot overflow. Division drops the fraction,
    // hence the half with the product's own sign: 3 at 144 DPI is (432 + 48) / 96 = 5, and -3
    // gives -5.
    const std::int64_t product = static_cast<std::int64_t>(value) * dpi;
    const std::int64_t half = kDesignDpi / 2;
    return static_cast<int>(product >= 0 ? (product + half) / kDesignDpi : (product - half) / kDesignDpi);
}

Bounds scaled(const Bounds& b, int dpi) {
    return {scaled(b.left, dpi), scaled(b.top, dpi), scaled(b.width, dpi), scaled(b.height, dpi)};
}

Bounds labelBounds(const Bounds& edit, Size text, int dpi) {
    return {edit.left, edit.top - text.height - scaled(kLabelSpacing, dpi), text.width, text.height};
}

std::vector<int> statusPartEdges(const std::vector<StatusPanelSpec>& panels, int dpi) {
    std::vector<int> edges;
    int edge = 0;
    for (const StatusPanelSpec& p : panels) {
        edge += p.width;
        // The running sum is scaled, not each width, so rounding does not pile up: three panels of
        // 33 at 144 DPI end at 50, 99 and 149, not 150.
        edges.push_back(scaled(edge, dpi));
    }
    return edges;
}

void Layout::add(const ControlSpec& control, bool onForm) { entries_.push_back({control, onForm}); }

Size Layout::clientSize(int dpi) const { return {scaled(form_.clientWidth, dpi), scaled(form_.clientHeight, dpi)}; }

Size Layout::smallestClientSize(int dpi) const {
    return {scaled(std::max(0, form_.minOuterWidth - kAssumedFrame.width), dpi),
            scaled(std::max(0, form_.minOuterHeight - kAssumedFrame.height), dpi)};
}

std::vector<Placed> Layout::arrange(Size client, int dpi) const {
    auto docks = [](const Entry& e, Dock dock) { return e.onForm && e.controlSpec.dock == dock; };
    // What the docked controls leave, shrinking as they take their parts.
    int bottom = client.height;
    int left = 0;
    // Indexed like entries_, so the docking passes can run by side while the result keeps the
    // order of adding.
    std::vector<Bounds> at(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!docks(entries_[i], Dock::bottom)) continue;
        const int h = scaled(entries_[i].controlSpec.bounds.height, dpi);
        bottom -= h;
        at[i] = {0, bottom, client.width, h};
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!docks(entries_[i], Dock::left)) continue;
        const int w = scaled(entries_[i].controlSpec.bounds.width, dpi);
        at[i] = {left, 0, w, bottom};
        left += w;
    }
    std::vector<Placed> placed;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        Bounds b = at[i];
        if (docks(e, Dock::client)) {
            b = {left, 0, client.width - left, bottom};
        } else if (!e.onForm || e.controlSpec.dock == Dock::none) {
            b = scaled(e.controlSpec.bounds, dpi);
        }
        // Docked parts larger than the client area leave a negative remainder, which becomes an
        // empty rectangle here.
        b.width = std::max(0, b.width);
        b.height = std::max(0, b.height);
        placed.push_back({e.controlSpec.name, b});
    }
    return placed;
}

}  // namespace Zorv::Ui
