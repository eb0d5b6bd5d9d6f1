// Feeds arbitrary bytes to the stand-ins' frame splitter and body decoders.
// Besides memory errors it checks that whatever decodes encodes back to the
// very same bytes, so no two inputs decode alike.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "protocol/Protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const Standin::FrameSplit split = Standin::splitFrame(input);
    if (split.status == Standin::FrameSplit::Status::complete &&
        (split.consumed > input.size() || split.body.size() + Standin::kFrameHeaderSize != split.consumed)) {
        std::abort();
    }

    if (const auto reply = Standin::decodeReply(input)) {
        const auto frame = Standin::encodeReply(*reply);
        if (!frame || frame->substr(Standin::kFrameHeaderSize) != input) std::abort();
    }
    if (const auto request = Standin::decodeRequest(input)) {
        const auto frame = Standin::encodeRequest(*request);
        if (!frame || frame->substr(Standin::kFrameHeaderSize) != input) std::abort();
        (void)Standin::describe(*request);
    }
    return 0;
}
