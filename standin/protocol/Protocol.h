#pragma once
// The wire protocol between the stand-in interface library and the PPEKK
// simulator. Every message is a frame: a 4-byte little-endian body length,
// then the body. Bodies carry raw bytes, so texts pass unchanged (zero
// bytes and Windows-1250 included).
//
// Request body: entry (1 byte), argument count (1 byte), then per argument
// a tag (1 = 32-bit integer, 4 bytes little-endian; 2 = text, 4-byte
// little-endian length then the bytes). Each entry has a fixed signature.
// Reply body: response code (4 bytes little-endian, signed), then a flag
// byte: 0 = no payload, 1 = payload with a 4-byte length and its bytes.
//
// Decoders accept exactly one well-formed body and nothing else: unknown
// entries or tags, wrong signatures, lengths that run past the end and
// trailing bytes are all errors. They never read outside the input.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Standin {

// Largest body a frame may carry.
inline constexpr std::size_t kMaxFrameBody = 64 * 1024;
inline constexpr std::size_t kFrameHeaderSize = 4;

// The entry points that travel to the PPEKK. The four result-object calls
// stay inside the library.
enum class Entry : std::uint8_t {
    openFM = 1,  // the greeting; argument: host text
    closeFM = 2,  // a notice, never answered
    clearDisplay = 3,
    getVariableResultObject = 4,  // arguments: devNum, name
    korektaBloku = 5,
    paragonEnd = 6,
    destroyParagon = 7,
};

const char* entryName(Entry entry);
std::optional<Entry> entryFromName(std::string_view name);

using Arg = std::variant<std::int32_t, std::string>;

struct Request {
    Entry entry = Entry::openFM;
    std::vector<Arg> args;
    bool operator==(const Request&) const = default;
};

struct Reply {
    std::int32_t code = 0;
    std::optional<std::string> payload;
    bool operator==(const Reply&) const = default;
};

// Whole frames (header and body). Empty when the body would exceed
// kMaxFrameBody or the request does not match its entry's signature.
std::optional<std::string> encodeRequest(const Request& request);
std::optional<std::string> encodeReply(const Reply& reply);

// Body decoders. On failure they return nothing and, when `error` is
// given, say why.
std::optional<Request> decodeRequest(std::string_view body, std::string* error = nullptr);
std::optional<Reply> decodeReply(std::string_view body, std::string* error = nullptr);

// Body length announced by a frame header; empty when it exceeds
// kMaxFrameBody. `header` must hold kFrameHeaderSize bytes.
std::optional<std::uint32_t> frameBodyLength(const char* header);

// Splits the first frame off a byte stream.
struct FrameSplit {
    enum class Status { complete, incomplete, invalid };
    Status status = Status::incomplete;
    std::string_view body;  // valid when complete; points into the input
    std::size_t consumed = 0;  // header plus body when complete
};
FrameSplit splitFrame(std::string_view stream);

// The journal's text for a request: entry name, then the arguments
// separated by spaces; integers in decimal, texts in double quotes with
// backslash, quote and bytes outside printable ASCII escaped as \xNN.
std::string describe(const Request& request);

// Splits "HOST:PORT" at the last colon; brackets around an IPv6 host are
// removed. Empty when either part is missing.
std::optional<std::pair<std::string, std::string>> splitHostPort(const std::string& text);

}  // namespace Standin
