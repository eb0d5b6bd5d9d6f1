/*
 * Builds the main window and carries out its buttons' commands on the PPEKK. The constructor
 * creates the controls, ties each button to its handler and shows the first connection state. A
 * handler opens a Command on the journal and events, does its work through ppekk() and tells the
 * Command how it ended. Errors caught on the way go to reportCommandError(), which writes to the
 * memo and shows a box. Connecting and disconnecting finish with updateStatus(), which brings
 * buttons, memo and status bar in line with the connection.
 */
#include "app/Unit1.h"

#include "Version.h"

#include <ctime>
#include <stdexcept>

#include "commands/Command.h"
#include "commands/PpekkCommands.h"
#include "errors/ErrorFacts.h"
#include "platform/TextCodec.h"

namespace Zorv::App {

namespace {

// Right-aligned in its panel, so the blanks keep it off the edge.
constexpr const char* kCopyright = "\xA9 2021 Zorv    ";

Ui::ControlSpec layout(const char* name, Ui::Bounds bounds, int tabOrder) {
    Ui::ControlSpec s;
    s.name = name;
    s.bounds = bounds;
    s.tabOrder = tabOrder;
    return s;
}

Ui::ControlSpec button(const char* name, Ui::Bounds bounds, int tabOrder, const std::string& caption) {
    Ui::ControlSpec s = layout(name, bounds, tabOrder);
    s.caption = caption;
    return s;
}

// The label travels as the caption; text is what the edit holds at first.
Ui::ControlSpec labeledEdit(const char* name, Ui::Bounds bounds, int tabOrder, const std::string& label,
                            const char* text) {
    Ui::ControlSpec s = layout(name, bounds, tabOrder);
    s.caption = label;
    s.text = text;
    return s;
}

}  // namespace

// The client area is the sum of the bounds given in the constructor: 185 + 249 = 434 across and
// 302 + 19 = 321 down. Change them together.
Ui::FormSpec form1Spec() {
    Ui::FormSpec f;
    f.name = "Form1";
    f.caption = " Korekta Bloku ZORV ";
    f.clientWidth = 434;
    f.clientHeight = 321;
    f.minOuterWidth = 450;
    f.minOuterHeight = 360;
    f.centred = true;
    f.fontFamily = "Tahoma";
    f.fontPixelHeight = 11;
    f.icon = "korekta-bloku";
    return f;
}

// theWrapper must not be null, as updateStatus() at the end already uses it. The journal and
// events are set by the caller only after construction, so nothing here can report to them.
TForm1::TForm1(Ui::Application& app, Wrapper* theWrapper, Env& env, Language language)
    : wrapper(theWrapper), app_(app), env_(env), language_(language), form_(app.createForm(form1Spec())) {
    Ui::ControlSpec memoSpec = layout("memo", {185, 0, 249, 302}, 0);
    memoSpec.dock = Ui::Dock::client;
    memoSpec.verticalScrollBar = true;
    memoSpec.accessibleName = tr(Tr::logName);
    memo = &form_->addMemo(memoSpec);

    Ui::ControlSpec panelSpec = layout("Panel1", {0, 0, 185, 302}, 1);
    panelSpec.dock = Ui::Dock::left;
    panelSpec.accessibleName = tr(Tr::panelName);
    Panel1 = &form_->addPanel(panelSpec);

    // Tab positions start again at 0 inside the panel and do not follow the layout: this button is
    // the lowest but comes first.
    btnFixErr = &form_->addButton(*Panel1, button("btnFixErr", {24, 251, 121, 40}, 0, tr(Tr::fixError)));
    btnGetErr = &form_->addButton(*Panel1, button("btnGetErr", {24, 220, 121, 25}, 1, tr(Tr::getError)));
    btnOpen = &form_->addButton(*Panel1, button("btnOpen", {24, 116, 121, 25}, 2, tr(Tr::connect)));

    Ui::ControlSpec codeSpec = labeledEdit("edCode", {24, 191, 121, 21}, 3, tr(Tr::errorCode), "");
    // The hint is kept in Windows-1250, while the widgets take UTF-8.
    codeSpec.hint = Platform::cp1250ToUtf8(kCodeHint);
    edCode = &form_->addLabeledEdit(*Panel1, codeSpec);
    edIpAddress = &form_->addLabeledEdit(
        *Panel1, labeledEdit("edIpAddress", {24, 40, 121, 21}, 4, tr(Tr::ipAddress), "127.0.0.1"));
    Ui::ControlSpec portSpec = labeledEdit("edPort", {96, 80, 49, 21}, 5, tr(Tr::port), "30000");
    portSpec.digitsOnly = true;
    edPort = &form_->addLabeledEdit(*Panel1, portSpec);

    btnDisconnect =
        &form_->addButton(*Panel1, button("btnDisconnect", {24, 147, 121, 25}, 6, tr(Tr::disconnect)));
    btnFillDate = &form_->addButton(*Panel1, button("btnFillDate", {144, 189, 35, 25}, 7, tr(Tr::date)));

    Ui::ControlSpec barSpec = layout("StatusBar", {0, 302, 434, 19}, -1);
    barSpec.dock = Ui::Dock::bottom;
    barSpec.accessibleName = tr(Tr::statusBarName);
    // The order matters: updateStatus() rewrites the panel at index 1, the middle one, and does so
    // before the constructor ends.
    StatusBar = &form_->addStatusBar(barSpec, {
        {70, Ui::TextAlign::center, text(Tr::version, language_, ZORV_VERSION)},
        {250, Ui::TextAlign::center, tr(Tr::disconnected)},
        {100, Ui::TextAlign::right, Platform::cp1250ToUtf8(kCopyright)},
    });

    // The handlers hold this, so the form object must stay where it was built.
    btnFixErr->setOnClick([this] { btnFixErrClick(); });
    btnGetErr->setOnClick([this] { btnGetErrClick(); });
    btnOpen->setOnClick([this] { btnOpenClick(); });
    btnDisconnect->setOnClick([this] { btnDisconnectClick(); });
    btnFillDate->setOnClick([this] { btnFillDateClick(); });

    // Has to come last: it uses the memo, both connection buttons and the status bar.
    updateStatus();
}

// Made anew for each call, so nothing kept in the returned object lasts until the next; what
// persists has to lie behind the wrapper.
PpekkCommands TForm1::ppekk() { return PpekkCommands(*wrapper); }

// Asks for the connection once and then reads the answer back from the Disconnect button, so both
// buttons, the memo line and the panel agree. Each call adds a memo line, also at start-up and
// after a failed connect.
void TForm1::updateStatus() {
    btnDisconnect->setEnabled(ppekk().isConnected());
    btnOpen->setEnabled(!btnDisconnect->isEnabled());
    memo->append(tr(btnDisconnect->isEnabled() ? Tr::opened : Tr::closed));
    StatusBar->setPanelText(1, tr(btnDisconnect->isEnabled() ? Tr::statusConnected : Tr::statusDisconnected));
}

void TForm1::connect() {
    // Passed as typed: no trimming, no check of its form. A character the
    // PPEKK's code page lacks is refused (TextError), never sent as "?".
    ppekk().connect(edIpAddress->text() + ":" + edPort->text());
}

void TForm1::btnOpenClick() {
    Command command(outlets(), "Connect " + edIpAddress->text() + ":" + edPort->text(), "Connect", false);
    try {
        memo->append(tr(Tr::opening));
        // Lives inside the try block, so it is gone before the catch shows its box.
        Ui::BusyCursor busy(app_);
        connect();
        command.done();
    } catch (const std::exception& e) {
        reportCommandError(e, kConnectFailed, command);
    }
    // Runs after success and failure alike, since the state is asked for and not assumed from the
    // outcome.
    updateStatus();
}

void TForm1::btnDisconnectClick() {
    Command command(outlets(), "Disconnect", "Disconnect", false);
    memo->append(tr(Tr::closing));
    {
        Ui::BusyCursor busy(app_);
        ppekk().disconnect();
    }
    command.done();
    updateStatus();
}

void TForm1::btnGetErrClick() {
    Command command(outlets(), "Get Error", "Get Error", false);
    if (!ppekk().isConnected()) {
        reportNotConnected(command);
        return;
    }
    try {
        std::string text;
        {
            Ui::BusyCursor busy(app_);
            // Read into a local first: if this throws, the edit keeps its old content.
            text = ppekk().readErrorRecord();
        }
        edCode->setText(text);
        command.done(edCode->text());
    } catch (const std::exception& e) {
        reportCommandError(e, kGetErrorFailed, command);
    }
}

void TForm1::btnFixErrClick() {
    Command command(outlets(), "Fix Error " + edCode->text(), "Fix Error", true);
    if (!ppekk().isConnected()) {
        reportNotConnected(command);
        return;
    }
    try {
        // One copy serves both the correction and its record, so the two cannot differ.
        const std::string code = edCode->text();
        {
            Ui::BusyCursor busy(app_);
            ppekk().correct(code);
        }
        // host() may hold nothing; the record then gets an empty host.
        command.corrected(code, ppekk().host().value_or(""));
    } catch (const std::exception& e) {
        reportCommandError(e, kFixErrorFailed, command);
    }
}

// Needs no connection: it only fills the code edit with the date, taken from env_ so that the
// clock can be replaced.
void TForm1::btnFillDateClick() {
    Command command(outlets(), "Date", "Date", false);
    edCode->setText(localDateText(env_.now()));
    command.done(edCode->text());
}

// Put together at each click, because the journal and events are set after the constructor has
// run.
CommandOutlets TForm1::outlets() const { return {journal, events}; }

// The memo gets the error's own text in every case. The box opens with the handler's fixed
// message, which comes in Windows-1250, and adds that text only where the error's row asks for it.
void TForm1::reportCommandError(const std::exception& error, const char* message, Command& command) {
    const ErrorFacts facts = describeError(error);
    memo->append(facts.text);
    // A refused file or value is the technician's to fix: the box says which
    // and how.
    std::string box = Platform::cp1250ToUtf8(message);
    if (facts.row().techniciansBox) box += "\r\n\r\n" + facts.text;
    // Told before the box is shown, with the box's full wording.
    command.failed(facts, ppekk().host().value_or(""), facts.text, box);
    app_.showMessage(box);
}

void TForm1::reportNotConnected(Command& command) {
    // No exception was caught, so there are no facts to pass to failed(); the memo gets no line
    // either.
    command.ended("not connected; box: " + Platform::cp1250ToUtf8(kNotConnected));
    app_.showMessage(Platform::cp1250ToUtf8(kNotConnected));
}

}  // namespace Zorv::App
