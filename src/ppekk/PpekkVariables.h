#pragma once
// The PPEKK variables and items this system relies on, named once, for the
// wrapper's recovery rules, the commands (commands/) and the simulator
// alike; the front ends ask the commands and never name them. A variable's
// text holds items separated by ";", counted from 0.

#include <cstdint>
#include <string>

namespace Zorv::Ppekk {

// One item of one variable.
struct VariableItem {
    const char* variable;
    std::uint32_t position;
};

// The pending error record: Get Error shows it whole, and a correction
// sends it back.
inline constexpr const char* kErrorRecord = "B51";
// The PPEKK's own error code (0: nothing pending), read after a 253.
inline constexpr VariableItem kErrorCode{kErrorRecord, 1};

// The PPEKK's status record.
inline constexpr const char* kStatusRecord = "F11";
// The PPEKK's state: 0 and 1 mean no receipt is open; the state rule
// reads it after a 52.
inline constexpr VariableItem kState{kStatusRecord, 5};

// "B51 item 1": how a technician's trace and korekta's lines name an item.
inline std::string itemText(VariableItem item) {
    return std::string(item.variable) + " item " + std::to_string(item.position);
}

}  // namespace Zorv::Ppekk
