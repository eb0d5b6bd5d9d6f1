// What we ship reads no environment setting of its own: such a setting
// would be named ZORV_..., and no shipped file carries that text. Probes
// driven by the environment live only in test-only programs.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ZORV_SHIPPED_FILES: the shipped files' names, separated by ",".
std::vector<std::string> shippedFiles() {
    std::vector<std::string> names;
    std::istringstream in(ZORV_SHIPPED_FILES);
    for (std::string name; std::getline(in, name, ',');) names.push_back(name);
    return names;
}

// Each run of letters, digits and "_" in `bytes` that starts with "ZORV_".
std::vector<std::string> settingNames(const std::string& bytes) {
    std::vector<std::string> found;
    for (auto at = bytes.find("ZORV_"); at != std::string::npos; at = bytes.find("ZORV_", at + 1)) {
        auto end = at;
        while (end < bytes.size() && (std::isalnum(static_cast<unsigned char>(bytes[end])) || bytes[end] == '_')) {
            ++end;
        }
        found.push_back(bytes.substr(at, end - at));
    }
    return found;
}

class ShippedFile : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedFile, NamesNoSettingOfItsOwn) {
    const std::string path = std::string(std::getenv("ZORV_BIN_DIR")) + "/" + GetParam();
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(settingNames(bytes), std::vector<std::string>{}) << path;
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedFile, ::testing::ValuesIn(shippedFiles()),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace
