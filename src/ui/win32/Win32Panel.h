#pragma once
// A panel of a Win32 form: a window of our own class (kPanelClass) that
// hosts controls and paints its face in the look's colours (see
// Win32Paint.h), or the system's without a look.

#include <windows.h>

#include "ui/Widgets.h"
#include "ui/win32/Win32Control.h"

namespace Zorv::Ui::Win32 {

inline constexpr wchar_t kPanelClass[] = L"ZorvPanel";

class Win32Panel final : public Win32Widget<Panel> {
public:
    Win32Panel(const FormContext& context, const ControlSpec& controlSpec, const Birth& birth);
    ~Win32Panel() override;
    // The brush of its face under a look; null without one.
    HBRUSH background() const { return background_; }
    // What the controls on it are drawn on.
    COLORREF backdrop() const;
    void lookChanged() override;
    long accessibleRole() const override;

    // The window procedure of the panel's class.
    static LRESULT CALLBACK classProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    LRESULT message(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void makeBrush();

    HBRUSH background_ = nullptr;
};

}  // namespace Zorv::Ui::Win32
