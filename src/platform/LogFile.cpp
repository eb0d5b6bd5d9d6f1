// What both halves of LogFile share: the size check's pace, the order of a
// line's steps, and the rotation rule. Opening, writing and each step of a
// rotation are each platform's own.
#include "platform/LogFile.h"

#include <algorithm>
#include <utility>

namespace Zorv::Platform {

namespace {

// How often a log file's size is looked at, in bytes written.
constexpr std::uint64_t kLogCheckBytes = 4096;

}  // namespace

LogFile::LogFile(std::string path, std::string olderPath, std::uint64_t limitBytes)
    : path_(std::move(path)), olderPath_(std::move(olderPath)), limit_(limitBytes),
      checkEvery_(std::clamp<std::uint64_t>(limitBytes / 8, 1, kLogCheckBytes)) {}

LogFile::~LogFile() { close(); }

void LogFile::close() {
    closeHandle();
    failed_ = false;
}

bool LogFile::ensureOpen() {
    if (handle_ != -1) return true;
    if (failed_) return false;
    problem_ = Problem::none;
    failed_ = !open();
    if (failed_ && problem_ == Problem::none) problem_ = Problem::other;
    return !failed_;
}

bool LogFile::appendLine(std::string_view line) {
    if (!ensureOpen()) return false;
    const bool written = writeLine(line);
    if (sinceCheck_ >= checkEvery_) {
        sinceCheck_ = 0;
        rotateIfFull();
        if (handle_ == -1) {
            failed_ = true;
            if (problem_ == Problem::none) problem_ = Problem::other;
        }
    }
    return written;
}

void LogFile::rotateIfFull() {
    if (!reachedLimit()) return;
    // Another writer holds it: that one renames it (or writes a line), and
    // this one finds out at its next look.
    if (!tryLockForRotation()) return;
    // Renamed already by another writer, or renamed now by this one.
    const bool moved = !stillAtPath() || renameToOlder();
    unlockRotation();
    closeHandle();
    if (!moved) {
        // Full for good: another line would grow it past its bound.
        problem_ = Problem::full;
        return;
    }
    (void)open();
}

}  // namespace Zorv::Platform
