#include "journal/Journal.h"

#include <ctime>

#include "Version.h"
#include "platform/ExeFolder.h"
#include "platform/Files.h"
#include "platform/Processes.h"

namespace Zorv {

namespace {

// Whether the three bytes at `p` are U+2028 to U+202E (line and paragraph
// separators, the bidirectional embeddings and overrides) or U+2066 to
// U+2069 (the bidirectional isolates): a viewer would break the line there
// or show the text after it in another order than it was written.
bool reordersOrBreaks(const unsigned char* p) {
    return p[0] == 0xE2 && ((p[1] == 0x80 && p[2] >= 0xA8 && p[2] <= 0xAE) || (p[1] == 0x81 && p[2] >= 0xA6 && p[2] <= 0xA9));
}

// `text` made fit for one line of the journal, cut at kMaxTextBytes (never
// inside a character), appended to `out`.
void appendOneLine(std::string& out, const std::string& text) {
    std::size_t end = text.size();
    if (end > Journal::kMaxTextBytes) {
        end = Journal::kMaxTextBytes;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    }
    for (std::size_t i = 0; i < end; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < end && text[i + 1] == '\n') ++i;
            out += " | ";
        } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
            out += '?';
        } else if (c == 0xC2 && i + 1 < end && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080 to U+009F, control characters too.
            out += '?';
            ++i;
        } else if (i + 2 < end && reordersOrBreaks(reinterpret_cast<const unsigned char*>(text.data()) + i)) {
            out += '?';
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (end < text.size()) out += " (cut)";
}

// Why the program's folder does not take the journal, for the line that
// says where it went instead.
std::string whyNotHere(Platform::LogFile::Problem problem) {
    using Problem = Platform::LogFile::Problem;
    const std::string name = Journal::kFileName;
    switch (problem) {
        case Problem::denied:
            return "this user may not write there";
        case Problem::notAFile:
            return name + " there is not a file (a folder or a device)";
        case Problem::link:
            return name + " there is a link";
        case Problem::secondName:
            return name + " there has a second name (a hard link)";
        case Problem::full:
            return name + " there is full and could not be renamed to " + Journal::kOlderFileName;
        case Problem::none:
        case Problem::other:
            break;
    }
    return name + " there could not be opened";
}

}  // namespace

void Journal::startProcess() {
    process_ = true;
    std::string start = "start, version " ZORV_VERSION ", folder " + folder_;
    if (file_->ensureOpen()) {
        note(start);
        return;
    }
    const std::string why = whyNotHere(file_->problem());
    if (const std::string own = moveToUserFolder(); !own.empty()) {
        start += "; " + why + ", so this journal is in " + own;
    }
    note(start);
}

std::string Journal::moveToUserFolder() {
    if (moved_) return {};
    const std::string own = Platform::userStateFolder(kUserFolderWindows, kUserFolderPosix);
    if (own.empty()) return {};
    moved_ = true;
    file_ = std::make_unique<Platform::LogFile>(Platform::pathInFolder(own, kFileName),
                                                Platform::pathInFolder(own, kOlderFileName), limit_);
    return own;
}

Journal::Journal(const std::string& folder, std::string source, Env& env, std::uint64_t limitBytes)
    : file_(std::make_unique<Platform::LogFile>(Platform::pathInFolder(folder, kFileName),
                                                Platform::pathInFolder(folder, kOlderFileName), limitBytes)),
      limit_(limitBytes), source_(std::move(source)), folder_(folder), env_(env),
      pid_(std::to_string(Platform::currentProcessId())) {}

Journal::~Journal() {
    if (process_) note("exit");
}

void Journal::stamp(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const std::int64_t ms = duration_cast<milliseconds>(when.time_since_epoch()).count();
    std::int64_t second = ms / 1000;
    std::int64_t milli = ms % 1000;
    if (milli < 0) {
        milli += 1000;
        --second;
    }
    // The local date and time change only with the second.
    if (second != stampSecond_) {
        const std::time_t t = static_cast<std::time_t>(second);
        // Under the journal's lock; the program's one other caller (the
        // date of fix-error --now) runs before anything can time out.
        const std::tm* local = std::localtime(&t);
        char text[32];
        const std::size_t n = local ? std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local) : 0;
        stampText_.assign(text, n);
        stampSecond_ = second;
    }
    line_ += stampText_;
    line_ += '.';
    line_ += static_cast<char>('0' + milli / 100);
    line_ += static_cast<char>('0' + milli / 10 % 10);
    line_ += static_cast<char>('0' + milli % 10);
}

void Journal::note(const std::string& text) {
    const std::lock_guard lock(mutex_);
    try {
        line_.clear();
        stamp(env_.now());
        line_ += " [";
        line_ += pid_;
        line_ += "] ";
        line_ += source_;
        line_ += ": ";
        const std::size_t prefix = line_.size();
        appendOneLine(line_, text);
        if (!file_->appendLine(line_) && process_ && file_->problem() == Platform::LogFile::Problem::full) {
            // The program's journal is full and cannot be renamed: it goes
            // on in the user's folder, and says so there first.
            const std::string line = line_;
            if (const std::string own = moveToUserFolder(); !own.empty()) {
                line_.resize(prefix);
                appendOneLine(line_, "in " + folder_ + ", " + whyNotHere(Platform::LogFile::Problem::full) +
                                         ", so this journal goes on in " + own);
                (void)file_->appendLine(line_);
                (void)file_->appendLine(line);
            }
        }
    } catch (...) {
        // Out of memory: the line is lost, the operator's work goes on.
    }
    if (holds_ == 0) file_->close();
}

void Journal::hold() {
    const std::lock_guard lock(mutex_);
    ++holds_;
}

void Journal::release() {
    const std::lock_guard lock(mutex_);
    if (holds_ > 0 && --holds_ == 0) file_->close();
}

JournalCommand::JournalCommand(Journal* journal, std::string command)
    : journal_(journal), command_(std::move(command)) {
    if (!journal_) return;
    journal_->hold();
    journal_->note(command_);
}

JournalCommand::~JournalCommand() { outcome("interrupted"); }

void JournalCommand::ok(const std::string& shown) {
    if (journal_) outcome(shown.empty() ? "ok" : "ok: " + shown);
}

void JournalCommand::failed(const std::string& error, const std::string& box) {
    if (journal_) outcome("error: " + error + (box.empty() ? std::string() : "; box: " + box));
}

void JournalCommand::outcome(const std::string& text) {
    if (!journal_) return;
    Journal* journal = journal_;
    journal_ = nullptr;
    try {
        journal->note(command_ + " -> " + text);
    } catch (...) {
        // Out of memory: the line is lost, the operator's work goes on.
    }
    journal->release();
}

}  // namespace Zorv
