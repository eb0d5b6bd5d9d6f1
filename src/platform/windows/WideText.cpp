/*
 * Converts text between UTF-8 and UTF-16 for the system calls, and builds path and error texts on
 * top of that. Both converters ask the system for the length first, then fill a string of exactly
 * that size. widePath begins with toWide, systemMessage ends with fromWide, and withoutLongPrefix
 * takes off the prefix that widePath puts on. No state is kept between calls.
 */
#include "platform/windows/WideText.h"

#include <windows.h>

#include <cwctype>

namespace Zorv::Platform {

namespace {

// CreateDirectoryW's limit: MAX_PATH less room for an 8.3 file name.
constexpr std::size_t kPlainPathLimit = MAX_PATH - 12;

bool startsWith(std::wstring_view s, std::wstring_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

std::wstring toWide(std::string_view utf8) {
    // The system call treats a length of 0 as an error, so empty text is answered here.
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), n);
    return out;
}

std::string fromWide(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring widePath(const std::string& path) {
    std::wstring wide = toWide(path);
    if (wide.size() < kPlainPathLimit || startsWith(wide, L"\\\\?\\") || startsWith(wide, L"\\\\.\\")) return wide;
    const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return wide;
    std::wstring full(n, L'\0');
    const DWORD got = ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    // With a buffer that fits, the count leaves out the terminator and so is below n. A count of n
    // or more means the full path has grown since it was measured, and the path is then returned
    // unprefixed.
    if (got == 0 || got >= n) return wide;
    full.resize(got);
    if (startsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::string systemMessage(unsigned long code, const std::wstring& subject) {
    wchar_t* text = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring raw = n && text ? std::wstring(text, n) : std::wstring();
    if (text) ::LocalFree(text);
    std::wstring message;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == L'%' && i + 1 < raw.size() && std::iswdigit(raw[i + 1])) {
            // Only a lone "%1" takes the subject; "%2" or "%12" is skipped whole, digits included.
            // With subject "a.exe", "%1 is not valid" becomes "a.exe is not valid".
            const bool first = raw[i + 1] == L'1' && (i + 2 >= raw.size() || !std::iswdigit(raw[i + 2]));
            while (i + 1 < raw.size() && std::iswdigit(raw[i + 1])) ++i;
            if (first) message += subject;
            continue;
        }
        message += raw[i];
    }
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ' ||
                                message.back() == L'.')) {
        message.pop_back();
    }
    if (message.empty()) return "Windows error " + std::to_string(code);
    return fromWide(message);
}

std::wstring withoutLongPrefix(std::wstring path) {
    // Tested before the shorter prefix, which also matches here and would leave "UNC\srv\share"
    // instead of "\\srv\share".
    if (startsWith(path, L"\\\\?\\UNC\\")) return L"\\\\" + path.substr(8);
    if (startsWith(path, L"\\\\?\\")) return path.substr(4);
    return path;
}

}  // namespace Zorv::Platform
