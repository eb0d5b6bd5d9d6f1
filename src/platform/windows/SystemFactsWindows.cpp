// The support report's facts on Windows: the version ntdll reports (and
// wine's, when it is wine), the code pages, a file's version resource and
// the event source's registry key.
#include "platform/SystemFacts.h"

#include <windows.h>

#include "platform/Trust.h"
#include "platform/windows/SystemFolder.h"
#include "platform/windows/WideText.h"

namespace Zorv::Platform {

namespace {

// The version Windows really is; GetVersionEx answers what the manifest
// claims to know.
std::string windowsVersion() {
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    const auto get = moduleFunction<RtlGetVersionFn>(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion");
    // The size field must be filled in before the call, since it tells RtlGetVersion which form of
    // the structure it was handed.
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    // The function returns an NTSTATUS, where zero is success; a missing function gives the same
    // text as a failed call.
    if (!get || get(&info) != 0) return "Windows (version unknown)";
    return "Windows " + std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion) + "." +
           std::to_string(info.dwBuildNumber);
}

// The pointer size settles a 64-bit build by itself, so the WOW64 answer matters only to a 32-bit
// one. A failed IsWow64Process counts as not running under WOW64.
std::string bitness() {
    BOOL wow64 = FALSE;
    const bool onWow64 = ::IsWow64Process(::GetCurrentProcess(), &wow64) && wow64;
    if (sizeof(void*) == 8) return "64-bit program";
    return onWow64 ? "32-bit program on 64-bit Windows" : "32-bit program on 32-bit Windows";
}

// Wine says so in ntdll; Windows has no such function.
std::string wineVersion() {
    using WineGetVersionFn = const char*(CDECL*)();
    const auto get = moduleFunction<WineGetVersionFn>(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version");
    // The text brings its own leading comma, so systemFacts() can append it as it is and nothing
    // shows outside wine.
    return get ? ", wine " + std::string(get()) : std::string();
}

// Zero stands for no code page, as GetConsoleOutputCP answers when the process has no console.
std::string codePage(UINT page) { return page ? std::to_string(page) : std::string("none"); }

}  // namespace

SystemFacts systemFacts() {
    SystemFacts facts;
    facts.system = windowsVersion() + ", " + bitness() + wineVersion();
    facts.codePages = "ANSI " + codePage(::GetACP()) + ", OEM " + codePage(::GetOEMCP()) + ", console output " +
                      codePage(::GetConsoleOutputCP());
    facts.elevated = runsElevated();
    return facts;
}

// Gives the four-part file version, or nothing when the file cannot be loaded, has no version
// resource, or its resource is too short or lacks the signature.
std::optional<std::string> fileVersion(const std::string& path) {
    // Mapped as data only: no code of the file runs, its dependencies are not loaded, and a file
    // of the other bitness can be read too.
    HMODULE image = ::LoadLibraryExW(widePath(path).c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!image) return std::nullopt;
    std::optional<std::string> version;
    // VS_VERSIONINFO: three WORDs, the key "VS_VERSION_INFO" with its zero
    // (32 bytes), padding to a DWORD boundary, then VS_FIXEDFILEINFO.
    constexpr DWORD kFixedAt = 40;
    // Resource type 16 is RT_VERSION, and a file's version resource has the id 1.
    if (HRSRC found = ::FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16))) {
        const DWORD size = ::SizeofResource(image, found);
        const HGLOBAL loaded = ::LoadResource(image, found);
        const auto* bytes = loaded ? static_cast<const BYTE*>(::LockResource(loaded)) : nullptr;
        VS_FIXEDFILEINFO fixed{};
        // The size is checked before the copy: the fixed part is 52 bytes, so a resource under 92
        // bytes gives no version.
        if (bytes && size >= kFixedAt + sizeof fixed) {
            ::CopyMemory(&fixed, bytes + kFixedAt, sizeof fixed);
            if (fixed.dwSignature == 0xFEEF04BD) {
                version = std::to_string(HIWORD(fixed.dwFileVersionMS)) + "." +
                          std::to_string(LOWORD(fixed.dwFileVersionMS)) + "." +
                          std::to_string(HIWORD(fixed.dwFileVersionLS)) + "." +
                          std::to_string(LOWORD(fixed.dwFileVersionLS));
            }
        }
    }
    ::FreeLibrary(image);
    return version;
}

EventSourceFacts eventSource(const std::string& windowsSource, const std::string&) {
    const std::wstring key = L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\" + toWide(windowsSource);
    EventSourceFacts facts;
    HKEY opened = nullptr;
    facts.registered = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE, &opened) == ERROR_SUCCESS;
    if (*facts.registered) {
        wchar_t file[1024] = {};
        // One character is held back because a registry string may be stored without its zero; the
        // zeroed buffer then ends it. That leaves 2046 of 2048 bytes, and a longer value fails the
        // query, so messageFile stays empty.
        DWORD bytes = sizeof file - sizeof(wchar_t);
        DWORD type = 0;
        if (::RegQueryValueExW(opened, L"EventMessageFile", nullptr, &type, reinterpret_cast<BYTE*>(file), &bytes) ==
                ERROR_SUCCESS &&
            (type == REG_SZ || type == REG_EXPAND_SZ)) {
            facts.messageFile = fromWide(file);
        }
        ::RegCloseKey(opened);
    }
    // A registered source whose value is missing, too long or not a string reads as "(no
    // EventMessageFile)". A REG_EXPAND_SZ path is shown with its variables unexpanded.
    facts.text = "the Application event log's source \"" + windowsSource + "\" is " +
                 (*facts.registered ? "registered, its texts in " +
                                          (facts.messageFile.empty() ? std::string("(no EventMessageFile)")
                                                                     : facts.messageFile)
                                    : std::string("not registered (the MSI package registers it): events go "
                                                  "to the log without their texts"));
    return facts;
}

}  // namespace Zorv::Platform
