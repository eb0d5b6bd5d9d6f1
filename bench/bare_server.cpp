// bench_bare_server PORT: the baseline's server for bench_roundtrip. On
// 127.0.0.1:PORT it takes connections one after the other and answers
// every fixed-size request with a fixed-size reply, the sizes of one B51
// read, until the peer closes. It runs until it is stopped.

#include <asio.hpp>

#include <cstdlib>

#include "BareExchange.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    asio::io_context io;
    const auto port = static_cast<unsigned short>(std::atoi(argv[1]));
    asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), port});
    char in[Bench::kRequestBytes];
    char out[Bench::kReplyBytes] = {};
    for (;;) {
        asio::ip::tcp::socket peer = acceptor.accept();
        peer.set_option(asio::ip::tcp::no_delay(true));
        std::error_code ec;
        for (;;) {
            asio::read(peer, asio::buffer(in, 4), ec);
            if (ec) break;
            asio::read(peer, asio::buffer(in + 4, Bench::kRequestBytes - 4), ec);
            if (ec) break;
            asio::write(peer, asio::buffer(out), ec);
            if (ec) break;
        }
    }
}
