#pragma once
// The text above an edit of a Win32 form, the system's STATIC control,
// placed by its edit. Under a look it is drawn on its panel's face.

#include <windows.h>

#include <string>

#include "ui/Layout.h"
#include "ui/Widgets.h"
#include "ui/win32/Win32Control.h"
#include "ui/win32/Win32Panel.h"

namespace Zorv::Ui::Win32 {

class Win32Label final : public Win32Control {
public:
    // `text`: its caption's size, measured at the context's DPI.
    Win32Label(const FormContext& context, const Win32Panel& host, const ControlSpec& edit, const Birth& birth,
               Size text);
    // Above an edit placed at `edit`.
    void placeAbove(const Bounds& edit);
    // `text` in the form's font: its width, and the font's line height.
    static Size measure(const FormContext& context, const std::wstring& text);
    long accessibleRole() const override;

protected:
    bool fromParent(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    const Win32Panel& host_;
    Size text_;  // measured at textDpi_
    int textDpi_ = 0;
};

}  // namespace Zorv::Ui::Win32
