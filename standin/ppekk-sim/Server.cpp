#include "ppekk-sim/Server.h"

#include <array>
#include <memory>

namespace Standin {
namespace {

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(asio::ip::tcp::socket socket, Simulator& simulator, Journal& journal)
        : socket_(std::move(socket)), simulator_(simulator), journal_(journal) {}

    void readHeader() {
        asio::async_read(socket_, asio::buffer(header_),
                         [self = shared_from_this()](const std::error_code& ec, std::size_t) {
                             if (!ec) self->readBody();
                         });
    }

private:
    void readBody() {
        const auto length = frameBodyLength(header_.data());
        if (!length) return close();
        body_.assign(*length, '\0');
        asio::async_read(socket_, asio::buffer(body_),
                         [self = shared_from_this()](const std::error_code& ec, std::size_t) {
                             if (!ec) self->serve();
                         });
    }

    void serve() {
        const auto request = decodeRequest(body_);
        if (!request) return close();
        journal_.record(*request);
        const Outcome outcome = simulator_.handle(*request);
        if (outcome.kind != Outcome::Kind::answer) return close();
        const auto frame = encodeReply(outcome.reply);
        if (!frame) return close();
        reply_ = *frame;
        asio::async_write(socket_, asio::buffer(reply_),
                          [self = shared_from_this()](const std::error_code& ec, std::size_t) {
                              if (!ec) self->readHeader();
                          });
    }

    void close() {
        std::error_code ignored;
        socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

    asio::ip::tcp::socket socket_;
    Simulator& simulator_;
    Journal& journal_;
    std::array<char, kFrameHeaderSize> header_{};
    std::string body_;
    std::string reply_;
};

}  // namespace

Journal::Journal(const std::string& path) : path_(path) {
    if (!path_.empty()) out_.open(path_, std::ios::binary | std::ios::app);
}

void Journal::record(const Request& request) {
    if (path_.empty()) return;
    out_ << describe(request) << '\n';
    out_.flush();
}

Server::Server(asio::io_context& io, Simulator& simulator, Journal& journal)
    : io_(io), simulator_(simulator), journal_(journal), acceptor_(io) {}

unsigned short Server::listen(const std::string& host, const std::string& port) {
    asio::ip::tcp::resolver resolver(io_);
    const auto endpoint = resolver.resolve(host, port).begin()->endpoint();
    acceptor_.open(endpoint.protocol());
    acceptor_.set_option(asio::ip::tcp::acceptor::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen();
    accept();
    return acceptor_.local_endpoint().port();
}

void Server::accept() {
    acceptor_.async_accept([this](const std::error_code& ec, asio::ip::tcp::socket socket) {
        if (ec == asio::error::operation_aborted) return;
        if (!ec) std::make_shared<Session>(std::move(socket), simulator_, journal_)->readHeader();
        accept();
    });
}

}  // namespace Standin
