/*
 * Picks a free loopback port, starts the simulator on it and polls by connecting until something
 * accepts, so that the library is loaded only once the port answers.
 */
#include "SimLauncher.h"

#include <asio.hpp>

namespace Bench {

bool waitListening(unsigned short port, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    asio::io_context io;
    while (std::chrono::steady_clock::now() < deadline) {
        asio::ip::tcp::socket s(io);
        std::error_code ec;
        s.connect({asio::ip::make_address("127.0.0.1"), port}, ec);
        if (!ec) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// These initialisers run in the class's declaration order: the port makes the host text, the host
// goes into the simulator's arguments, and only a started process is waited for.
LoopbackSim::LoopbackSim(std::vector<std::string> args)
    : config("/nonexistent-folder-for-bench"), port_(Zorv::Testing::freePort()), host_("127.0.0.1:" + std::to_string(port_)),
      sim_(listening(host_, std::move(args))),
      ready_(sim_.started() && waitListening(port_, std::chrono::seconds(5))) {
    if (!ready_) return;
    library = Zorv::FmLibrary::load(Zorv::Platform::exeFolder());
    config.host = host_;
}

std::vector<std::string> LoopbackSim::listening(const std::string& host, std::vector<std::string> args) {
    args.insert(args.begin(), {"--listen", host});
    return args;
}

}  // namespace Bench
