#pragma once
// The memo of a Win32 form: a multi-line edit. Lines are kept as the memo
// of a dialog keeps them: each one ends with CR LF, so the caret waits on
// a fresh line after the last. Tab moves on and never types a tab.

#include <windows.h>

#include <string>
#include <vector>

#include "ui/Widgets.h"
#include "ui/win32/Win32Control.h"
#include "ui/win32/Win32Field.h"

namespace Zorv::Ui::Win32 {

class Win32Memo final : public Win32Widget<Memo, Win32Field> {
public:
    Win32Memo(const FormContext& context, const ControlSpec& controlSpec, const Birth& birth);
    void append(const std::string& text) override;
    std::vector<std::string> lines() const override;

protected:
    LRESULT message(UINT message, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace Zorv::Ui::Win32
