#pragma once
// The controls of a Win32 form, one class a kind (see Win32Control.h).
// Each owns its child window and the state only it needs, and handles its
// own messages.
//
// Buttons, edits and the memo are the system's BUTTON and EDIT controls,
// a label is STATIC, the status bar is msctls_statusbar32, and a panel is
// a window of our own class that hosts its controls. Under a look they
// draw in its colours (see Win32Paint.h); without one they are the
// system's own.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/Layout.h"
#include "ui/Look.h"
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

    // The window procedure of the panel's class.
    static LRESULT CALLBACK classProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    LRESULT message(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void makeBrush();

    HBRUSH background_ = nullptr;
};

class Win32Button final : public Win32Widget<Button> {
public:
    Win32Button(const FormContext& context, const Win32Panel& host, const ControlSpec& controlSpec, const Birth& birth);
    void setOnClick(std::function<void()> handler) override { handler_ = std::move(handler); }
    void lookChanged() override;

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

// Placed by the form's layout, not by the control itself. Without a look
// the control aligns a text that follows one tab in the middle, two tabs
// to the right; under one it is painted here.
class Win32StatusBar final : public Win32Widget<StatusBar> {
public:
    Win32StatusBar(const FormContext& context, const ControlSpec& controlSpec, const Birth& birth,
                   std::vector<StatusPanelSpec> panels);
    int panelCount() const override { return static_cast<int>(panels_.size()); }
    std::string panelText(int index) const override;
    void setPanelText(int index, const std::string& text) override;
    void place(const Bounds& at) override;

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
