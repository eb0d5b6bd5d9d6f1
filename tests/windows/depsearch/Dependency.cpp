// zorvdep.dll, the DLL that the dependency-search test's interface library
// imports. The good copy answers 0; the planted copy answers 77 and, when
// it is loaded at all, leaves a file named planted-dependency-loaded in
// the current folder.

#include <windows.h>

extern "C" __declspec(dllexport) int zorvDependencyAnswer() {
#ifdef ZORV_PLANTED
    return 77;
#else
    return 0;
#endif
}

#ifdef ZORV_PLANTED
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        HANDLE h = CreateFileW(L"planted-dependency-loaded", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    return TRUE;
}
#endif
