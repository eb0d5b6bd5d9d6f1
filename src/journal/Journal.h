#pragma once
// The support journal: korekta-bloku.log in the executable's folder, beside
// zorvcfg.ini, appended to by the window and by korekta, for whoever looks
// into a failed correction later. One UTF-8 line per event:
//   2026-12-16 14:02:07.412 [4312] window: Fix Error 16122026140200
// local time to the millisecond, the process id and the program, then the
// text: the operator's commands and their outcomes, every event of the
// executor (the texts of korekta --trace), start and exit of each program
// and a failed configuration save. Nothing secret is ever given to it.
//
// Writing is Platform::LogFile's: one write per line, at most about 2 MiB
// kept (korekta-bloku.1.log holds the older half). A running program's
// journal that its folder does not take goes to the user's own folder
// (startProcess); one that cannot be written anywhere is skipped without a
// word: the operator's work never fails because of the journal.
//
// Processes: the window and any number of korekta runs write the same file
// at once, each through a Journal of its own; a line is one write, so lines
// of different processes never mix inside a line, and rotation is done by
// one writer at a time (Platform::LogFile). Threads: note(), hold() and
// release() may be called from several threads at once (korekta's --timeout
// writes its last lines from a thread of its own while the main one may be
// writing); everything else is one thread's. As a wrapper's observer it
// hears events on the thread that runs the wrapper's calls.

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/Env.h"
#include "platform/LogFile.h"
#include "wrapper/ExecutionText.h"

namespace Zorv {

class Journal final : public ExecutionText {
public:
    static constexpr const char* kFileName = "korekta-bloku.log";
    static constexpr const char* kOlderFileName = "korekta-bloku.1.log";
    static constexpr std::uint64_t kLimitBytes = 1024 * 1024;
    // The folder inside this user's own (Platform::userStateFolder) where
    // a program's journal goes when its folder may not be written.
    static constexpr const char* kUserFolderWindows = "Zorv\\KorektaBloku";
    static constexpr const char* kUserFolderPosix = "korekta-bloku";
    // A longer text is cut, so that one pasted text cannot push the
    // history out of the file.
    static constexpr std::size_t kMaxTextBytes = 4096;

    // A journal in `folder` whose lines name `source` ("window",
    // "korekta"), stamped by `env`'s clock.
    Journal(const std::string& folder, std::string source, Env& env = Env::system(),
            std::uint64_t limitBytes = kLimitBytes);
    ~Journal() override;
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Writes `text` (UTF-8) as one stamped line. Line breaks in it show as
    // " | "; other control characters, U+2028 and U+2029, and the
    // bidirectional controls that reorder what a viewer shows, as "?".
    // Never throws.
    void note(const std::string& text);

    // The file stays open from hold() to the matching release(), so each
    // line costs one write; nests. Outside, each line opens and closes it,
    // so that nothing holds it while the program waits for its operator.
    void hold();
    void release();

    // Makes this the running program's journal: moves it to the user's own
    // folder (kUserFolderWindows, kUserFolderPosix) when the journal in
    // `folder` cannot be opened (this user may not write there, as after a
    // technician's lock-down; a folder, a device or a link at its name; a
    // second name; full and not renamed), writes the start line (the
    // version, the folder, and where the journal went and why), and writes
    // the exit line when it ends. A journal that fills up later and cannot
    // be renamed moves there too, with a line that says so.
    void startProcess();

private:
    void line(const std::string& text) override { note(text); }
    // Moves the journal to the user's own folder, once; returns that
    // folder, or empty when there is none (or it moved already).
    std::string moveToUserFolder();
    void stamp(std::chrono::system_clock::time_point when);

    // Held while a line is built and written, and around hold's count.
    std::mutex mutex_;
    std::unique_ptr<Platform::LogFile> file_;
    std::uint64_t limit_;
    std::string source_;
    std::string folder_;
    Env& env_;
    std::string pid_;
    int holds_ = 0;
    bool process_ = false;
    bool moved_ = false;
    // The line being built, and the local date and time of the second it
    // was last built for.
    std::string line_;
    std::int64_t stampSecond_ = -1;
    std::string stampText_;
};

// One command in the journal: a line naming it now, and a line with its
// outcome, "<command> -> ok", "<command> -> error: <text>; box: <message>"
// and the like, with the file held open in between. Without a journal it
// does nothing.
class JournalCommand {
public:
    JournalCommand(Journal* journal, std::string command);
    // "<command> -> interrupted" when no outcome was told.
    ~JournalCommand();
    JournalCommand(const JournalCommand&) = delete;
    JournalCommand& operator=(const JournalCommand&) = delete;

    // "<command> -> ok", or "<command> -> ok: <shown>" for what the
    // operator was shown.
    void ok(const std::string& shown = {});
    // "<command> -> error: <error>", with "; box: <box>" for the message
    // box that followed.
    void failed(const std::string& error, const std::string& box = {});
    // "<command> -> <text>".
    void outcome(const std::string& text);

private:
    Journal* journal_;
    std::string command_;
};

}  // namespace Zorv
