#pragma once
// An output stream onto standard output or error that hands whole lines
// to Platform::writeStandardStream, so UTF-8 text shows as characters on
// a Windows console and stays UTF-8 bytes in a pipe or a file.

#include <ostream>
#include <streambuf>
#include <string>

#include "platform/Console.h"

namespace Zorv {

class ConsoleStreamBuf final : public std::streambuf {
public:
    explicit ConsoleStreamBuf(Platform::StandardStream which) : which_(which) {}
    ~ConsoleStreamBuf() override { flushPending(); }
    ConsoleStreamBuf(const ConsoleStreamBuf&) = delete;
    ConsoleStreamBuf& operator=(const ConsoleStreamBuf&) = delete;

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        pending_ += traits_type::to_char_type(c);
        if (c == '\n') flushPending();
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        pending_.append(s, static_cast<std::size_t>(n));
        if (pending_.find('\n') != std::string::npos) flushPending();
        return n;
    }
    int sync() override {
        flushPending();
        return 0;
    }

private:
    // Whole characters only: a line ends on "\n", never inside a UTF-8
    // sequence.
    void flushPending() {
        if (pending_.empty()) return;
        Platform::writeStandardStream(which_, pending_);
        pending_.clear();
    }

    Platform::StandardStream which_;
    std::string pending_;
};

class ConsoleStream final : public std::ostream {
public:
    explicit ConsoleStream(Platform::StandardStream which) : std::ostream(nullptr), buf_(which) {
        rdbuf(&buf_);
    }

private:
    ConsoleStreamBuf buf_;
};

}  // namespace Zorv
