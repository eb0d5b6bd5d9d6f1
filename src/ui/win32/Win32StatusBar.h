#pragma once
// The status bar of a Win32 form: the system's msctls_statusbar32, painted
// by us under a look (see Win32Paint.h).

#include <windows.h>

#include <string>
#include <vector>

#include "ui/Layout.h"
#include "ui/Widgets.h"
#include "ui/win32/Win32Control.h"

namespace Zorv::Ui::Win32 {

// Placed by the form's layout, not by the control itself. It keeps each
// part's text after one tab to centre it, two tabs to align it right, as
// the control itself would draw it; painted here, in the look's colours or
// the system's.
class Win32StatusBar final : public Win32Widget<StatusBar> {
public:
    Win32StatusBar(const FormContext& context, const ControlSpec& controlSpec, const Birth& birth,
                   std::vector<StatusPanelSpec> panels);
    int panelCount() const override { return static_cast<int>(panels_.size()); }
    std::string panelText(int index) const override;
    void setPanelText(int index, const std::string& text) override;
    void place(const Bounds& at) override;
    // Its parts read as texts.
    long accessibleRole() const override;
    int accessiblePartCount() const override { return panelCount(); }
    std::wstring accessiblePartName(int part) const override;
    RECT accessiblePartRect(int part) const override;

protected:
    LRESULT message(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    StatusPanelSpec& at(int index) { return panels_.at(static_cast<std::size_t>(index)); }
    const StatusPanelSpec& at(int index) const { return panels_.at(static_cast<std::size_t>(index)); }
    void setParts();
    void show(int index);
    void paint(HDC dc) const;

    std::vector<StatusPanelSpec> panels_;
    int partsDpi_ = 0;  // the DPI the part edges were set for
};

}  // namespace Zorv::Ui::Win32
