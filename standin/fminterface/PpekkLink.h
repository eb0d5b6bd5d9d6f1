#pragma once
// One TCP connection to the PPEKK, with every step bounded by a time limit.
// Any failure (refused, timed out, broken, malformed or oversized reply)
// closes the connection. One thread at a time: the library's entry points
// use theirs under its one lock.

#include <chrono>
#include <optional>
#include <string>

#include <asio.hpp>  // standalone: ASIO_STANDALONE comes from the build

#include "fminterface/NameLookup.h"
#include "protocol/Protocol.h"

namespace Standin {

struct Limits {
    // Resolving a host name and connecting, together.
    std::chrono::milliseconds connect;
    // Sending one request and receiving its reply.
    std::chrono::milliseconds read;
};

class PpekkLink {
public:
    // `resolve` turns host names into addresses (see NameLookup.h); a
    // numeric address needs none.
    explicit PpekkLink(ResolveFn resolve = systemResolve) : resolve_(std::move(resolve)) {}
    PpekkLink(const PpekkLink&) = delete;
    PpekkLink& operator=(const PpekkLink&) = delete;

    // Closes any open connection, then connects to "HOST:PORT".
    bool connect(const std::string& host, const Limits& limits);
    // Sends the request and waits for its reply.
    std::optional<Reply> exchange(const Request& request, const Limits& limits);
    // Sends the request without waiting for a reply; failures are ignored.
    void notify(const Request& request, const Limits& limits);
    void close();
    bool isOpen() const { return socket_.is_open(); }

private:
    // Runs the pending operation until `done` or `deadline`; on the latter
    // the connection is closed, which aborts the operation.
    bool await(const bool& done, const std::error_code& ec,
               std::chrono::steady_clock::time_point deadline);
    bool writeAll(const std::string& bytes, std::chrono::steady_clock::time_point deadline);
    bool readExactly(char* data, std::size_t size, std::chrono::steady_clock::time_point deadline);

    ResolveFn resolve_;
    asio::io_context io_;
    asio::ip::tcp::socket socket_{io_};
};

}  // namespace Standin
