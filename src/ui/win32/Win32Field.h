#pragma once
// The edit fields of a Win32 form, the system's EDIT control: a
// single-line edit with the label above it (STATIC), and the memo. Under a
// look they draw in its colours and edge (see Win32Paint.h); without one
// they are the system's own.

#include <windows.h>

#include <string>
#include <vector>

#include "ui/Layout.h"
#include "ui/Look.h"
#include "ui/Widgets.h"
#include "ui/win32/Win32Control.h"
#include "ui/win32/Win32Panel.h"

namespace Zorv::Ui::Win32 {

// An edit field's window, single-line or the memo: the look's colours and
// edge.
class Win32Field : public Win32Control {
public:
    Win32Field(const FormContext& context, std::string name, int tabOrder, const Birth& birth,
               const std::wstring& text, DWORD style, bool memo);
    ~Win32Field() override;
    void lookChanged() override;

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

// The text above an edit, placed by it.
class Win32Label final : public Win32Control {
public:
    // `text`: its caption's size, measured at the context's DPI.
    Win32Label(const FormContext& context, const Win32Panel& host, const ControlSpec& edit, const Birth& birth,
               Size text);
    // Above an edit placed at `edit`.
    void placeAbove(const Bounds& edit);
    // `text` in the form's font: its width, and the font's line height.
    static Size measure(const FormContext& context, const std::wstring& text);

protected:
    bool fromParent(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    const Win32Panel& host_;
    Size text_;  // measured at textDpi_
    int textDpi_ = 0;
};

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

// Lines are kept as the memo of a dialog keeps them: each one ends with
// CR LF, so the caret waits on a fresh line after the last. Tab moves on
// and never types a tab.
class Win32Memo final : public Win32Widget<Memo, Win32Field> {
public:
    Win32Memo(const FormContext& context, const ControlSpec& controlSpec, const Birth& birth);
    void append(const std::string& text) override;
    std::vector<std::string> lines() const override;

protected:
    LRESULT message(UINT message, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace Zorv::Ui::Win32
