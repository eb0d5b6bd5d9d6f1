/*
 * Writes UTF-8 text to standard output or error: as UTF-16 to a console, otherwise as the bytes
 * given. A missing stream or empty text is skipped.
 */
#include "platform/Console.h"

#include <windows.h>

#include <string>

#include "platform/windows/Handle.h"
#include "platform/windows/WideText.h"

namespace Zorv::Platform {

void writeStandardStream(StandardStream which, std::string_view utf8) {
    HANDLE h = ::GetStdHandle(which == StandardStream::out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (!Handle::usable(h) || utf8.empty()) return;
    DWORD mode = 0;
    // Succeeds only for a console handle, so a stream redirected to a file or pipe falls through
    // to writeAll.
    if (::GetConsoleMode(h, &mode)) {
        // A console shows characters, whatever its code page.
        const std::wstring wide = toWide(utf8);
        DWORD written = 0;
        ::WriteConsoleW(h, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    (void)writeAll(h, utf8);
}

}  // namespace Zorv::Platform
