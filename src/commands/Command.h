#pragma once
// One command of a front end as those outside the program hear of it,
// told once for the window and korekta alike: the support journal gets a
// line naming it when it begins and one with its outcome when it ends
// ("<line> -> ok", "<line> -> error: <text>; box: <box>", "<line> ->
// interrupted" when it ends untold), and the system's log gets a
// correction done, or what SystemEvents makes of a failure by its kind
// (ErrorKinds.h). What the operator sees is the front end's.
//
// Threads: one at a time. korekta's --timeout tells a command's end from
// the watchdog's thread; the watchdog's claim keeps that apart from the
// main thread's telling (cli/Watchdog.h), and the command outlives both.

#include <string>

#include "errors/ErrorFacts.h"
#include "journal/Journal.h"

namespace Zorv {

class SystemEvents;

// Where commands are told: the support journal and the system's log.
// Either may be null: not told there. Not owned.
struct CommandOutlets {
    Journal* journal = nullptr;
    SystemEvents* events = nullptr;
};

class Command {
public:
    // Begins `line`, as the journal names the command ("Fix Error
    // 05032021140709", "--trace status --no-recovery"). `name` is how the
    // system's log names it ("Fix Error", "status"); `corrects`: it asks
    // the PPEKK to correct a document.
    Command(CommandOutlets outlets, std::string line, std::string name, bool corrects);

    // It did what it was asked: "-> ok", or "-> ok: <shown>" for what the
    // operator was shown.
    void done(const std::string& shown = {});
    // The PPEKK at `host` corrected the document with `code`: "-> ok" or
    // "-> ok: <shown>", and event 1000.
    void corrected(const std::string& code, const std::string& host, const std::string& shown = {});
    // It failed with `error`: "-> error: <said>", with "; box: <box>" for
    // the box that follows, and the event its kind names for the PPEKK at
    // `host` (empty when not known).
    void failed(const ErrorFacts& error, const std::string& host, const std::string& said, const std::string& box = {});
    // It ended otherwise, as `text` says ("not connected; box: ..."); the
    // system's log hears nothing.
    void ended(const std::string& text);

private:
    JournalCommand journal_;
    SystemEvents* events_;
    std::string name_;
    bool corrects_;
};

}  // namespace Zorv
