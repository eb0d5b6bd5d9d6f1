// What both halves of LogFile share: the size check's pace and the order of
// a line's steps. Opening, writing and rotating are each platform's own.
#include "platform/Platform.h"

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

}  // namespace Zorv::Platform
