#pragma once
// The tool tips of a Win32 form: one tooltip control, made with the first
// hint, that shows each control's hint while the mouse rests on it. Under
// a look it takes the look's tool-tip colours; without one, the system's.

#include <windows.h>

#include <string>

#include "ui/Look.h"

namespace Zorv::Ui::Win32 {

class Win32ToolTips {
public:
    // `owner`: the form's window, which the tooltip control belongs to.
    explicit Win32ToolTips(HWND owner) : owner_(owner) {}
    Win32ToolTips(const Win32ToolTips&) = delete;
    Win32ToolTips& operator=(const Win32ToolTips&) = delete;

    // `hint` for `control`, a child of `parent`; nothing for an empty one.
    // Hints are a help, not a must: when the tooltip control cannot be
    // made, the form goes on without them.
    void add(HWND control, HWND parent, const std::string& hint);
    // Takes `look`'s colours; null: the system's, with its visual style
    // unless `systemColours` (the system's colour pairs alone).
    void setLook(const Look* look, bool systemColours);
    // Null until the first hint.
    HWND window() const { return window_; }
    // The tooltip control is gone with its owner.
    void ownerGone() { window_ = nullptr; }

private:
    void colour();

    HWND owner_;
    HWND window_ = nullptr;
    const Look* look_ = nullptr;
    bool systemColours_ = false;
};

}  // namespace Zorv::Ui::Win32
