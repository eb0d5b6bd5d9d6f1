#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Platform.h"
#include "support/Process.h"

namespace fs = std::filesystem;

namespace Zorv::Testing {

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
    fs::remove_all(p);
    fs::create_directories(p);
    path_ = pathText(p);
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(fsPath(path_), ec);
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
