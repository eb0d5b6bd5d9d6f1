/*
 * Turns requests and replies into length-prefixed frames and back. One constant table holds the
 * name and signature of each entry, and both encodeRequest() and decodeRequest() check against it,
 * so the two ends accept the same shapes. The encoders build a body and pass it to frame(), which
 * adds the length; on the receiving side splitFrame() cuts a body off the stream and a decoder
 * walks it with Reader. Failure is reported by an empty optional or a status, not by exceptions of
 * its own. No state is kept between calls.
 */
#include "protocol/Protocol.h"

#include <array>
#include <cstdio>

namespace Standin {
namespace {

// The values are the tag bytes on the wire, so changing one breaks peers built with the old value.
enum class Kind : std::uint8_t { integer = 1, text = 2 };

// `name` is what scripts and the journal use; `signature` fixes the number, order and kinds of the
// arguments.
struct EntryInfo {
    Entry entry;
    const char* name;
    std::vector<Kind> signature;
};

// Built on first use and never changed, so pointers to its rows stay valid. Keep the size equal to
// the number of rows: a row left out would have a null name, which entryFromName() must not
// compare.
const std::array<EntryInfo, 7>& entryTable() {
    static const std::array<EntryInfo, 7> table{{
        {Entry::openFM, "openFM", {Kind::text}},
        {Entry::closeFM, "closeFM", {}},
        {Entry::clearDisplay, "clearDisplay", {Kind::integer, Kind::integer, Kind::text}},
        {Entry::getVariableResultObject, "getVariableResultObject", {Kind::integer, Kind::text}},
        {Entry::korektaBloku, "korektaBloku", {Kind::integer, Kind::text}},
        {Entry::paragonEnd, "paragonEnd", {Kind::integer, Kind::integer, Kind::integer}},
        {Entry::destroyParagon, "destroyParagon", {Kind::integer, Kind::integer, Kind::text}},
    }};
    return table;
}

// Takes the raw byte, so a decoder can look up a value from the wire before treating it as an
// Entry.
const EntryInfo* findEntry(std::uint8_t value) {
    for (const auto& info : entryTable()) {
        if (static_cast<std::uint8_t>(info.entry) == value) return &info;
    }
    return nullptr;
}

Kind kindOf(const Arg& arg) {
    return std::holds_alternative<std::int32_t>(arg) ? Kind::integer : Kind::text;
}

// Low byte first: 300 is 0x12C and goes out as 2C 01 00 00. Negative codes arrive here cast to
// unsigned, so -1 goes out as four FF bytes.
void putU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFFu));
}

// Reads from a body, refusing to go past its end.
class Reader {
public:
    // Holds only a view, so the input must outlive the reader. pos_ never passes the size, which
    // keeps `in_.size() - pos_` from wrapping. A failed read leaves the position where it was.
    explicit Reader(std::string_view in) : in_(in) {}
    bool u8(std::uint8_t& v) {
        if (in_.size() - pos_ < 1) return false;
        v = static_cast<std::uint8_t>(in_[pos_++]);
        return true;
    }
    bool u32(std::uint32_t& v) {
        if (in_.size() - pos_ < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) {
            // The inner cast to an unsigned byte matters where char is signed: 0x80 would
            // otherwise be sign-extended and set all the higher bits.
            v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(in_[pos_ + static_cast<std::size_t>(i)]))
                 << (8 * i);
        }
        pos_ += 4;
        return true;
    }
    bool bytes(std::uint32_t n, std::string& v) {
        // Compares with what remains instead of adding n to pos_, so even a length of 4294967295
        // from the wire cannot overflow the test.
        if (in_.size() - pos_ < n) return false;
        v.assign(in_.substr(pos_, n));
        pos_ += n;
        return true;
    }
    bool atEnd() const { return pos_ == in_.size(); }

private:
    std::string_view in_;
    std::size_t pos_ = 0;
};

std::optional<std::string> frame(const std::string& body) {
    // A body of exactly kMaxFrameBody bytes is still accepted.
    if (body.size() > kMaxFrameBody) return std::nullopt;
    std::string out;
    out.reserve(kFrameHeaderSize + body.size());
    putU32(out, static_cast<std::uint32_t>(body.size()));
    out += body;
    return out;
}

// T cannot be deduced from the arguments, so each caller names it. `error` may be null.
template <class T>
std::optional<T> fail(std::string* error, const char* why) {
    if (error) *error = why;
    return std::nullopt;
}

}  // namespace

const char* entryName(Entry entry) {
    // A value outside the table gives "?", so the result is never null and describe() can use it
    // directly.
    const EntryInfo* info = findEntry(static_cast<std::uint8_t>(entry));
    return info ? info->name : "?";
}

std::optional<Entry> entryFromName(std::string_view name) {
    for (const auto& info : entryTable()) {
        if (name == info.name) return info.entry;
    }
    return std::nullopt;
}

// For korektaBloku with an integer and the text "ab" the body is 2 bytes of entry and count, 5 for
// the integer and 1 + 4 + 2 for the text: 14 bytes, or 18 with the header.
std::optional<std::string> encodeRequest(const Request& request) {
    const EntryInfo* info = findEntry(static_cast<std::uint8_t>(request.entry));
    // Equal sizes are what make indexing the signature by argument number valid below. They also
    // keep the count within its one byte.
    if (!info || request.args.size() != info->signature.size()) return std::nullopt;
    std::string body;
    body.push_back(static_cast<char>(request.entry));
    body.push_back(static_cast<char>(request.args.size()));
    for (std::size_t i = 0; i < request.args.size(); ++i) {
        const Arg& arg = request.args[i];
        if (kindOf(arg) != info->signature[i]) return std::nullopt;
        body.push_back(static_cast<char>(kindOf(arg)));
        if (const auto* n = std::get_if<std::int32_t>(&arg)) {
            putU32(body, static_cast<std::uint32_t>(*n));
        } else {
            const auto& text = std::get<std::string>(arg);
            // Checked before the size is narrowed to 32 bits; frame() then checks the body as a
            // whole, since several parts may fit alone but not together.
            if (text.size() > kMaxFrameBody) return std::nullopt;
            putU32(body, static_cast<std::uint32_t>(text.size()));
            body += text;
        }
    }
    return frame(body);
}

// An empty payload and no payload differ on the wire: the first sends flag 1 and length 0, the
// second flag 0 and no length, for a body of 5 bytes.
std::optional<std::string> encodeReply(const Reply& reply) {
    std::string body;
    putU32(body, static_cast<std::uint32_t>(reply.code));
    if (reply.payload) {
        if (reply.payload->size() > kMaxFrameBody) return std::nullopt;
        body.push_back(1);
        putU32(body, static_cast<std::uint32_t>(reply.payload->size()));
        body += *reply.payload;
    } else {
        body.push_back(0);
    }
    return frame(body);
}

std::optional<Request> decodeRequest(std::string_view body, std::string* error) {
    if (body.size() > kMaxFrameBody) return fail<Request>(error, "request too large");
    Reader in(body);
    std::uint8_t entry = 0;
    std::uint8_t count = 0;
    if (!in.u8(entry) || !in.u8(count)) return fail<Request>(error, "request truncated");
    const EntryInfo* info = findEntry(entry);
    if (!info) return fail<Request>(error, "unknown entry point");
    // Once the count agrees, the loop can follow the signature instead of the count from the wire.
    if (count != info->signature.size()) return fail<Request>(error, "wrong argument count");
    Request request;
    request.entry = info->entry;
    for (Kind expected : info->signature) {
        std::uint8_t tag = 0;
        if (!in.u8(tag)) return fail<Request>(error, "request truncated");
        if (tag != static_cast<std::uint8_t>(expected)) return fail<Request>(error, "wrong argument type");
        // One 32-bit read serves both kinds: it is the value of an integer or the length of a
        // text.
        std::uint32_t value = 0;
        if (!in.u32(value)) return fail<Request>(error, "request truncated");
        if (expected == Kind::integer) {
            request.args.emplace_back(static_cast<std::int32_t>(value));
        } else {
            std::string text;
            if (!in.bytes(value, text)) return fail<Request>(error, "text runs past the end");
            request.args.emplace_back(std::move(text));
        }
    }
    // Without this, a body with bytes after its last argument would pass as a good request.
    if (!in.atEnd()) return fail<Request>(error, "trailing bytes after request");
    return request;
}

std::optional<Reply> decodeReply(std::string_view body, std::string* error) {
    if (body.size() > kMaxFrameBody) return fail<Reply>(error, "reply too large");
    Reader in(body);
    std::uint32_t code = 0;
    std::uint8_t flag = 0;
    if (!in.u32(code) || !in.u8(flag)) return fail<Reply>(error, "reply truncated");
    Reply reply;
    // The cast brings the sign back: 0xFFFFFFFF becomes -1.
    reply.code = static_cast<std::int32_t>(code);
    if (flag == 1) {
        std::uint32_t size = 0;
        if (!in.u32(size)) return fail<Reply>(error, "reply truncated");
        std::string payload;
        if (!in.bytes(size, payload)) return fail<Reply>(error, "payload runs past the end");
        reply.payload = std::move(payload);
    } else if (flag != 0) {
        // Only 0 and 1 are accepted, so another flag value cannot be mistaken for a reply without
        // payload.
        return fail<Reply>(error, "bad payload flag");
    }
    if (!in.atEnd()) return fail<Reply>(error, "trailing bytes after reply");
    return reply;
}

std::optional<std::uint32_t> frameBodyLength(const char* header) {
    std::uint32_t n = 0;
    Reader in(std::string_view(header, kFrameHeaderSize));
    // The result needs no check, because the view is exactly the 4 bytes that u32() asks for.
    in.u32(n);
    if (n > kMaxFrameBody) return std::nullopt;
    return n;
}

// With 12 bytes that start with the length 5, the body is bytes 4 to 8 and consumed is 9; the
// other 3 begin the next frame. While the frame is incomplete consumed stays 0, so the caller
// keeps its bytes and tries again with more.
FrameSplit splitFrame(std::string_view stream) {
    FrameSplit split;
    if (stream.size() < kFrameHeaderSize) return split;
    const auto length = frameBodyLength(stream.data());
    // An excessive length is reported as soon as the header is there, without waiting for the
    // body.
    if (!length) {
        split.status = FrameSplit::Status::invalid;
        return split;
    }
    // The subtraction cannot wrap, as the size was found to be at least the header's.
    if (stream.size() - kFrameHeaderSize < *length) return split;
    split.status = FrameSplit::Status::complete;
    // Points into `stream`, so decode or copy it before the underlying buffer changes.
    split.body = stream.substr(kFrameHeaderSize, *length);
    split.consumed = kFrameHeaderSize + *length;
    return split;
}

// A line break inside a text becomes \x0A, so a request stays on one line.
std::string describe(const Request& request) {
    std::string out = entryName(request.entry);
    for (const Arg& arg : request.args) {
        out.push_back(' ');
        if (const auto* n = std::get_if<std::int32_t>(&arg)) {
            out += std::to_string(*n);
            continue;
        }
        out.push_back('"');
        for (char c : std::get<std::string>(arg)) {
            // As an unsigned byte, 0xB3 compares above 0x7E and prints as two hex digits; a
            // negative char would be widened to more.
            const auto b = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out.push_back('\\');
                out.push_back(c);
            } else if (b < 0x20 || b > 0x7E) {
                // Backslash, x, two digits and the terminating zero.
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02X", b);
                out += hex;
            } else {
                out.push_back(c);
            }
        }
        out.push_back('"');
    }
    return out;
}

std::optional<std::pair<std::string, std::string>> splitHostPort(const std::string& text) {
    // The last colon splits, so "a:b:80" gives "a:b" and "80". Whether the port is a number is not
    // checked here.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    std::string host = text.substr(0, colon);
    std::string port = text.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    // Tested after the brackets are gone, so "[]:80" is refused for its empty host.
    if (host.empty() || port.empty()) return std::nullopt;
    return std::make_pair(host, port);
}

}  // namespace Standin
