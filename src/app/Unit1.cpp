#include "app/Unit1.h"

#include "Version.h"

#include <ctime>
#include <stdexcept>

#include "config/Config.h"
#include "errors/Errors.h"
#include "fm/PpekkVariables.h"
#include "journal/ErrorFacts.h"
#include "journal/Journal.h"
#include "journal/SystemEvents.h"
#include "platform/TextCodec.h"
#include "wrapper/GetVarWrapper.h"
#include "wrapper/Wrapper.h"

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

Ui::ControlSpec labeledEdit(const char* name, Ui::Bounds bounds, int tabOrder, const std::string& label,
                            const char* text) {
    Ui::ControlSpec s = layout(name, bounds, tabOrder);
    s.caption = label;
    s.text = text;
    return s;
}

}  // namespace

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

    btnFixErr = &form_->addButton(*Panel1, button("btnFixErr", {24, 251, 121, 40}, 0, tr(Tr::fixError)));
    btnGetErr = &form_->addButton(*Panel1, button("btnGetErr", {24, 220, 121, 25}, 1, tr(Tr::getError)));
    btnOpen = &form_->addButton(*Panel1, button("btnOpen", {24, 116, 121, 25}, 2, tr(Tr::connect)));

    Ui::ControlSpec codeSpec = labeledEdit("edCode", {24, 191, 121, 21}, 3, tr(Tr::errorCode), "");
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
    StatusBar = &form_->addStatusBar(barSpec, {
        {70, Ui::TextAlign::center, text(Tr::version, language_, ZORV_VERSION)},
        {250, Ui::TextAlign::center, tr(Tr::disconnected)},
        {100, Ui::TextAlign::right, Platform::cp1250ToUtf8(kCopyright)},
    });

    btnFixErr->setOnClick([this] { btnFixErrClick(); });
    btnGetErr->setOnClick([this] { btnGetErrClick(); });
    btnOpen->setOnClick([this] { btnOpenClick(); });
    btnDisconnect->setOnClick([this] { btnDisconnectClick(); });
    btnFillDate->setOnClick([this] { btnFillDateClick(); });

    updateStatus();
}

void TForm1::updateStatus() {
    btnDisconnect->setEnabled(wrapper->isConnected());
    btnOpen->setEnabled(!btnDisconnect->isEnabled());
    memo->append(tr(btnDisconnect->isEnabled() ? Tr::opened : Tr::closed));
    StatusBar->setPanelText(1, tr(btnDisconnect->isEnabled() ? Tr::statusConnected : Tr::statusDisconnected));
}

void TForm1::connect() {
    // Passed as typed: no trimming, no check of its form. A character the
    // PPEKK's code page lacks is refused (TextError), never sent as "?".
    std::string host = ppekkText(edIpAddress->text() + ":" + edPort->text());
    wrapper->open(host);
}

void TForm1::btnOpenClick() {
    JournalCommand command(journal, "Connect " + edIpAddress->text() + ":" + edPort->text());
    try {
        memo->append(tr(Tr::opening));
        Ui::BusyCursor busy(app_);
        connect();
        command.ok();
    } catch (const std::exception& e) {
        reportCommandError(e, kConnectFailed, command, "Connect");
    }
    updateStatus();
}

void TForm1::btnDisconnectClick() {
    JournalCommand command(journal, "Disconnect");
    memo->append(tr(Tr::closing));
    {
        Ui::BusyCursor busy(app_);
        wrapper->close();
    }
    command.ok();
    updateStatus();
}

void TForm1::btnGetErrClick() {
    JournalCommand command(journal, "Get Error");
    if (!wrapper->isConnected()) {
        reportNotConnected(command);
        return;
    }
    try {
        std::string text;
        {
            Ui::BusyCursor busy(app_);
            text = wrapper->getVarWrapper().getString(Fm::kErrorRecord);
        }
        edCode->setText(Platform::cp1250ToUtf8(text));
        command.ok(edCode->text());
    } catch (const std::exception& e) {
        reportCommandError(e, kGetErrorFailed, command, "Get Error");
    }
}

void TForm1::btnFixErrClick() {
    JournalCommand command(journal, "Fix Error " + edCode->text());
    if (!wrapper->isConnected()) {
        reportNotConnected(command);
        return;
    }
    try {
        // Lives until korektaBloku returns; the wrapper copies what it keeps.
        const std::string code = ppekkText(edCode->text());
        Ui::BusyCursor busy(app_);
        wrapper->korektaBloku(code.c_str());
        command.ok();
        if (events) events->correctionDone(edCode->text(), Platform::cp1250ToUtf8(wrapper->config->host));
    } catch (const std::exception& e) {
        reportCommandError(e, kFixErrorFailed, command, "Fix Error", true);
    }
}

void TForm1::btnFillDateClick() {
    JournalCommand command(journal, "Date");
    edCode->setText(localDateText(env_.now()));
    command.ok(edCode->text());
}

void TForm1::reportCommandError(const std::exception& error, const char* message, JournalCommand& command,
                                const char* name, bool correction) {
    const std::string text = errorTextUtf8(error);
    memo->append(text);
    // A refused file or value is the technician's to fix: the box says which
    // and how.
    const bool technicians = dynamic_cast<const UntrustedFileError*>(&error) != nullptr ||
                             dynamic_cast<const ConfigValueError*>(&error) != nullptr;
    const std::string box =
        technicians ? Platform::cp1250ToUtf8(message) + "\r\n\r\n" + text : Platform::cp1250ToUtf8(message);
    command.failed(text, box);
    if (events) {
        events->commandFailed(name, correction, Platform::cp1250ToUtf8(wrapper->config->host), describeError(error));
    }
    app_.showMessage(box);
}

void TForm1::reportNotConnected(JournalCommand& command) {
    command.outcome("not connected; box: " + Platform::cp1250ToUtf8(kNotConnected));
    app_.showMessage(Platform::cp1250ToUtf8(kNotConnected));
}

}  // namespace Zorv::App
