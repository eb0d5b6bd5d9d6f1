// korekta-bloku.exe as shipped, started in a folder of its own and worked
// from outside as the user would: its window closed through its close box,
// the box of a missing interface library answered. And what the executable
// carries: manifest, icon, style and version.

// Asio's winsock2.h must come before windows.h.
#include "support/KorektaProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>
#include <oleacc.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Win32TestSupport.h"
#include "app/Unit1.h"
#include "fm/FmLoader.h"
#include "journal/Journal.h"
#include "support/DefaultConfigFile.h"
#include "support/JournalLines.h"
#include "support/Process.h"
#include "platform/windows/WideText.h"

namespace Zorv::Testing::Win32 {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Goes byte by byte. The lambda takes unsigned char because std::tolower is defined for the values
// of unsigned char and EOF, and a UTF-8 byte above 0x7F would be negative as a plain char. In the
// C locale just A to Z change, so a comparison that ignores case needs both of its sides passed
// through here.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

TEST(Win32ProgramTest, FirstRunInAnEmptyFolderClosedThroughItsWindowLeavesTheDefaultFile) {
    StandinTest::TempFolder tmp;
    E2E::AppFolder folder(tmp, "", "korekta-bloku");
    // The later comparison with the default text proves that the program wrote the file only if
    // none was there at the start.
    ASSERT_FALSE(std::filesystem::exists(folder.file("zorvcfg.ini")));
    Process program(folder.file(programFile("korekta-bloku")), {});
    ASSERT_TRUE(program.started());

    // Found by process and class together, so the window of another running copy is not taken for
    // this one.
    HWND window = waitForWindow(program.id(), L"ZorvForm");
    ASSERT_NE(window, nullptr) << "the window never came up";
    EXPECT_EQ(Platform::fromWide(textOf(window)), App::form1Spec().caption);
    // #32770 is the window class of the system's dialogs, message boxes among them.
    EXPECT_EQ(windowOf(program.id(), L"#32770"), nullptr) << "a box came up";
    RECT client;
    GetClientRect(window, &client);
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    EXPECT_EQ(client.right, App::form1Spec().clientWidth);
    EXPECT_EQ(client.bottom, App::form1Spec().clientHeight);

    // SC_CLOSE is the command a click on the close box gives. It is posted, not sent, so the test
    // does not hang on the other process handling it; the time limit lies in the wait that
    // follows.
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    const auto code = program.wait(30s);
    // An empty result means that the wait ran out. The assertion has to come before *code, which
    // needs a value.
    ASSERT_TRUE(code.has_value()) << "still running after its window was closed";
    EXPECT_EQ(*code, 0);
    const std::string file = folder.config();
    EXPECT_EQ(file, kDefaultConfigFile);
    // Counts the line ends apart from the comparison above, so a change to the default text that
    // adds or drops a line has to be made here as well.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 19);
    // Its start and its end in the journal beside it, in lines Notepad reads.
    const std::string journal = folder.read(Journal::kFileName);
    // Compares the whole list, so a warning or an error between start and exit fails the test too.
    EXPECT_EQ(journalTexts(journal), (std::vector<std::string>{"start, version 1.0, folder " + folder.path(), "exit"}));
    for (const JournalLine& line : journalLines(journal)) {
        EXPECT_EQ(line.source, "window");
        EXPECT_EQ(line.pid, program.id());
    }
}

// The box that `arguments` bring up instead of the window, answered: its
// text, and the program's exit code. `env`: NAME=VALUE for the program.
std::pair<std::string, std::optional<int>> usageBox(const std::vector<std::string>& arguments,
                                                     const std::vector<std::string>& env = {}) {
    // Each call gets a folder and a process of its own, so one case cannot see files left by
    // another.
    StandinTest::TempFolder tmp;
    E2E::AppFolder folder(tmp, "", "korekta-bloku");
    ProcessOptions options;
    options.env = env;
    Process program(folder.file(programFile("korekta-bloku")), arguments, options);
    // The two early returns put the reason where the box's text would be: a caller's check of the
    // text prints it, and the missing exit code fails the check after that.
    if (!program.started()) return {"not started", std::nullopt};
    HWND box = waitForWindow(program.id(), L"#32770");
    if (!box) return {"no box came up", std::nullopt};
    int ok = 0;
    // Reads the text while the box is still up, and fills `ok` with the control ID of its OK
    // button, which the click below needs.
    const SeenBox seen = readBox(box, "OK", &ok);
    EXPECT_EQ(windowOf(program.id(), L"ZorvForm"), nullptr);
    // Does what a click on OK does: the low word of WPARAM is the button's ID, the high word the
    // notification. Posted, so the exit is waited for in the next line.
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(ok, BN_CLICKED), 0);
    return {seen.text, program.wait(30s)};
}

// Help ends with 0, a refused argument with 2. In the last case --language=sk stands before the
// bad argument, and the complaint about -x is already in Slovak.
TEST(Win32ProgramTest, HelpOrAnArgumentItDoesNotTakeShowsTheUsageInABoxAndNoWindow) {
    struct Case {
        std::vector<std::string> arguments;
        std::string opening;
        int code;
    };
    const Case cases[] = {
        {{"--help"}, "Usage: korekta-bloku [--language en|sk|auto] [--system-colours] [--help]", 0},
        {{"--language", "sk", "--help"}, "Použitie: korekta-bloku [--language en|sk|auto] [--system-colours] [--help]", 0},
        {{"--system-colours", "--high-contrast"}, "unknown argument: --high-contrast", 2},
        {{"--language", "xx"}, "unknown language: xx (en, sk or auto)\n\nUsage: ", 2},
        {{"--language=sk", "-x"}, "neznámy argument: -x\n\nPoužitie: ", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opening);
        const auto [text, code] = usageBox(c.arguments);
        // rfind from position 0 can match at the very start alone: it gives 0 when the text opens
        // with c.opening and npos otherwise. What follows the opening, such as the rest of the
        // usage, is left open.
        EXPECT_EQ(text.rfind(c.opening, 0), 0u) << text;
        // The two spaces tell the option's own line in the help from the usage line, where
        // "--system-colours" is followed by a bracket. So the full help must also be there after
        // an error.
        EXPECT_THAT(text, HasSubstr("--system-colours  "));
        ASSERT_TRUE(code.has_value()) << "still running after the box was answered";
        EXPECT_EQ(*code, c.code);
    }
}

// auto: the user's display language. Wine takes it from the locale of
// messages (LC_MESSAGES) as a process starts and hands it on to what that
// process starts, so ctest runs this test twice more under a display
// language of its own (gui_win32_auto_language_sk and _en, with locales
// that scripts/locales.sh makes), naming it in ZORV_TEST_DISPLAY_LANGUAGE;
// it has nothing to hold on its own.
TEST(Win32ProgramTest, AutoFollowsTheDisplayLanguage) {
    const std::string expected = getEnv("ZORV_TEST_DISPLAY_LANGUAGE");
    if (expected.empty()) GTEST_SKIP() << "run under a display language by gui_win32_auto_language_*";
    // Checks the setup before the program: the first two letters of the language, "sk" of a name
    // such as "sk-SK", must be the expected ones, or the checks below would blame the program for
    // a missing locale.
    ASSERT_EQ(Platform::userInterfaceLanguage().substr(0, 2), expected)
        << "wine took no " << expected << " display language from LC_MESSAGES (scripts/locales.sh, LOCPATH)";
    // Anything but "sk" is held to the English texts.
    const bool slovak = expected == "sk";

    const auto [text, code] = usageBox({"--language", "auto", "--help"});
    EXPECT_EQ(text.rfind(slovak ? "Použitie: " : "Usage: ", 0), 0u) << text;
    // `code` is still optional here. An empty one never equals 0, so a program that does not end
    // fails this line without an assertion before it.
    EXPECT_EQ(code, 0);

    // The same choice once more for the window: the usage box shows before a window exists, so it
    // says nothing about the captions.
    StandinTest::TempFolder tmp;
    E2E::AppFolder folder(tmp, "", "korekta-bloku");
    Process program(folder.file(programFile("korekta-bloku")), {"--language", "auto"});
    ASSERT_TRUE(program.started());
    HWND window = waitForWindow(program.id(), L"ZorvForm");
    ASSERT_NE(window, nullptr) << "the window never came up";
    std::vector<std::string> buttons;
    for (HWND child : childWindows(window)) {
        // Window class names do not depend on case, so they are compared without it.
        if (_wcsicmp(className(child).c_str(), L"Button") == 0) buttons.push_back(Platform::fromWide(textOf(child)));
    }
    EXPECT_THAT(buttons, ::testing::Contains(slovak ? "Pripojiť" : "Connect"));
    // The other language's caption must be absent too, which catches a window that mixes the two.
    EXPECT_THAT(buttons, ::testing::Not(::testing::Contains(slovak ? "Connect" : "Pripojiť")));
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(program.wait(30s).has_value());
}

// What the window shows and what a screen reader hears of it, read from
// outside through the window's own text calls (WM_GETTEXT) and through
// MSAA: the Slovak texts letter for letter, whatever the system's code
// page (these tests run under 1252 and under 1250).
TEST(Win32ProgramTest, TheSlovakWindowReadsBackLetterForLetter) {
    StandinTest::TempFolder tmp;
    E2E::AppFolder folder(tmp, "", "korekta-bloku");
    Process program(folder.file(programFile("korekta-bloku")), {"--language", "sk"});
    ASSERT_TRUE(program.started());
    HWND window = waitForWindow(program.id(), L"ZorvForm");
    ASSERT_NE(window, nullptr) << "the window never came up";

    // Taken once and used for both passes, so the texts and the accessible names come from the
    // same controls.
    const std::vector<HWND> controls = childWindows(window);
    std::vector<std::string> buttons, labels;
    for (HWND control : controls) {
        const std::wstring kind = className(control);
        const std::string text = Platform::fromWide(textOf(control));
        if (_wcsicmp(kind.c_str(), L"Button") == 0) buttons.push_back(text);
        if (_wcsicmp(kind.c_str(), L"Static") == 0) labels.push_back(text);
    }
    // Sorted, so the order in which the controls were made does not matter. The order is that of
    // the UTF-8 bytes, and the lists below are written in it: "Odpojiť" comes before "Opraviť
    // doklad" because d is less than p.
    std::sort(buttons.begin(), buttons.end());
    std::sort(labels.begin(), labels.end());
    EXPECT_THAT(buttons, ElementsAre("Odpojiť", "Opraviť doklad", "Pripojiť", "Teraz", "Vyčítať chybu"));
    EXPECT_THAT(labels, ElementsAre("IP adresa", "Kód chyby", "Port"));
    EXPECT_EQ(Platform::fromWide(textOf(window)), " Korekta Bloku ZORV ");

    // The names a screen reader is told, and the status bar's parts.
    std::map<std::string, std::string> named;
    std::vector<std::string> parts;
    // Declared before the loop so that it outlives every AccessibleWindow made there; COM objects
    // have to be released before their apartment closes.
    const ComApartment com;
    for (HWND control : controls) {
        const AccessibleWindow object(control);
        // A control without an accessible object is passed over here. If it carries one of the
        // names below, the missing name fails the test there.
        if (!object) continue;
        // Keyed by name, so two controls of one name leave a single entry: a count of 1 below
        // means that the name was heard, not that one control alone has it.
        named[object.name()] = Platform::fromWide(className(control));
        // The role picks the status bar out of the controls; its children are the parts, in order
        // from the left.
        if (object.role() == ROLE_SYSTEM_STATUSBAR) parts = object.childNames();
    }
    for (const char* name : {"Pripojiť", "Odpojiť", "Vyčítať chybu", "Opraviť doklad", "Teraz", "IP adresa", "Port",
                             "Kód chyby", "Záznam", "Pripojenie a príkazy", "Stav"}) {
        EXPECT_EQ(named.count(name), 1u) << name;
    }
    EXPECT_THAT(parts, ElementsAre("Verzia 1.0", "PPEKK odpojené", "\u00a9 2021 Zorv    "));

    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(program.wait(30s).has_value());
}

TEST(Win32ProgramTest, AMissingLibraryIsNamedWithItsFolderInABoxAndTheProgramEndsWithZero) {
    StandinTest::TempFolder tmp;
    // The folder shows as it is, whatever the system's code page holds.
    E2E::AppFolder folder(tmp, "", "korekta-bloku", "kasa \xC4\xBDubom\xC3\xADr \xD0\x96\xD1\x83\xD0\xBA");
    // Has to happen before the start: with the library gone the program brings up the box checked
    // below instead of its window.
    std::filesystem::remove(Zorv::Testing::fsPath(folder.file(Zorv::interfaceLibraryFileName())));
    Process program(folder.file(programFile("korekta-bloku")), {});
    ASSERT_TRUE(program.started());

    HWND box = waitForWindow(program.id(), L"#32770");
    ASSERT_NE(box, nullptr) << "no box came up";
    int ok = 0;
    const SeenBox seen = readBox(box, "OK", &ok);
    EXPECT_THAT(seen.text, HasSubstr("FMINTERFACEDLL.DLL"));
    std::string where = folder.path();
    // The box shows the folder with backslashes, so the expected path is brought to that form
    // before the comparison.
    std::replace(where.begin(), where.end(), '/', '\\');
    // Both sides are lowered, since Windows paths do not depend on case and may come back in
    // another one.
    EXPECT_THAT(lower(seen.text), HasSubstr(lower(where)));
    EXPECT_THAT(seen.buttons, ElementsAre("OK"));
    EXPECT_EQ(windowOf(program.id(), L"ZorvForm"), nullptr);
    // Read before OK is clicked. Read afterwards, the journal could not show whether the error was
    // written before the box came up or after it was answered.
    const std::vector<std::string> whileUp = journalTexts(folder.read(Journal::kFileName));

    PostMessageW(box, WM_COMMAND, MAKEWPARAM(ok, BN_CLICKED), 0);
    const auto code = program.wait(30s);
    ASSERT_TRUE(code.has_value()) << "still running after the box was answered";
    EXPECT_EQ(*code, 0);
    // What the box said was in the journal while it was up.
    ASSERT_EQ(whileUp.size(), 2u);
    // Entry 0 is the start line; the error has to repeat the box's text to the letter.
    EXPECT_EQ(whileUp[1], "start -> error: " + seen.text + "; shown in a box");
    EXPECT_EQ(journalTexts(folder.read(Journal::kFileName)).back(), "exit");
}

// A resource's bytes as a string, empty when the module has none, so a missing resource fails the
// caller's HasSubstr. The bytes belong to the module's mapping; the copy is what lets a result
// outlive FreeLibrary.
std::string resourceText(HMODULE module, const wchar_t* name, const wchar_t* type) {
    HRSRC found = FindResourceW(module, name, type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module, found);
    const char* data = static_cast<const char*>(LockResource(loaded));
    return data ? std::string(data, SizeofResource(module, found)) : std::string();
}

// One string of the version resource, empty when it is not there. The key names a single language
// and code page block, so a value kept under another block is not found.
std::wstring versionValue(const std::vector<char>& info, const wchar_t* name) {
    void* value = nullptr;
    UINT size = 0;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(info.data(), key.c_str(), &value, &size) || size == 0) return {};
    return std::wstring(static_cast<const wchar_t*>(value), size - 1);
}

TEST(Win32ProgramTest, CarriesItsManifestIconStyleAndVersion) {
    const std::wstring path = Platform::toWide(programPath("korekta-bloku"));
    // Mapped as data: none of the program's code runs and its imports are not loaded, while its
    // resources can still be read.
    HMODULE exe = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(exe, nullptr);

    const std::string manifest = resourceText(exe, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    EXPECT_THAT(manifest, HasSubstr("<requestedExecutionLevel level=\"asInvoker\""));
    EXPECT_THAT(manifest, HasSubstr("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""));
    EXPECT_THAT(manifest, HasSubstr(">true/pm</dpiAware>"));
    EXPECT_THAT(manifest, HasSubstr(">PerMonitorV2, PerMonitor</dpiAwareness>"));
    // The supportedOS IDs, one for each Windows version the program declares itself made for.
    // Windows may give a program that leaves its version out the behaviour of an older one.
    for (const char* os : {"e2011457-1546-43c5-a5fe-008deee3d3f0", "35138b9a-5d96-4fbd-8e2d-a2440225f93a",
                           "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38", "1f676c76-80e1-4239-95bb-83d0f6d0da78",
                           "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"}) {
        EXPECT_THAT(manifest, HasSubstr(os));
    }
    // The narrow functions must keep the system's code page.
    EXPECT_THAT(manifest, Not(HasSubstr("activeCodePage")));

    EXPECT_THAT(resourceText(exe, L"onyxblue", L"ZORVSTYLE"), HasSubstr("Name: Onyx Blue"));
    for (int size : {16, 24, 32, 48, 256}) {
        // Loaded without LR_SHARED, so the icon belongs to the test and is destroyed below.
        HICON icon = static_cast<HICON>(LoadImageW(exe, L"korekta-bloku", IMAGE_ICON, size, size, 0));
        EXPECT_NE(icon, nullptr) << size;
        if (icon) DestroyIcon(icon);
    }
    FreeLibrary(exe);

    DWORD ignored = 0;
    std::vector<char> info(GetFileVersionInfoSizeW(path.c_str(), &ignored));
    // A size of 0 means that the file has no version resource; the test stops before the empty
    // buffer is used.
    ASSERT_FALSE(info.empty());
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
    EXPECT_EQ(versionValue(info, L"FileVersion"), L"1.0.0.0");
    EXPECT_EQ(versionValue(info, L"ProductName"), L"Korekta Bloku");
    EXPECT_EQ(versionValue(info, L"OriginalFilename"), L"korekta-bloku.exe");
    EXPECT_EQ(versionValue(info, L"LegalCopyright"), L"\u00a9 2021 Zorv");
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT size = 0;
    // The block "\" is the fixed part of the version. `fixed` points into `info`, so it is not
    // freed and holds only as long as the vector does.
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
    // The high word is the major number and the low word the minor: 0x00010000 is 1.0.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

}  // namespace
}  // namespace Zorv::Testing::Win32
