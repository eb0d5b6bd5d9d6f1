#pragma once
// A loopback port for a program that will listen on it, for the tests and
// the benchmarks that start the simulator. Include it where Asio is built.

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

namespace Zorv::Testing {

// A loopback port that nothing listens on at the moment of asking.
inline unsigned short freePort() {
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    return acceptor.local_endpoint().port();
}

}  // namespace Zorv::Testing
