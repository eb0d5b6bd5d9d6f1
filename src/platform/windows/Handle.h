#pragma once
// A Windows handle that is closed when it goes, and writing to one. Windows
// only.

#include <windows.h>

#include <string_view>

namespace Zorv::Platform {

class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    bool valid() const { return usable(h_); }
    void reset(HANDLE h = INVALID_HANDLE_VALUE) {
        if (valid()) ::CloseHandle(h_);
        h_ = h;
    }

    // Some calls answer INVALID_HANDLE_VALUE for none, others null.
    static bool usable(HANDLE h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }

private:
    HANDLE h_;
};

// Writes all of `bytes` to `file`, in as many writes as it takes; false
// when one fails or writes nothing.
inline bool writeAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > 0x10000000 ? 0x10000000 : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

}  // namespace Zorv::Platform
