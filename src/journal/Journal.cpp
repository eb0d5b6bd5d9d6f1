#include "journal/Journal.h"

#include <ctime>

#include "Version.h"
#include "platform/ExeFolder.h"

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

}  // namespace

void Journal::startProcess() {
    process_ = true;
    std::string start = "start, version " ZORV_VERSION ", folder " + folder_;
    if (const std::string own = moveToUserFolderIfDenied(); !own.empty()) {
        start += "; this user may not write there, so this journal is in " + own;
    }
    note(start);
}

std::string Journal::moveToUserFolderIfDenied() {
    if (file_->ensureOpen() || !file_->writeDenied()) return {};
    const std::string own = Platform::userStateFolder(kUserFolderWindows, kUserFolderPosix);
    if (own.empty()) return {};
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
        // One thread only, so the C library's shared result is safe here.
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
    try {
        line_.clear();
        stamp(env_.now());
        line_ += " [";
        line_ += pid_;
        line_ += "] ";
        line_ += source_;
        line_ += ": ";
        appendOneLine(line_, text);
        (void)file_->appendLine(line_);
    } catch (...) {
        // Out of memory: the line is lost, the operator's work goes on.
    }
    if (holds_ == 0) file_->close();
}

void Journal::hold() { ++holds_; }

void Journal::release() {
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
