#include "fminterface/NameLookup.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "fminterface/ModulePin.h"

namespace Standin {
namespace {

// Trivially destructible, so a lookup still running at process exit can
// count itself out after static destruction.
std::atomic<int> running{0};

// Shared by the caller and the lookup's thread; the last one frees it.
struct Lookup {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    Endpoints endpoints;
};

}  // namespace

Endpoints systemResolve(const std::string& host, const std::string& port) {
    asio::io_context io;
    asio::ip::tcp::resolver resolver(io);
    std::error_code ec;
    const auto results = resolver.resolve(host, port, ec);
    Endpoints endpoints;
    if (!ec) {
        for (const auto& entry : results) endpoints.push_back(entry.endpoint());
    }
    return endpoints;
}

int runningLookups() { return running.load(); }

std::optional<Endpoints> resolveBefore(const ResolveFn& resolve, const std::string& host,
                                       const std::string& port,
                                       std::chrono::steady_clock::time_point deadline) {
    if (running.fetch_add(1) >= kMaxRunningLookups) {
        running.fetch_sub(1);
        return std::nullopt;
    }
    // The thread may outlive the caller and run this module's code after
    // its host has let go of the library.
    static const bool pinned = (pinThisModule(), true);
    (void)pinned;
    auto lookup = std::make_shared<Lookup>();
    try {
        std::thread([lookup, resolve, host, port] {
            Endpoints found;
            try {
                found = resolve(host, port);
            } catch (...) {
                found.clear();
            }
            {
                std::lock_guard lock(lookup->mutex);
                lookup->endpoints = std::move(found);
                lookup->done = true;
            }
            lookup->finished.notify_all();
            running.fetch_sub(1);
        }).detach();
    } catch (const std::system_error&) {
        running.fetch_sub(1);
        return std::nullopt;
    }
    std::unique_lock lock(lookup->mutex);
    if (!lookup->finished.wait_until(lock, deadline, [&] { return lookup->done; })) return std::nullopt;
    if (lookup->endpoints.empty()) return std::nullopt;
    return std::move(lookup->endpoints);
}

}  // namespace Standin
