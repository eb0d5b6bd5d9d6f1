#pragma once
// Where the widget layer's shared layout puts the main window's controls,
// for the backend tests to hold what their toolkit shows against: TForm1
// built on the in-memory backend and arranged for a client area at a DPI.
// The drawn places themselves are pinned once, in Form1LayoutTest.

#include <map>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "ui/Layout.h"
#include "ui/memory/MemoryBackend.h"

namespace Zorv::Testing {

class Form1Arrangement {
public:
    // `wrapper` only for TForm1 to start with: nothing is called on it but
    // isConnected().
    explicit Form1Arrangement(Wrapper* wrapper)
        : form_(app_, wrapper), window_(dynamic_cast<Ui::Memory::MemoryForm&>(form_.form())) {}

    // The client area as drawn, at `dpi`.
    Ui::Size drawnClient(int dpi = Ui::kDesignDpi) const {
        return {Ui::scaled(window_.layout().clientWidth, dpi), Ui::scaled(window_.layout().clientHeight, dpi)};
    }
    // Every control's place by name, in a client area of `client` at `dpi`.
    std::map<std::string, Ui::Bounds> places(Ui::Size client, int dpi = Ui::kDesignDpi) const {
        std::map<std::string, Ui::Bounds> at;
        for (const Ui::Placed& p : window_.arrange(client, dpi)) at[p.name] = p.bounds;
        return at;
    }
    // In the client area as drawn.
    std::map<std::string, Ui::Bounds> places(int dpi = Ui::kDesignDpi) const { return places(drawnClient(dpi), dpi); }
    // The right edge of each part of the status bar.
    std::vector<int> statusPartEdges(int dpi = Ui::kDesignDpi) {
        return Ui::statusPartEdges(window_.statusBar("StatusBar").panels(), dpi);
    }

private:
    Ui::Memory::MemoryApplication app_;
    App::TForm1 form_;
    Ui::Memory::MemoryForm& window_;
};

}  // namespace Zorv::Testing
