#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/Processes.h"
#include "support/Process.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/windows/WideText.h"
#endif

namespace fs = std::filesystem;

namespace Zorv::Testing {

namespace {

#ifdef _WIN32
// `path` and all below it; a link goes, not what it names. The standard
// library's directory walk on MinGW stops at MAX_PATH, and a test may make
// deeper folders: each level is reached by its "\\?\" form when it needs one.
bool removeWindows(const std::string& path) {
    const std::wstring wide = Zorv::Platform::widePath(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    if (attributes & FILE_ATTRIBUTE_READONLY) ::SetFileAttributesW(wide.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ::DeleteFileW(wide.c_str()) != FALSE;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        WIN32_FIND_DATAW entry;
        const HANDLE find = ::FindFirstFileW(Zorv::Platform::widePath(path + "\\*").c_str(), &entry);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = entry.cFileName;
                if (name != L"." && name != L"..") (void)removeWindows(path + "\\" + Zorv::Platform::fromWide(name));
            } while (::FindNextFileW(find, &entry));
            ::FindClose(find);
        }
    }
    return ::RemoveDirectoryW(wide.c_str()) != FALSE;
}
#endif

// Removes `folder` with everything in it; false when something stays.
bool removeTree(const fs::path& folder) {
#ifdef _WIN32
    return removeWindows(pathText(fs::absolute(folder).lexically_normal().make_preferred()));
#else
    std::error_code ec;
    fs::remove_all(folder, ec);
    return !ec;
#endif
}

}  // namespace

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    const std::string root = getEnv("ZORV_TEST_TMP");
    fs::path base = !root.empty() ? fsPath(root) : fs::temp_directory_path();
    // Named after the running test, so a folder left behind says whose it is.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    fs::path p = base / (name + "-" + std::to_string(Zorv::Platform::currentProcessId()) + "-" + std::to_string(counter++));
    if (!removeTree(p)) throw std::runtime_error("cannot remove the leftover test folder " + pathText(p));
    fs::create_directories(p);
    path_ = pathText(p);
}

TempDir::~TempDir() {
    // A child that has just ended may hold its current folder a moment
    // longer on Windows (and under wine).
    for (int attempt = 0; !removeTree(fsPath(path_)) && attempt < 20; ++attempt) {
        Zorv::Platform::sleepMilliseconds(50);
    }
}

std::string TempDir::file(const std::string& name) const {
    return path_ + static_cast<char>(fs::path::preferred_separator) + name;
}

std::string TempDir::read(const std::string& name) const {
    std::ifstream in(fsPath(file(name)), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(fsPath(file(name)), std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool TempDir::exists(const std::string& name) const { return fs::exists(fsPath(file(name))); }

}  // namespace Zorv::Testing
