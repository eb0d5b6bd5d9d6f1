#pragma once
// A button of a Win32 form: the system's BUTTON control, drawn by us in the
// look's colours on its panel's face, or as the system's classic button in
// its colour pairs when those are asked for (see Win32Paint.h), else the
// system's own.

#include <windows.h>

#include <functional>

#include "ui/Widgets.h"
#include "ui/win32/Win32Control.h"
#include "ui/win32/Win32Panel.h"

namespace Zorv::Ui::Win32 {

class Win32Button final : public Win32Widget<Button> {
public:
    Win32Button(const FormContext& context, const Win32Panel& host, const ControlSpec& controlSpec, const Birth& birth);
    void setOnClick(std::function<void()> handler) override { handler_ = std::move(handler); }
    void lookChanged() override;
    long accessibleRole() const override;

    // Enter pressed on `target`: clicks it, once however long the key is
    // held, when it is one of our buttons and enabled. False when it is
    // no button of ours.
    static bool pressByKey(HWND target, LPARAM keyData);

protected:
    LRESULT message(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool fromParent(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void draw(const DRAWITEMSTRUCT& item) const;

    const Win32Panel& host_;
    std::function<void()> handler_;
    bool hovered_ = false;  // under the mouse
};

}  // namespace Zorv::Ui::Win32
