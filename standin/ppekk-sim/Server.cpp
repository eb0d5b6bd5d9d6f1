#include "ppekk-sim/Server.h"

#include <array>
#include <memory>
#include <utility>

#include "platform/FilePath.h"

namespace Standin {
namespace {

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(asio::ip::tcp::socket socket, Simulator& simulator, RequestLog& requests, const ServerOptions& options)
        : socket_(std::move(socket)), idle_(socket_.get_executor()), simulator_(simulator), requests_(requests),
          idleTimeout_(options.idleTimeout), now_(options.now) {}

    // The idle time starts when the connection opens and starts over with
    // each complete request, before its reply goes out: a reply not taken
    // counts as idle time too.
    void start() {
        watchIdle();
        readHeader();
    }

private:
    void readHeader() {
        asio::async_read(socket_, asio::buffer(header_),
                         [self = shared_from_this()](const std::error_code& ec, std::size_t) {
                             if (ec) return self->close();
                             self->readBody();
                         });
    }

    void watchIdle() {
        if (idleTimeout_.count() <= 0) return;
        idleSince_ = now_();
        lookAfter(idleTimeout_);
    }

    // The timer says when to look; the clock says how long the connection
    // has been idle.
    void lookAfter(std::chrono::steady_clock::duration wait) {
        idle_.expires_after(wait);
        idle_.async_wait([self = shared_from_this()](const std::error_code& ec) {
            if (ec) return;
            const auto idle = self->now_() - self->idleSince_;
            if (idle >= self->idleTimeout_) return self->close();
            self->lookAfter(self->idleTimeout_ - idle);
        });
    }

    void readBody() {
        const auto length = frameBodyLength(header_.data());
        if (!length) return close();
        body_.assign(*length, '\0');
        asio::async_read(socket_, asio::buffer(body_),
                         [self = shared_from_this()](const std::error_code& ec, std::size_t) {
                             if (ec) return self->close();
                             self->serve();
                         });
    }

    void serve() {
        const auto request = decodeRequest(body_);
        if (!request) return close();
        watchIdle();
        requests_.record(*request);
        const Outcome outcome = simulator_.handle(*request);
        // A stalled PPEKK keeps the connection and answers nothing.
        if (outcome.kind == Outcome::Kind::stall) return readHeader();
        if (outcome.kind != Outcome::Kind::answer) return close();
        const auto frame = encodeReply(outcome.reply);
        if (!frame) return close();
        reply_ = *frame;
        asio::async_write(socket_, asio::buffer(reply_),
                          [self = shared_from_this()](const std::error_code& ec, std::size_t) {
                              if (ec) return self->close();
                              self->readHeader();
                          });
    }

    // Ends the pending read or write and the idle wait, so nothing keeps
    // the session, and its descriptor, alive.
    void close() {
        std::error_code ignored;
        idle_.cancel();
        socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

    asio::ip::tcp::socket socket_;
    asio::steady_timer idle_;
    Simulator& simulator_;
    RequestLog& requests_;
    std::chrono::milliseconds idleTimeout_;
    std::function<std::chrono::steady_clock::time_point()> now_;
    std::chrono::steady_clock::time_point idleSince_;
    std::array<char, kFrameHeaderSize> header_{};
    std::string body_;
    std::string reply_;
};

// How the listening socket holds its port. Windows lets any local process
// bind a port that was bound with SO_REUSEADDR, and so take the PPEKK's
// connections: there the port is held with SO_EXCLUSIVEADDRUSE, which
// refuses every other bind. POSIX's SO_REUSEADDR never lets a second socket
// listen on the port, and lets the simulator listen again at once on a port
// whose last connections still wait out their time.
#ifdef _WIN32
using ListenAlone = asio::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>;
#else
using ListenAlone = asio::ip::tcp::acceptor::reuse_address;
#endif

}  // namespace

RequestLog::RequestLog(const std::string& path) : path_(path) {
    if (!path_.empty()) out_.open(Zorv::Platform::filePath(path_), std::ios::binary | std::ios::app);
}

void RequestLog::record(const Request& request) {
    if (path_.empty()) return;
    out_ << describe(request) << '\n';
    out_.flush();
}

Server::Server(asio::io_context& io, Simulator& simulator, RequestLog& requests,
               ServerOptions options)
    : io_(io), simulator_(simulator), requests_(requests), options_(std::move(options)),
      acceptor_(io), acceptRetry_(io) {}

unsigned short Server::listen(const std::string& host, const std::string& port) {
    asio::ip::tcp::resolver resolver(io_);
    const auto endpoint = resolver.resolve(host, port).begin()->endpoint();
    acceptor_.open(endpoint.protocol());
    acceptor_.set_option(ListenAlone(true));
    acceptor_.bind(endpoint);
    acceptor_.listen();
    accept();
    return acceptor_.local_endpoint().port();
}

void Server::accept() {
    acceptor_.async_accept([this](const std::error_code& ec, asio::ip::tcp::socket socket) {
        if (ec == asio::error::operation_aborted) return;
        if (ec) return retryAccept(ec);
        acceptDelay_ = std::chrono::milliseconds(0);
        std::make_shared<Session>(std::move(socket), simulator_, requests_, options_)
            ->start();
        accept();
    });
}

void Server::retryAccept(const std::error_code& error) {
    acceptDelay_ = nextAcceptRetry(acceptDelay_);
    if (options_.onAcceptError) options_.onAcceptError(error, acceptDelay_);
    acceptRetry_.expires_after(acceptDelay_);
    acceptRetry_.async_wait([this](const std::error_code& ec) {
        if (!ec) accept();
    });
}

}  // namespace Standin
