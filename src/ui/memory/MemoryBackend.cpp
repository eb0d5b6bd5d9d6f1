/*
 * Plays a window from stored state alone: a form keeps its controls, gives each one's layout to
 * the arrangement, and works out focus and placement on request. Keys and typing go to the form,
 * which looks up the focused control by name and passes a button the click or an edit the text. A
 * click runs its handler through invokeHandler, so an escaping exception lands in the
 * application's records. The focus is a name rather than a pointer, and the empty string means
 * none.
 */
#include "ui/memory/MemoryBackend.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "ui/Text.h"

namespace Zorv::Ui::Memory {

void MemoryControl::enable(bool on) {
    enabled_ = on;
    // enabled_ must already be cleared here: nextInTab goes full circle and could otherwise return
    // this same control. When no other control can take the focus, it becomes "". form_ is null
    // until the form has added the control.
    if (!on && form_ && form_->focused() == spec_.name) {
        const std::string next = form_->nextInTab(spec_.name, false);
        form_->focus(next);
    }
}

void MemoryButton::click() {
    if (enabled_) invokeHandler(app_, handler_);
}

void MemoryEdit::type(const std::string& keys) {
    for (char c : keys) {
        // The test is made byte by byte, yet a UTF-8 character beyond ASCII is dropped whole,
        // since none of its bytes lies between '0' and '9'. Typing "12a3" adds "123".
        if (spec_.digitsOnly && (c < '0' || c > '9')) continue;
        text_ += c;
    }
}

void MemoryMemo::append(const std::string& text) {
    // An empty text still adds one line, an empty one, because splitLines returns at least one.
    for (std::string& line : splitLines(text)) lines_.push_back(std::move(line));
}

std::string MemoryStatusBar::panelText(int index) const {
    // A negative index turns into a huge unsigned one, so at() throws std::out_of_range for it as
    // well.
    return panels_.at(static_cast<std::size_t>(index)).text;
}

void MemoryStatusBar::setPanelText(int index, const std::string& text) {
    panels_.at(static_cast<std::size_t>(index)).text = text;
}

template <typename T>
T& MemoryForm::add(std::unique_ptr<T> control, bool onForm) {
    arrangement_.add(control->layout(), onForm);
    control->form_ = this;
    // Taken before the pointer is moved from. The control itself stays put on the heap, so the
    // reference survives growth of controls_.
    T& added = *control;
    controls_.push_back(std::move(control));
    return added;
}

template <typename T>
T& MemoryForm::find(const std::string& name) {
    for (auto& c : controls_) {
        if (c->layout().name != name) continue;
        // The first control with the name decides: if it is of another kind, the search ends with
        // an exception instead of going on.
        if (auto* typed = dynamic_cast<T*>(c.get())) return *typed;
        throw std::out_of_range("control " + name + " is of another kind");
    }
    throw std::out_of_range("no control named " + name);
}

namespace {

// Panel and MemoryControl are unrelated bases of MemoryPanel, so this is a cast across, checked at
// run time.
const MemoryControl* asParent(Panel& parent) { return dynamic_cast<const MemoryControl*>(&parent); }

}  // namespace

Memo& MemoryForm::addMemo(const ControlSpec& layout) {
    return add(std::make_unique<MemoryMemo>(layout, nullptr), true);
}

Panel& MemoryForm::addPanel(const ControlSpec& layout) {
    return add(std::make_unique<MemoryPanel>(layout, nullptr), true);
}

Button& MemoryForm::addButton(Panel& parent, const ControlSpec& layout) {
    return add(std::make_unique<MemoryButton>(app_, layout, asParent(parent)), false);
}

Edit& MemoryForm::addLabeledEdit(Panel& parent, const ControlSpec& layout) {
    return add(std::make_unique<MemoryEdit>(layout, asParent(parent)), false);
}

StatusBar& MemoryForm::addStatusBar(const ControlSpec& layout,
                                    const std::vector<StatusPanelSpec>& panels) {
    return add(std::make_unique<MemoryStatusBar>(layout, panels), true);
}

MemoryButton& MemoryForm::button(const std::string& name) { return find<MemoryButton>(name); }
MemoryEdit& MemoryForm::edit(const std::string& name) { return find<MemoryEdit>(name); }
MemoryMemo& MemoryForm::memo(const std::string& name) { return find<MemoryMemo>(name); }
MemoryStatusBar& MemoryForm::statusBar(const std::string& name) {
    return find<MemoryStatusBar>(name);
}

const MemoryControl& MemoryForm::control(const std::string& name) const {
    for (const auto& c : controls_) {
        if (c->layout().name == name) return *c;
    }
    throw std::out_of_range("no control named " + name);
}

std::vector<std::string> MemoryForm::controlNames() const {
    std::vector<std::string> names;
    for (const auto& c : controls_) names.push_back(c->layout().name);
    return names;
}

void MemoryForm::resize(Size client) {
    const Size smallest = arrangement_.smallestClientSize(kDesignDpi);
    // Each side is limited on its own: with a smallest size of 200 by 100, a request for 300 by 50
    // gives 300 by 100.
    client_ = {std::max(client.width, smallest.width), std::max(client.height, smallest.height)};
}

Bounds MemoryForm::place(const std::string& name) const {
    const std::string label = "Label";
    for (const Placed& p : arrange(client_)) {
        if (p.name == name) return p.bounds;
        if (name == p.name + label) {
            const std::string& caption = control(p.name).layout().caption;
            // An ASCII caption of ten letters measures 60 by 13.
            const Size text{kLabelGlyph.width * static_cast<int>(caption.size()), kLabelGlyph.height};
            return labelBounds(p.bounds, text, kDesignDpi);
        }
    }
    throw std::out_of_range("no control named " + name);
}

// Sorts by the pair (outer, inner). With a memo of order 0 and a panel of order 1 holding buttons
// 0 and 1, the keys are (0, -1), (1, 0) and (1, 1). The inner -1 puts a control on the form ahead
// of a panel's controls when both have the same outer order; equal pairs keep the order in which
// they were added.
std::vector<const MemoryControl*> MemoryForm::tabStops() const {
    struct Stop {
        int outer;
        int inner;
        const MemoryControl* control;
    };
    std::vector<Stop> stops;
    for (const auto& c : controls_) {
        if (dynamic_cast<const MemoryPanel*>(c.get()) || c->layout().tabOrder < 0) continue;
        if (const MemoryControl* parent = c->parent()) {
            stops.push_back({parent->layout().tabOrder, c->layout().tabOrder, c.get()});
        } else {
            stops.push_back({c->layout().tabOrder, -1, c.get()});
        }
    }
    std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) {
        return std::pair(a.outer, a.inner) < std::pair(b.outer, b.inner);
    });
    std::vector<const MemoryControl*> ordered;
    for (const Stop& s : stops) ordered.push_back(s.control);
    return ordered;
}

std::string MemoryForm::nextInTab(const std::string& from, bool backwards) const {
    const std::vector<const MemoryControl*> stops = tabStops();
    const std::size_t n = stops.size();
    auto at = std::find_if(stops.begin(), stops.end(), [&](const MemoryControl* c) { return c->layout().name == from; });
    // From nowhere, forwards to the first, backwards to the last.
    const std::size_t start = at != stops.end() ? static_cast<std::size_t>(at - stops.begin()) : backwards ? 0 : n - 1;
    // With no stops n - 1 has wrapped round, but the loop then never runs. The last step, n, comes
    // back to the start, so a lone enabled control is its own successor.
    for (std::size_t step = 1; step <= n; ++step) {
        // Adding n before subtracting keeps the unsigned value from going below zero: with three
        // stops, backwards from 0 is (0 + 3 - 1) % 3 = 2.
        const MemoryControl* c = stops[backwards ? (start + n - step) % n : (start + step) % n];
        // A control in a disabled panel is passed over even though its own flag still says
        // enabled.
        if (c->enabled() && (!c->parent() || c->parent()->enabled())) return c->layout().name;
    }
    return {};
}

// The name is not checked. Tab treats an unknown one as nowhere, while Enter, Space and typing
// throw std::out_of_range when they look it up.
void MemoryForm::focus(const std::string& name) { focus_ = name; }

void MemoryForm::press(Key key) {
    switch (key) {
        case Key::tab:
        case Key::shiftTab:
            focus_ = nextInTab(focus_, key == Key::shiftTab);
            return;
        case Key::enter:
        case Key::space:
            if (focus_.empty()) return;
            // Looked up through control() because button() throws for another kind, and here other
            // kinds just ignore the key.
            if (auto* b = dynamic_cast<MemoryButton*>(&const_cast<MemoryControl&>(control(focus_)))) b->click();
            return;
    }
}

void MemoryForm::type(const std::string& keys) {
    if (focus_.empty()) return;
    if (auto* e = dynamic_cast<MemoryEdit*>(&const_cast<MemoryControl&>(control(focus_)))) e->type(keys);
}

bool MemoryApplication::trySetStyle(const std::string& name) {
    for (const std::string& style : styles_) {
        if (sameStyleName(style, name)) {
            // Keeps the carried spelling, not the requested one: asking for "dark" when "Dark" is
            // carried records "Dark".
            activeStyle = style;
            return true;
        }
    }
    errorBoxes.push_back(styleNotFoundText(name));
    return false;
}

std::unique_ptr<Form> MemoryApplication::createForm(const FormSpec& layout) {
    return std::make_unique<MemoryForm>(*this, layout);
}

void MemoryApplication::run(Form& mainForm) {
    show(mainForm);
    // The callback takes the place of the message loop, so run() returns as soon as it does.
    if (user) user(dynamic_cast<MemoryForm&>(mainForm));
}

void MemoryApplication::show(Form& form) {
    auto& shown = dynamic_cast<MemoryForm&>(form);
    shownForms.push_back(&form);
    // Worked out at showing time, so a control disabled while the window was being built is
    // skipped.
    shown.focus_ = shown.nextInTab("", false);
}

void MemoryApplication::showMessage(const std::string& text) {
    messages.push_back(text);
    // Pushed together with the text, so equal indexes in both vectors belong to the same box. Both
    // are in place before whileMessageUp runs and may read them.
    busyDepthAtMessage.push_back(busyDepth);
    if (whileMessageUp) whileMessageUp(text);
}

void MemoryApplication::beginBusy() {
    ++busyDepth;
    // Not lowered by endBusy, so it still tells that the cursor was shown after the depth is back
    // at 0.
    ++busyBegins;
}

}  // namespace Zorv::Ui::Memory
