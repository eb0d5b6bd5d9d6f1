/*
 * Gives asynchronous Asio operations a blocking form with a deadline: each step starts one
 * operation whose handler sets the locals `ec` and `done`, then await runs io_ until it completes
 * or time is up. A failed await has already closed the socket, so its callers just return.
 * exchange and notify do nothing until connect has succeeded, and again after a failure has closed
 * the link.
 */
#include "fminterface/PpekkLink.h"

#include <array>
#include <string>

namespace Standin {

using Clock = std::chrono::steady_clock;

// The pending handler writes to `done` and `ec` on the caller's stack, so this must not return
// before that handler has run, even after a timeout.
bool PpekkLink::await(const bool& done, const std::error_code& ec, Clock::time_point deadline) {
    // The previous run left io_ stopped when it ran out of work; without a restart the next run
    // would return at once.
    io_.restart();
    const auto now = Clock::now();
    if (deadline > now) io_.run_for(deadline - now);
    if (!done) {
        std::error_code ignored;
        socket_.close(ignored);
        io_.restart();
        io_.run();  // lets the aborted operation finish
        return false;
    }
    if (ec) {
        close();
        return false;
    }
    return true;
}

bool PpekkLink::connect(const std::string& host, const Limits& limits) {
    close();
    const auto parts = splitHostPort(host);
    if (!parts) return false;
    const auto deadline = Clock::now() + limits.connect;

    std::error_code ec;
    bool done = false;
    // A numeric address needs no resolver, and so no resolver thread.
    const auto address = asio::ip::make_address(parts->first, ec);
    unsigned long port = 0;
    if (!ec) {
        try {
            std::size_t used = 0;
            port = std::stoul(parts->second, &used);
            // Rejects trailing text ("80x" gives used 2 of 3) and numbers the cast below would
            // wrap, such as 70000 to 4464.
            if (used != parts->second.size() || port > 65535) return false;
        } catch (const std::exception&) {
            return false;
        }
        socket_.async_connect({address, static_cast<unsigned short>(port)}, [&](const std::error_code& e) {
            ec = e;
            done = true;
        });
        if (!await(done, ec, deadline)) return false;
        // An error here is ignored: the connection works without the option.
        socket_.set_option(asio::ip::tcp::no_delay(true), ec);
        return true;
    }
    ec.clear();

    // A host name: the lookup gets the same deadline and may be abandoned.
    const auto endpoints = resolveBefore(resolve_, parts->first, parts->second, deadline);
    if (!endpoints) return false;
    // Tries the endpoints in turn under the one deadline, so a slow first address leaves less time
    // for the rest.
    asio::async_connect(socket_, *endpoints, [&](const std::error_code& e, const asio::ip::tcp::endpoint&) {
        ec = e;
        done = true;
    });
    if (!await(done, ec, deadline)) return false;
    socket_.set_option(asio::ip::tcp::no_delay(true), ec);
    return true;
}

bool PpekkLink::writeAll(const std::string& bytes, Clock::time_point deadline) {
    std::error_code ec;
    bool done = false;
    asio::async_write(socket_, asio::buffer(bytes), [&](const std::error_code& e, std::size_t) {
        ec = e;
        done = true;
    });
    return await(done, ec, deadline);
}

bool PpekkLink::readExactly(char* data, std::size_t size, Clock::time_point deadline) {
    std::error_code ec;
    bool done = false;
    asio::async_read(socket_, asio::buffer(data, size), [&](const std::error_code& e, std::size_t) {
        ec = e;
        done = true;
    });
    return await(done, ec, deadline);
}

std::optional<Reply> PpekkLink::exchange(const Request& request, const Limits& limits) {
    if (!isOpen()) return std::nullopt;
    const auto frame = encodeRequest(request);
    if (!frame) {
        close();
        return std::nullopt;
    }
    // One deadline covers all three steps: with a limit of 15000 ms, a send that takes 5000 leaves
    // 10000 for header and body together.
    const auto deadline = Clock::now() + limits.read;
    if (!writeAll(*frame, deadline)) return std::nullopt;

    std::array<char, kFrameHeaderSize> header{};
    if (!readExactly(header.data(), header.size(), deadline)) return std::nullopt;
    const auto length = frameBodyLength(header.data());
    // Without a valid length the start of the next frame is unknown, so the stream cannot be
    // reused.
    if (!length) {
        close();
        return std::nullopt;
    }
    std::string body(*length, '\0');
    if (*length > 0 && !readExactly(body.data(), body.size(), deadline)) return std::nullopt;
    auto reply = decodeReply(body);
    if (!reply) close();
    return reply;
}

void PpekkLink::notify(const Request& request, const Limits& limits) {
    if (!isOpen()) return;
    // A request that cannot be encoded is dropped and the connection stays open, unlike in
    // exchange.
    if (const auto frame = encodeRequest(request)) writeAll(*frame, Clock::now() + limits.read);
}

void PpekkLink::close() {
    if (!socket_.is_open()) return;
    std::error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
}

}  // namespace Standin
