// A program built on purpose without the hardening the checks demand
// (and, on Windows, importing a DLL that is not one of Windows' known
// ones): the checks must name each fault in it.
#include <cstdio>
#include <cstring>
#ifdef _WIN32
#include <windows.h>
#endif

int main(int argc, char** argv) {
    char buffer[64];
    std::strncpy(buffer, argc > 1 ? argv[1] : "planted", sizeof buffer - 1);
    buffer[sizeof buffer - 1] = '\0';
#ifdef _WIN32
    DWORD ignored = 0;
    std::printf("%s %lu\n", buffer, GetFileVersionInfoSizeW(L"kernel32.dll", &ignored));
#else
    std::printf("%s\n", buffer);
#endif
    return 0;
}
