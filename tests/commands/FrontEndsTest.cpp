// One table of what the journal and the system's log hear of a command,
// run against both front ends: the window on the in-memory backend and
// korekta's commands, each over a wrapper on the fake interface table. A
// front end differs only in how it names a command and what it shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "cli/Cli.h"
#include "journal/Journal.h"
#include "journal/SystemEvents.h"
#include "platform/TextCodec.h"
#include "support/JournalLines.h"
#include "support/Process.h"
#include "support/WrapperFixture.h"
#include "ui/memory/MemoryBackend.h"
#include "wrapper/ObserverFanOut.h"

namespace Zorv::Testing {
namespace {

using namespace std::chrono_literals;

enum class Verb { connect, getError, fixError };

struct Event {
    std::uint32_t id;
    // The inserts after the program's name; "COMMAND" stands for the
    // command's name as the front end gives it.
    std::vector<std::string> inserts;
};

struct Case {
    const char* what;
    Verb verb;
    std::function<void(FakeFm&, Config&)> setup;
    // The executor's lines between the command's line and its outcome, on
    // a connection open already (connect: its own opening).
    std::vector<std::string> executor;
    // What the operator was shown of a success (the record read), or the
    // error's text of a failure.
    std::string shown;
    bool failed;
    std::vector<Event> events;
};

const std::string kHost = "127.0.0.1:30000";
const std::string kPpekError =
    "FMInterfaceDLL invalid response code: 253 on request: korektaBloku(1,T) | Translates to code: 48 - parameter k "
    "oprave z\xC3\xA1pisu je nespr\xC3\xA1vny";

const Case kCases[] = {
    {"connected", Verb::connect, [](auto&, auto&) {}, {"openFM(" + kHost + ") -> 0"}, "", false, {}},
    {"a code the executor does not take", Verb::connect, [](auto& fm, auto&) { fm.script("openFM", {7}); },
     {"openFM(" + kHost + ") -> 7"},
     "FMInterfaceDLL invalid response code: 7 on request: openFM(" + kHost + ")", true, {}},
    {"a PPEKK down that may not be started", Verb::connect,
     [](auto& fm, auto& config) {
         config.localhost = false;
         fm.script("openFM", {-1});
     },
     {"openFM(" + kHost + ") -> -1"}, "Can't open ZORV PPEKK bat", true,
     {{1002, {"COMMAND", kHost, "Can't open ZORV PPEKK bat"}}}},
    {"the record read", Verb::getError, [](auto& fm, auto&) { fm.setVariable("B51", {"1;48;\xE8"}); },
     {"getVariableResultObj(1,B51,H) -> 0"}, "1;48;\xC4\x8D", false, {}},
    {"a read refused", Verb::getError, [](auto& fm, auto&) { fm.script("getVariableResultObject", {2}); },
     {"getVariableResultObj(1,B51,H) -> 2"},
     "FMInterfaceDLL invalid response code: 2 on request: getVariableResultObj(1,B51,H)", true, {}},
    {"a PPEKK that stops answering", Verb::getError,
     [](auto& fm, auto& config) {
         config.localhost = false;
         fm.script("getVariableResultObject", {-1});
     },
     {"getVariableResultObj(1,B51,H) -> -1"}, "Can't open ZORV PPEKK bat", true,
     {{1002, {"COMMAND", kHost, "Can't open ZORV PPEKK bat"}}}},
    {"corrected", Verb::fixError, [](auto&, auto&) {}, {"korektaBloku(1,T) -> 0"}, "", false,
     {{1000, {"T", kHost}}}},
    {"a correction the PPEKK refused", Verb::fixError, [](auto& fm, auto&) { fm.script("korektaBloku", {253}); },
     {"korektaBloku(1,T) -> 253", "getVariableResultObj(1,B51,H) -> 0", "PPEKK error code (B51 item 1): 48"},
     kPpekError, true,
     {{1001, {"PPEKSpecificError", kHost, "253", "48",
              "FMInterfaceDLL invalid response code: 253 on request: korektaBloku(1,T)\r\nTranslates to code: 48 - "
              "parameter k oprave z\xC3\xA1pisu je nespr\xC3\xA1vny"}}}},
};

// The journal and the system's log of one front end, on the fixture's
// wrapper.
class FrontEnd : public WrapperFixture {
protected:
    explicit FrontEnd(std::string program) : program(std::move(program)) {
        // Every library call takes 0.4 ms.
        fm.onCall = [this](const std::string&) { env.advance(400us); };
    }
    ~FrontEnd() override { fm.onCall = nullptr; }

    // A PPEKK with a pending error 48 that answers every call, which may be
    // started, and an empty journal.
    void reset() {
        fm.setVariable("B51", {"1;48;0"});
        fm.setVariable("F11", {"0;0;0;0;0;1"});
        fm.setDefault("openFM", 0);
        fm.setDefault("getVariableResultObject", 0);
        fm.setDefault("korektaBloku", 0);
        config.localhost = true;
        std::filesystem::remove(fsPath(tmp.file(Journal::kFileName)));
        heard.clear();
    }

    // Runs `c` as this front end does, from its command's line on.
    virtual void run(const Case& c) = 0;
    // The command's line in the journal, and its name for the system's log.
    virtual std::string line(Verb verb) const = 0;
    virtual std::string name(Verb verb) const = 0;
    // The journal's outcome for `c`.
    virtual std::string outcome(const Case& c) const = 0;
    // The executor's lines korekta adds: it opens for every command.
    virtual std::vector<std::string> opening(Verb) const { return {}; }

    // The journal's texts from the command's line to its outcome, result
    // object handles as H.
    std::vector<std::string> commandTexts(const Case& c) const {
        std::vector<std::string> all = journalTexts(tmp.read(Journal::kFileName));
        for (std::string& text : all) text = std::regex_replace(text, std::regex("0x[0-9a-fA-F]+"), "H");
        const auto first = std::find(all.begin(), all.end(), line(c.verb));
        const auto last = std::find_if(first, all.end(), [&](const std::string& text) {
            return text.rfind(line(c.verb) + " -> ", 0) == 0;
        });
        return {first, last == all.end() ? last : last + 1};
    }

    void checkEveryCase() {
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.what);
            reset();
            c.setup(fm, config);
            run(c);

            std::vector<std::string> expected{line(c.verb)};
            for (const auto& l : opening(c.verb)) expected.push_back(l);
            for (const auto& l : c.executor) expected.push_back(l);
            expected.push_back(line(c.verb) + " -> " + outcome(c));
            EXPECT_EQ(commandTexts(c), expected);

            ASSERT_EQ(heard.size(), c.events.size());
            for (std::size_t i = 0; i < heard.size(); ++i) {
                std::vector<std::string> inserts{program};
                for (const std::string& insert : c.events[i].inserts) {
                    inserts.push_back(insert == "COMMAND" ? name(c.verb) : insert);
                }
                EXPECT_EQ(heard[i].id, c.events[i].id);
                EXPECT_EQ(heard[i].inserts, inserts);
            }
        }
    }

    const std::string program;
    std::vector<SystemEvent> heard;
    SystemEvents events{program, [this](const SystemEvent& e) { heard.push_back(e); }};
};

// ---- The window

class WindowFrontEnd : public FrontEnd {
protected:
    WindowFrontEnd() : FrontEnd("window") {
        form = std::make_unique<App::TForm1>(app, wrapper.get(), env);
        form->journal = &journal;
        form->events = &events;
        window = &dynamic_cast<Ui::Memory::MemoryForm&>(form->form());
    }

    // Connects first, as the operator must, and disconnects after.
    void run(const Case& c) override {
        switch (c.verb) {
            case Verb::connect:
                window->button("btnOpen").click();
                break;
            case Verb::getError:
                window->button("btnOpen").click();
                window->button("btnGetErr").click();
                break;
            case Verb::fixError:
                window->button("btnOpen").click();
                window->edit("edCode").setText("T");
                window->button("btnFixErr").click();
                break;
        }
        window->button("btnDisconnect").click();
    }
    std::string name(Verb verb) const override {
        switch (verb) {
            case Verb::connect:
                return "Connect";
            case Verb::getError:
                return "Get Error";
            case Verb::fixError:
                return "Fix Error";
        }
        return {};
    }
    std::string line(Verb verb) const override {
        switch (verb) {
            case Verb::connect:
                return "Connect " + kHost;
            case Verb::getError:
                return "Get Error";
            case Verb::fixError:
                return "Fix Error T";
        }
        return {};
    }
    std::string outcome(const Case& c) const override {
        if (!c.failed) return c.shown.empty() ? "ok" : "ok: " + c.shown;
        const char* box = c.verb == Verb::connect    ? App::kConnectFailed
                          : c.verb == Verb::getError ? App::kGetErrorFailed
                                                     : App::kFixErrorFailed;
        return "error: " + c.shown + "; box: " + Platform::cp1250ToUtf8(box);
    }
    Journal journal{tmp.path(), "window"};
    ObserverScope observed{*wrapper, &journal};
    Ui::Memory::MemoryApplication app;
    std::unique_ptr<App::TForm1> form;
    Ui::Memory::MemoryForm* window = nullptr;
};

TEST_F(WindowFrontEnd, TellsTheJournalAndTheSystemLogWhatTheTableSays) {
    checkEveryCase();
}

// ---- korekta

class KorektaFrontEnd : public FrontEnd {
protected:
    KorektaFrontEnd() : FrontEnd("korekta") {}

    void run(const Case& c) override {
        std::ostringstream out;
        std::ostringstream err;
        CliIo io{out, err, [this] { return wrapper.get(); }, env, [this] { return &journal; }, nullptr, &events};
        runCli(c.verb == Verb::connect    ? std::vector<std::string>{"connect"}
               : c.verb == Verb::getError ? std::vector<std::string>{"get-error"}
                                          : std::vector<std::string>{"fix-error", "T"},
               io);
        wrapper->close();
    }
    std::string name(Verb verb) const override {
        switch (verb) {
            case Verb::connect:
                return "connect";
            case Verb::getError:
                return "get-error";
            case Verb::fixError:
                return "fix-error";
        }
        return {};
    }
    std::string line(Verb verb) const override { return verb == Verb::fixError ? "fix-error T" : name(verb); }
    std::string outcome(const Case& c) const override {
        if (c.failed) return "error: " + c.shown;
        switch (c.verb) {
            case Verb::connect:
                return "ok: Opened";
            case Verb::getError:
                return "ok: " + c.shown;
            case Verb::fixError:
                return "ok: Corrected";
        }
        return {};
    }
    std::vector<std::string> opening(Verb verb) const override {
        if (verb == Verb::connect) return {};
        return {"openFM(" + kHost + ") -> 0"};
    }

    Journal journal{tmp.path(), "korekta"};
};

TEST_F(KorektaFrontEnd, TellsTheJournalAndTheSystemLogWhatTheTableSays) {
    checkEveryCase();
}

}  // namespace
}  // namespace Zorv::Testing
