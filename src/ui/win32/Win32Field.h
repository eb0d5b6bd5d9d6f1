#pragma once
// The window under every edit field of a Win32 form, the system's EDIT
// control, single-line or the memo. Under a look it draws in the look's
// colours and edge (see Win32Paint.h); without one it is the system's own.

#include <windows.h>

#include <string>

#include "ui/Look.h"
#include "ui/win32/Win32Control.h"

namespace Zorv::Ui::Win32 {

class Win32Field : public Win32Control {
public:
    Win32Field(const FormContext& context, std::string name, int tabOrder, const Birth& birth,
               const std::wstring& text, DWORD style, bool memo);
    ~Win32Field() override;
    void lookChanged() override;
    long accessibleRole() const override;

protected:
    LRESULT message(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool fromParent(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void makeBrush();
    const FieldLook& fieldLook() const;
    void paintEdge();

    bool memo_;
    HBRUSH base_ = nullptr;
};

}  // namespace Zorv::Ui::Win32
