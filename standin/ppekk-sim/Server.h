#pragma once
// The simulator's TCP side: accepts connections and answers their framed
// requests from one Simulator, on the thread that runs the io_context.
// A malformed or oversized frame closes only its own connection.

#include <fstream>
#include <string>

#include <asio.hpp>  // standalone: ASIO_STANDALONE comes from the build

#include "ppekk-sim/Simulator.h"

namespace Standin {

// One line per request received, flushed at once, appended to a file.
class Journal {
public:
    // An empty path records nothing. good() is false when the file cannot
    // be opened.
    explicit Journal(const std::string& path);
    bool good() const { return path_.empty() || out_.good(); }
    void record(const Request& request);

private:
    std::string path_;
    std::ofstream out_;
};

class Server {
public:
    Server(asio::io_context& io, Simulator& simulator, Journal& journal);

    // Binds and starts accepting; returns the bound port. Throws
    // std::system_error when the address cannot be used.
    unsigned short listen(const std::string& host, const std::string& port);

private:
    void accept();

    asio::io_context& io_;
    Simulator& simulator_;
    Journal& journal_;
    asio::ip::tcp::acceptor acceptor_;
};

}  // namespace Standin
