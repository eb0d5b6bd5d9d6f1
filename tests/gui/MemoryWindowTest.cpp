// The suites every backend shares (WindowSuite.h) on the in-memory
// backend, with no display: its keyboard model, the shared layout and the
// boxes it records.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WindowSuite.h"
#include "app/Unit1.h"
#include "ui/memory/MemoryBackend.h"

namespace Zorv::Testing {
namespace {

using Ui::Memory::MemoryApplication;
using Ui::Memory::MemoryForm;

// Gives the shared window suites one set of calls for driving the form on the in-memory backend.
// It owns the application and the form, shows the form on construction and passes actions such as
// keys, clicks and text to the MemoryForm behind it. What a suite checks is read back from the
// same objects: captions, places, focus and the messages the application has recorded.
class MemoryDriver {
public:
    // The cast to a reference throws if the form was not made by the memory backend, so a driver
    // never runs without its window.
    MemoryDriver(Wrapper* wrapper, Env& env, App::Language language)
        : form_(app_, wrapper, env, language), window_(dynamic_cast<MemoryForm&>(form_.form())) {
        app_.show(form_.form());
    }

    App::TForm1& form() { return form_; }
    std::string caption() { return window_.caption(); }
    Ui::Size clientSize() { return window_.clientSize(); }
    void resize(Ui::Size client) { window_.resize(client); }

    void focus(const std::string& name) { window_.focus(name); }
    std::string focused() { return window_.focused(); }
    void press(Key key) {
        switch (key) {
            case Key::tab: return window_.press(Ui::Memory::Key::tab);
            case Key::shiftTab: return window_.press(Ui::Memory::Key::shiftTab);
            // Both enter keys become the same key here, so the suites see no difference between
            // them.
            case Key::enter:
            case Key::keypadEnter: return window_.press(Ui::Memory::Key::enter);
            case Key::space: return window_.press(Ui::Memory::Key::space);
        }
    }
    void type(const std::string& text) { window_.type(text); }
    void setText(const std::string& name, const std::string& text) { window_.edit(name).setText(text); }
    void click(const std::string& name) { window_.button(name).click(); }
    // The depth is a count, so nested busy sections stay busy until the outermost one ends.
    bool busy() { return app_.busyDepth > 0; }

    std::string text(const std::string& name) {
        // A label is read from the layout of the control it belongs to: "fooLabel" yields the
        // caption of "foo". This comes before the other tests so that the suffix decides whatever
        // the name starts with.
        if (name.size() > 5 && name.compare(name.size() - 5, 5, "Label") == 0) {
            return window_.control(name.substr(0, name.size() - 5)).layout().caption;
        }
        if (name == "memo") {
            std::string shown;
            // Puts a line break between lines and none after the last, so "a" and "b" read as
            // "a\nb".
            for (const std::string& line : window_.memo(name).lines()) shown += (shown.empty() ? "" : "\n") + line;
            return shown;
        }
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. Names that match nothing above are taken as edits.
        if (name.rfind("btn", 0) == 0) return window_.button(name).caption();
        return window_.edit(name).text();
    }
    std::string hint(const std::string& name) { return window_.control(name).layout().hint; }
    std::string statusText(int part) { return window_.statusBar("StatusBar").panelText(part); }
    std::vector<int> statusPartEdges() {
        // The edges are calculated from the panels at the design DPI, with the same function
        // LayoutTest checks.
        return Ui::statusPartEdges(window_.statusBar("StatusBar").panels(), Ui::kDesignDpi);
    }
    Ui::Bounds place(const std::string& name) { return window_.place(name); }

    // Every box the memory backend shows has an OK button.
    std::vector<Box> answeringBoxes(const std::function<void()>& action, const std::function<void()>& whileUp = {}) {
        // The message list keeps growing, so its length before the action marks where this call's
        // boxes begin.
        const std::size_t before = app_.messages.size();
        app_.whileMessageUp = [&](const std::string&) {
            // An empty std::function throws when called, and the default argument is empty.
            if (whileUp) whileUp();
        };
        action();
        // The hook refers to this call's parameters, so it must be gone before they are.
        app_.whileMessageUp = nullptr;
        std::vector<Box> seen;
        for (std::size_t i = before; i < app_.messages.size(); ++i) seen.push_back({app_.messages[i], {"OK"}});
        return seen;
    }

private:
    // Declared before the form, which is built with it, and so destroyed after it; window_ refers
    // into form_ and must come last.
    MemoryApplication app_;
    App::TForm1 form_;
    MemoryForm& window_;
};

using MemoryDrivers = ::testing::Types<InLanguage<MemoryDriver, App::Language::en>,
                                       InLanguage<MemoryDriver, App::Language::sk>>;
INSTANTIATE_TYPED_TEST_SUITE_P(MemoryWindow, WindowBehaviour, MemoryDrivers, ByLanguage);
INSTANTIATE_TYPED_TEST_SUITE_P(MemoryWindow, WindowSession, MemoryDrivers, ByLanguage);
// It draws nothing and has no screen reader to tell.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(WindowForEveryone);

}  // namespace
}  // namespace Zorv::Testing
