#pragma once
// TForm1, the main window: Connect and Disconnect, the commands Get Error,
// Fix Error and Date, a log memo and a status bar. Written once against the
// widget layer, so it runs on any backend. Every command runs on the window
// thread and blocks it, with the busy cursor, while the wrapper works.

#include <chrono>
#include <exception>
#include <memory>
#include <string>

#include "app/i18n/WindowTexts.h"
#include "platform/Env.h"
#include "ui/Widgets.h"
#include "util/LocalDate.h"

namespace Zorv {
class Command;
class Journal;
class PpekkCommands;
class SystemEvents;
class Wrapper;
struct CommandOutlets;
}

namespace Zorv::App {

// The system's own texts, held as Windows-1250 bytes and shown converted;
// the same in every language. The window's other texts: WindowTexts.h.
inline constexpr const char* kConnectFailed = "Nepodarilo sa pripoji\x9D na PPEKK";
inline constexpr const char* kGetErrorFailed = "Nepodarilo sa vy\xE8\xEDta\x9D Error Code";
inline constexpr const char* kFixErrorFailed = "Nepodarilo sa opravi\x9D doklad";
inline constexpr const char* kNotConnected = "PPEKK nie je pripojene";
inline constexpr const char* kCodeHint =
    "V pr\xEDpade potreby zadania d\xE1tumu zadajte v tvare DDMMYYYYhhmmss";


class TForm1 {
public:
    // Builds the window from its layout on `app`, then runs updateStatus.
    // `theWrapper` becomes `wrapper`: not owned, it must outlive the
    // window. `env`'s clock gives the time for Date. Its own texts are in
    // `language`.
    TForm1(Ui::Application& app, Wrapper* theWrapper, Env& env = Env::system(), Language language = Language::en);
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    void updateStatus();
    // Opens the connection at edIpAddress ":" edPort.
    void connect();
    void btnOpenClick();
    void btnDisconnectClick();
    void btnGetErrClick();
    void btnFixErrClick();
    void btnFillDateClick();

    Ui::Form& form() { return *form_; }

    // Controls, owned by the form.
    Ui::Memo* memo;
    Ui::Panel* Panel1;
    Ui::Button* btnFixErr;
    Ui::Button* btnGetErr;
    Ui::Button* btnOpen;
    Ui::Edit* edCode;
    Ui::Edit* edIpAddress;
    Ui::Edit* edPort;
    Ui::Button* btnDisconnect;
    Ui::Button* btnFillDate;
    Ui::StatusBar* StatusBar;

    Wrapper* wrapper;
    // Where the commands and their outcomes are told; none when null. Not
    // owned.
    Journal* journal = nullptr;
    // Where corrections and a PPEKK out of reach are told for monitoring
    // (the system's log); none when null. Not owned.
    SystemEvents* events = nullptr;

private:
    // What the window asks of the PPEKK, through `wrapper`.
    PpekkCommands ppekk();
    CommandOutlets outlets() const;
    // The error's text as memo lines, then `message` in a modal box; the
    // journal hears both before the box comes up, and the system's log
    // what it takes of `command`'s failure.
    void reportCommandError(const std::exception& error, const char* message, Command& command);
    // The "not connected" box for a command that needs the connection.
    void reportNotConnected(Command& command);
    // The window's own text `id` in its language.
    std::string tr(Tr id) const { return text(id, language_); }

    Ui::Application& app_;
    Env& env_;
    Language language_;
    std::unique_ptr<Ui::Form> form_;
};

// The window's layout: caption, sizes, font and icon.
Ui::FormSpec form1Spec();

}  // namespace Zorv::App
