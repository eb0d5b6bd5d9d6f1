#pragma once
// UTF-8 (the widget layer's wide text) to and from UTF-16 (what the W
// functions of Windows take). Malformed UTF-8 and lone surrogates become
// U+FFFD; nothing is dropped.

#include <string>

namespace Zorv::Ui::Win32 {

std::wstring utf16(const std::string& utf8);
std::string utf8(const std::wstring& utf16);

}  // namespace Zorv::Ui::Win32
