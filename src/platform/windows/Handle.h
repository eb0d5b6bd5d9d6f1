#pragma once
// A Windows handle that is closed when it goes. Windows only.

#include <windows.h>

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

}  // namespace Zorv::Platform
