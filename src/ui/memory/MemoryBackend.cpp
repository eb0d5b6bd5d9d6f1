#include "ui/memory/MemoryBackend.h"

#include <stdexcept>

#include "ui/Text.h"

namespace Zorv::Ui::Memory {

void MemoryButton::click() {
    if (enabled_) invokeHandler(app_, handler_);
}

void MemoryEdit::type(const std::string& keys) {
    for (char c : keys) {
        if (spec_.digitsOnly && (c < '0' || c > '9')) continue;
        text_ += c;
    }
}

void MemoryMemo::append(const std::string& text) {
    for (std::string& line : splitLines(text)) lines_.push_back(std::move(line));
}

std::string MemoryStatusBar::panelText(int index) const {
    return panels_.at(static_cast<std::size_t>(index)).text;
}

void MemoryStatusBar::setPanelText(int index, const std::string& text) {
    panels_.at(static_cast<std::size_t>(index)).text = text;
}

template <typename T>
T& MemoryForm::add(std::unique_ptr<T> control, bool onForm) {
    arrangement_.add(control->layout(), onForm);
    T& added = *control;
    controls_.push_back(std::move(control));
    return added;
}

template <typename T>
T& MemoryForm::find(const std::string& name) {
    for (auto& c : controls_) {
        if (c->layout().name != name) continue;
        if (auto* typed = dynamic_cast<T*>(c.get())) return *typed;
        throw std::out_of_range("control " + name + " is of another kind");
    }
    throw std::out_of_range("no control named " + name);
}

namespace {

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

bool MemoryApplication::trySetStyle(const std::string& name) {
    for (const std::string& style : styles_) {
        if (sameStyleName(style, name)) {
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
    shownForms.push_back(&mainForm);
    if (user) user(dynamic_cast<MemoryForm&>(mainForm));
}

void MemoryApplication::showMessage(const std::string& text) {
    messages.push_back(text);
    busyDepthAtMessage.push_back(busyDepth);
}

void MemoryApplication::beginBusy() {
    ++busyDepth;
    ++busyBegins;
}

}  // namespace Zorv::Ui::Memory
