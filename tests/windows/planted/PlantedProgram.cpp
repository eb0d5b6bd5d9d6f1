// A program planted under the name of a system program (cmd.exe, or as
// COMSPEC names it): when it runs at all, it leaves <its file name>.ran
// beside itself, and ends with 77. Given a DLL's path, it first loads that
// DLL, as a program that trusts its folder would.

#include <windows.h>
#include <shellapi.h>

#include <string>

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv && argc > 1) LoadLibraryW(argv[1]);
    wchar_t path[MAX_PATH * 4] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    if (n > 0 && n < std::size(path)) {
        const std::wstring marker = std::wstring(path, n) + L".ran";
        HANDLE h =
            CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    return 77;
}
