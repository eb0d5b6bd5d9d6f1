#pragma once
// A single-line edit of a Win32 form with the label above it (see
// Win32Label.h); a digits-only one takes the digits 0-9 only, typed or
// pasted.

#include <windows.h>

#include <string>

#include "ui/Widgets.h"
#include "ui/win32/Win32Control.h"
#include "ui/win32/Win32Field.h"
#include "ui/win32/Win32Label.h"

namespace Zorv::Ui::Win32 {

class Win32Edit final : public Win32Widget<Edit, Win32Field> {
public:
    Win32Edit(const FormContext& context, const ControlSpec& controlSpec, const Birth& birth, Win32Label& label);
    std::string text() const override;
    void setText(const std::string& text) override;
    void place(const Bounds& at) override;

protected:
    LRESULT message(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool digitsOnly_;
    Win32Label& label_;
};

}  // namespace Zorv::Ui::Win32
