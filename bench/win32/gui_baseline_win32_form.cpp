// The same-form baseline of the Windows start-up benchmark: the main
// window's form built by hand with the plain Win32 calls, as a program
// with no widget layer, look, catalogue or accessibility of its own would
// build it: the window at the form's client size, centred, its panel,
// the five buttons, the three edits with their labels, the memo with its
// scroll bar and the status bar with its three parts, all in Tahoma 8 pt
// at the system's DPI, with the window program's resources (manifest:
// common controls 6, DPI awareness; icon). Closes like any window.

#include <windows.h>
#include <commctrl.h>

namespace {

constexpr int kClientWidth = 434;
constexpr int kClientHeight = 321;

int dpi = 96;
int scaled(int value) { return MulDiv(value, dpi, 96); }

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND child(HWND parent, const wchar_t* kind, const wchar_t* text, DWORD style, int x, int y, int width, int height,
           HFONT font, DWORD exStyle = 0) {
    HWND made = CreateWindowExW(exStyle, kind, text, WS_CHILD | WS_VISIBLE | style, scaled(x), scaled(y),
                                scaled(width), scaled(height), parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return made;
}

}  // namespace

int main() {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    HDC screen = GetDC(nullptr);
    dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, L"korekta-bloku");
    windowClass.lpszClassName = L"BaselineForm";
    RegisterClassW(&windowClass);
    WNDCLASSW panelClass = windowClass;
    panelClass.lpfnWndProc = DefWindowProcW;
    panelClass.hIcon = nullptr;
    panelClass.lpszClassName = L"BaselinePanel";
    RegisterClassW(&panelClass);

    constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    RECT outer{0, 0, scaled(kClientWidth), scaled(kClientHeight)};
    AdjustWindowRectEx(&outer, kStyle, FALSE, WS_EX_APPWINDOW | WS_EX_CONTROLPARENT);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    HWND window = CreateWindowExW(WS_EX_APPWINDOW | WS_EX_CONTROLPARENT, L"BaselineForm", L" Korekta Bloku ZORV ",
                                  kStyle, work.left + (work.right - work.left - width) / 2,
                                  work.top + (work.bottom - work.top - height) / 2, width, height, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);

    HFONT font = CreateFontW(-scaled(11), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma");
    child(window, L"EDIT", L"Closed\r\n", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_TABSTOP,
          185, 0, 249, 302, font, WS_EX_CLIENTEDGE);
    HWND panel = child(window, L"BaselinePanel", L"", WS_BORDER, 0, 0, 185, 302, font, WS_EX_CONTROLPARENT);
    // On the panel, where the form puts them.
    struct Button {
        const wchar_t* caption;
        int x, y, width, height;
    };
    const Button buttons[] = {{L"Fix Error", 24, 251, 121, 40}, {L"Get Error", 24, 220, 121, 25},
                              {L"Connect", 24, 116, 121, 25},   {L"Disconnect", 24, 147, 121, 25},
                              {L"Date", 144, 189, 35, 25}};
    for (const Button& b : buttons) {
        child(panel, L"BUTTON", b.caption, BS_PUSHBUTTON | WS_TABSTOP, b.x, b.y, b.width, b.height, font);
    }
    struct Field {
        const wchar_t* label;
        const wchar_t* text;
        int x, y, width;
    };
    const Field fields[] = {{L"Error code", L"", 24, 191, 121},
                            {L"Ip address", L"127.0.0.1", 24, 40, 121},
                            {L"Port", L"30000", 96, 80, 49}};
    for (const Field& f : fields) {
        child(panel, L"STATIC", f.label, SS_LEFT, f.x, f.y - 16, f.width, 13, font);
        child(panel, L"EDIT", f.text, ES_AUTOHSCROLL | WS_TABSTOP, f.x, f.y, f.width, 21, font, WS_EX_CLIENTEDGE);
    }
    HWND bar = child(window, STATUSCLASSNAMEW, L"", 0, 0, 302, 434, 19, font);
    int edges[3] = {scaled(70), scaled(320), -1};
    SendMessageW(bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges));
    SendMessageW(bar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(L"\tVer. 1.0"));
    SendMessageW(bar, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(L"\tPPEKK Disconnected"));
    SendMessageW(bar, SB_SETTEXTW, 2, reinterpret_cast<LPARAM>(L"\t\t\u00a9 2021 Zorv    "));

    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(window, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    DeleteObject(font);
    return 0;
}
