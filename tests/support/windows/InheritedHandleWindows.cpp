/*
 * Passes an open file to child programs as a decimal handle value and checks in a process whether
 * such a value refers to a given file. Both functions open files through openForReading, differing
 * only in whether the handle can be inherited.
 */
#include "support/InheritedHandle.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>

#include "platform/windows/Handle.h"
#include "platform/windows/WideText.h"

namespace Zorv::Testing {

namespace {

HANDLE openForReading(const std::string& path, BOOL inheritable) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, inheritable};
    // Full sharing lets holdsOpen open the file again while the first handle is still open.
    return ::CreateFileW(Platform::widePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::string openInheritable(const std::string& path) {
    HANDLE h = openForReading(path, TRUE);
    return h == INVALID_HANDLE_VALUE ? std::string()
                                     : std::to_string(reinterpret_cast<std::uintptr_t>(h));
}

bool holdsOpen(const std::string& value, const std::string& path) {
    HANDLE h = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::strtoull(value.c_str(), nullptr, 10)));
    DWORD flags = 0;
    // Rejects a number that is no open handle here, or one for a pipe or console.
    if (!::GetHandleInformation(h, &flags) || ::GetFileType(h) != FILE_TYPE_DISK) return false;
    Platform::Handle named(openForReading(path, FALSE));
    BY_HANDLE_FILE_INFORMATION a{}, b{};
    // Volume serial number and file index together identify the file, whatever path was used.
    return named.valid() && ::GetFileInformationByHandle(h, &a) && ::GetFileInformationByHandle(named.get(), &b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace Zorv::Testing
