#pragma once
#include <cstddef>

namespace Bench {

// Frame sizes of one getVariableResultObject("B51") exchange with the
// value "1;0;0;0": a 19-byte request and a 20-byte reply.
constexpr std::size_t kRequestBytes = 19;
constexpr std::size_t kReplyBytes = 20;

}  // namespace Bench
