#pragma once
// Text for the wide (W) Windows calls: UTF-8 inside the program, UTF-16
// at the system. Windows only.

#include <string>
#include <string_view>

namespace Zorv::Platform {

// Malformed UTF-8 and unpaired surrogates become U+FFFD; nothing is dropped.
std::wstring toWide(std::string_view utf8);
std::string fromWide(std::wstring_view wide);

// `path` for the W file calls. A path too long for the plain form
// (MAX_PATH, less room for a file name in a folder) becomes its full
// "\\?\" form, where "/" is no separator: it is turned into "\" and "."
// and ".." components are resolved first. Shorter paths stay as they are.
std::wstring widePath(const std::string& path);

// Windows' own text for an error code, in UTF-8 and without the trailing
// line break; placeholders such as "%1" are filled with `subject`, never
// left raw.
std::string systemMessage(unsigned long code, const std::wstring& subject = L"");

// A path the system gave, without the "\\?\" or "\\?\UNC\" prefix that
// long paths carry, so that it shows as the operator would type it.
std::wstring withoutLongPrefix(std::wstring path);

}  // namespace Zorv::Platform
