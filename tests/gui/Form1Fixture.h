#pragma once
// TForm1 on the in-memory backend over a wrapper on the fake library
// table. Every library call records the busy depth it ran under.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "support/WrapperFixture.h"
#include "ui/memory/MemoryBackend.h"

namespace Zorv::Testing {

class Form1Fixture : public WrapperFixture {
protected:
    Form1Fixture() {
        fm.onCall = [this](const std::string&) { busyAtCall.push_back(app.busyDepth); };
        form = std::make_unique<App::TForm1>(app, wrapper.get(), env);
        window = &dynamic_cast<Ui::Memory::MemoryForm&>(form->form());
    }
    // The wrapper outlives this fixture's members and calls closeFM when it goes.
    ~Form1Fixture() override { fm.onCall = nullptr; }

    std::vector<std::string> memo() const { return form->memo->lines(); }
    Ui::Memory::MemoryButton& button(const std::string& name) { return window->button(name); }
    Ui::Memory::MemoryEdit& edit(const std::string& name) { return window->edit(name); }
    std::string status() const { return form->StatusBar->panelText(1); }

    void connectOk() {
        button("btnOpen").click();
        ASSERT_TRUE(wrapper->isConnected());
        fm.calls.clear();
        busyAtCall.clear();
    }

    Ui::Memory::MemoryApplication app;
    std::unique_ptr<App::TForm1> form;
    Ui::Memory::MemoryForm* window = nullptr;
    std::vector<int> busyAtCall;
};

}  // namespace Zorv::Testing
