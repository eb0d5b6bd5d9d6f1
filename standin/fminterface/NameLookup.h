#pragma once
// Name resolution bounded by a deadline. The system resolver cannot be
// interrupted, so each lookup runs on a thread of its own. A caller whose
// deadline comes first gets nothing at once; the abandoned lookup finishes
// later by itself and frees what it used, touching nothing the caller owns.
// Threads: resolveBefore and runningLookups may be called from any thread
// at once; `resolve` runs on a lookup's own thread and must touch nothing
// but its arguments.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <asio.hpp>  // standalone: ASIO_STANDALONE comes from the build

namespace Standin {

using Endpoints = std::vector<asio::ip::tcp::endpoint>;

// Resolves a host name and a port, blocking for as long as that takes;
// empty on failure. Called on a lookup's own thread.
using ResolveFn = std::function<Endpoints(const std::string& host, const std::string& port)>;

// The system resolver.
Endpoints systemResolve(const std::string& host, const std::string& port);

// At most this many lookups run at a time, abandoned ones included.
inline constexpr int kMaxRunningLookups = 8;

// Runs `resolve` on a new thread and waits for it until `deadline`. Nothing
// when it failed or threw, did not finish in time, or kMaxRunningLookups
// are still running (then `resolve` is not called).
std::optional<Endpoints> resolveBefore(const ResolveFn& resolve, const std::string& host,
                                       const std::string& port,
                                       std::chrono::steady_clock::time_point deadline);

// Lookups started and not yet finished.
int runningLookups();

}  // namespace Standin
