// The Windows half of LogFile: a handle opened for appending data only,
// never through a reparse point; a byte-range lock for the rotation and
// for each line's turn.
#include "platform/LogFile.h"

#include <windows.h>

#include <algorithm>
#include <string_view>

#include "platform/Files.h"
#include "platform/windows/Handle.h"
#include "platform/windows/WideText.h"

namespace Zorv::Platform {

namespace {

// Rotation's lock: one byte at the largest offset, where no write reaches.
OVERLAPPED rotationLockRange() {
    OVERLAPPED range{};
    range.Offset = 0xFFFFFFFE;
    range.OffsetHigh = 0x7FFFFFFF;
    return range;
}

// Holds a log file's lock while one line is written. Windows itself puts a
// whole write to an append-only handle at the end, whoever else writes, but
// an emulation may not (wine finds the end, then writes there), so writers
// also take turns. One that cannot have the lock soon goes on without it:
// the operator's work never waits on the journal.
class WriteTurn {
public:
    explicit WriteTurn(HANDLE h) : h_(h) {
        for (int attempt = 0; attempt < 40; ++attempt) {
            OVERLAPPED range = rotationLockRange();
            if (::LockFileEx(h_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range)) {
                held_ = true;
                return;
            }
            ::Sleep(attempt < 20 ? 0 : 1);
        }
    }
    ~WriteTurn() {
        OVERLAPPED range = rotationLockRange();
        if (held_) (void)::UnlockFileEx(h_, 0, 1, 0, &range);
    }
    WriteTurn(const WriteTurn&) = delete;
    WriteTurn& operator=(const WriteTurn&) = delete;

private:
    HANDLE h_;
    bool held_ = false;
};

// Whether `path` names the file open as `h` (never through a link).
bool isFileAt(HANDLE h, const std::string& path) {
    Handle named(::CreateFileW(widePath(path).c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION a{}, b{};
    return named.valid() && ::GetFileInformationByHandle(h, &a) && ::GetFileInformationByHandle(named.get(), &b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

bool LogFile::open() {
    // Append access alone puts every write at the end, whoever else writes;
    // reading is there for the lock. Shared with everyone, delete included,
    // so that another writer can rename it while this one holds it. Not
    // inherited: a PPEKK started from here must not keep it open.
    HANDLE h = ::CreateFileW(widePath(path_).c_str(), FILE_APPEND_DATA | FILE_READ_DATA | FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // A folder at the name is refused as "access denied" too.
        const DWORD code = ::GetLastError();
        if (code == ERROR_ACCESS_DENIED && isDirectory(path_)) {
            problem_ = Problem::notAFile;
        } else if (code == ERROR_ACCESS_DENIED || code == ERROR_WRITE_PROTECT) {
            problem_ = Problem::denied;
        }
        return false;
    }
    // A file with another name elsewhere (a hard link) is never written:
    // a line would land in that file too.
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        info.nNumberOfLinks != 1) {
        if (::GetFileType(h) != FILE_TYPE_DISK || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            problem_ = Problem::notAFile;
        } else if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            problem_ = Problem::link;
        } else {
            problem_ = Problem::secondName;
        }
        ::CloseHandle(h);
        return false;
    }
    handle_ = reinterpret_cast<std::intptr_t>(h);
    sinceCheck_ = 0;
    {
        // Decided in this writer's turn, since another may have made the
        // file a moment ago and not yet written: an empty file gets the
        // byte-order mark, and a line cut by a full disk is ended, so that
        // the next starts whole. A file holding only the mark (made by
        // another writer that has not written yet) ends cleanly.
        static constexpr std::string_view kMark = "\xEF\xBB\xBF";
        const WriteTurn turn(h);
        LARGE_INTEGER size{};
        const bool sized = ::GetFileSizeEx(h, &size) != 0;
        if (sized && size.QuadPart == 0) {
            (void)write(kMark);
        } else if (sized) {
            const LONGLONG want = std::min<LONGLONG>(size.QuadPart, kMark.size());
            const LONGLONG from = size.QuadPart - want;
            OVERLAPPED at{};
            at.Offset = static_cast<DWORD>(from);
            at.OffsetHigh = static_cast<DWORD>(from >> 32);
            char tail[kMark.size()] = {};
            DWORD got = 0;
            if (::ReadFile(h, tail, static_cast<DWORD>(want), &got, &at) && static_cast<LONGLONG>(got) == want) {
                const std::string_view end(tail, got);
                const bool onlyMark = size.QuadPart == static_cast<LONGLONG>(kMark.size()) && end == kMark;
                if (end.back() != '\n' && !onlyMark) (void)write("\r\n");
            }
        }
    }
    rotateIfFull();
    return handle_ != -1;
}

bool LogFile::reachedLimit() const {
    LARGE_INTEGER size{};
    return ::GetFileSizeEx(reinterpret_cast<HANDLE>(handle_), &size) &&
           static_cast<std::uint64_t>(size.QuadPart) >= limit_;
}

bool LogFile::tryLockForRotation() {
    OVERLAPPED range = rotationLockRange();
    return ::LockFileEx(reinterpret_cast<HANDLE>(handle_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1,
                        0, &range) != 0;
}

void LogFile::unlockRotation() {
    OVERLAPPED range = rotationLockRange();
    (void)::UnlockFileEx(reinterpret_cast<HANDLE>(handle_), 0, 1, 0, &range);
}

bool LogFile::stillAtPath() const { return isFileAt(reinterpret_cast<HANDLE>(handle_), path_); }

bool LogFile::renameToOlder() {
    return ::MoveFileExW(widePath(path_).c_str(), widePath(olderPath_).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

void LogFile::closeHandle() {
    if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = -1;
}

bool LogFile::write(std::string_view bytes) {
    HANDLE h = reinterpret_cast<HANDLE>(handle_);
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(bytes.size());
    if (!::WriteFile(h, bytes.data(), size, &written, nullptr)) return false;
    if (written < size) {
        // The disk filled part way: end the cut line, so the next starts
        // whole (or the next open ends it).
        (void)::WriteFile(h, "\r\n", 2, &written, nullptr);
        return false;
    }
    sinceCheck_ += written;
    return true;
}

bool LogFile::writeLine(std::string_view line) {
    buffer_.assign(line);
    buffer_ += "\r\n";
    const WriteTurn turn(reinterpret_cast<HANDLE>(handle_));
    return write(buffer_);
}

}  // namespace Zorv::Platform
