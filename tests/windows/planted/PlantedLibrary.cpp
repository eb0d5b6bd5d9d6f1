// A DLL planted under the name of a system DLL (uxtheme.dll, version.dll,
// ...) in a program's folder: when it is loaded at all, it leaves
// <its file name>.loaded beside itself. It exports nothing a program needs,
// so a program that would use it fails too.

#include <windows.h>

#include <string>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        wchar_t path[MAX_PATH * 4] = {};
        const DWORD n = GetModuleFileNameW(self, path, static_cast<DWORD>(std::size(path)));
        if (n > 0 && n < std::size(path)) {
            const std::wstring marker = std::wstring(path, n) + L".loaded";
            HANDLE h = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                   nullptr);
            if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        }
    }
    return TRUE;
}
