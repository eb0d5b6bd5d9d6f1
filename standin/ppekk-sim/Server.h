#pragma once
// The simulator's TCP side: accepts connections and answers their framed
// requests from one Simulator, on the thread that runs the io_context.
// A malformed or oversized frame closes only its own connection.
//
// Threads: the server, every session and the Simulator and RequestLog they
// share run on the one thread that runs the io_context, one handler at a
// time, so sessions take no lock; call listen() before that thread runs it,
// or on it. Run the io_context on one thread only. Processes: any number of
// clients (a stand-in library in each program) may be connected at once;
// each connection is a session of its own, and their requests are served
// in the order they complete, each whole, against the one state.

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>

#include <asio.hpp>  // standalone: ASIO_STANDALONE comes from the build

#include "ppekk-sim/Simulator.h"

namespace Standin {

// The simulator's request log (--journal): one line per request received,
// flushed at once, appended to a file.
class RequestLog {
public:
    // An empty path records nothing. good() is false when the file cannot
    // be opened.
    explicit RequestLog(const std::string& path);
    bool good() const { return path_.empty() || out_.good(); }
    void record(const Request& request);

private:
    std::string path_;
    std::ofstream out_;
};

struct ServerOptions {
    // A connection that brings no complete request, or does not take its
    // reply, for this long is closed: counted from its opening and from
    // each complete request. Zero: never.
    std::chrono::milliseconds idleTimeout{60000};
    // The clock that idle time is measured on. A test gives its own, which
    // moves only when the test moves it; the server's timers then only say
    // when to look at it.
    std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
    // Told of every failed accept (for example when the process is out of
    // file descriptors) and how long the server waits before trying again
    // (Server::nextAcceptRetry).
    std::function<void(const std::error_code&, std::chrono::milliseconds retryIn)> onAcceptError;
};

class Server {
public:
    static constexpr std::chrono::milliseconds kFirstAcceptRetry{10};
    static constexpr std::chrono::milliseconds kMaxAcceptRetry{1000};

    // How long to wait after a failed accept, when the wait before it was
    // `previous` (zero after an accept that succeeded): kFirstAcceptRetry,
    // then twice the wait before, up to kMaxAcceptRetry. Trying again at
    // once would spin for as long as the cause lasts.
    static constexpr std::chrono::milliseconds nextAcceptRetry(std::chrono::milliseconds previous) {
        return previous.count() <= 0 ? kFirstAcceptRetry : std::min(previous * 2, kMaxAcceptRetry);
    }

    Server(asio::io_context& io, Simulator& simulator, RequestLog& requests,
           ServerOptions options = {});

    // Binds and starts accepting; returns the bound port. Throws
    // std::system_error when the address cannot be used.
    unsigned short listen(const std::string& host, const std::string& port);

private:
    void accept();
    void retryAccept(const std::error_code& error);

    asio::io_context& io_;
    Simulator& simulator_;
    RequestLog& requests_;
    ServerOptions options_;
    asio::ip::tcp::acceptor acceptor_;
    asio::steady_timer acceptRetry_;
    std::chrono::milliseconds acceptDelay_{0};
};

}  // namespace Standin
