// One libFuzzer target: the property named by ZORV_FUZZ_PROPERTY.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Properties.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Zorv::Fuzz::ZORV_FUZZ_PROPERTY(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
