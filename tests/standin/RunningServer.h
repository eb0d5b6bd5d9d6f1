#pragma once
// The simulator's TCP side for tests: a Server on a thread of its own in
// this process, a client's greeting, and waiting for the peer to close.

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <asio.hpp>

#include "ppekk-sim/Server.h"
#include "protocol/Protocol.h"

namespace StandinTest {

// A Server on its own thread, listening on a free loopback port.
class RunningServer {
public:
    explicit RunningServer(Standin::ServerOptions options = {})
        : server_(io_, simulator_, requests_, std::move(options)) {
        port_ = server_.listen("127.0.0.1", "0");
        thread_ = std::thread([this] { io_.run(); });
    }
    ~RunningServer() {
        io_.stop();
        thread_.join();
    }
    asio::ip::tcp::endpoint endpoint() const { return {asio::ip::make_address("127.0.0.1"), port_}; }

private:
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> work_{io_.get_executor()};
    Standin::Simulator simulator_;
    Standin::RequestLog requests_{""};
    Standin::Server server_;
    unsigned short port_ = 0;
    std::thread thread_;
};

// The reply to a greeting on `socket`, or nothing within `limit`.
inline std::optional<Standin::Reply> greet(asio::io_context& io, asio::ip::tcp::socket& socket,
                                    std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const std::string frame = *Standin::encodeRequest({Standin::Entry::openFM, {std::string("x:1")}});
    std::array<char, Standin::kFrameHeaderSize> header{};
    std::string body;
    std::optional<Standin::Reply> reply;
    asio::async_write(socket, asio::buffer(frame), [&](const std::error_code& ec, std::size_t) {
        if (ec) return;
        asio::async_read(socket, asio::buffer(header), [&](const std::error_code& ec, std::size_t) {
            if (ec) return;
            const auto length = Standin::frameBodyLength(header.data());
            if (!length) return;
            body.assign(*length, '\0');
            asio::async_read(socket, asio::buffer(body), [&](const std::error_code& ec, std::size_t) {
                if (!ec) reply = Standin::decodeReply(body);
            });
        });
    });
    io.restart();
    io.run_for(limit);
    return reply;
}

// True when the peer closes `socket` within `limit`; bytes it sends are
// read and dropped.
inline bool closedByPeerWithin(asio::io_context& io, asio::ip::tcp::socket& socket,
                               std::chrono::milliseconds limit) {
    bool closed = false;
    char buf[256];
    std::function<void()> readOn = [&] {
        socket.async_read_some(asio::buffer(buf), [&](const std::error_code& ec, std::size_t) {
            if (ec) {
                closed = true;
                return;
            }
            readOn();
        });
    };
    readOn();
    io.restart();
    io.run_for(limit);
    return closed;
}

}  // namespace StandinTest
