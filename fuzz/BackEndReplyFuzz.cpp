// The back-end HTTP client's response parser from arbitrary bytes: the first byte sets the size of each
// read (1 to 64), the rest is what the server sends before it closes. Replies follow one another; each
// completed body stays within the body bound and has exactly the announced length when the header gave
// one, and a failed reply keeps nothing.
#include "BKOnline/BKBaseLib/src/BaseLib/BKXHttpProtocol.h"
#include "BKXPlayer/src/Online/HttpReplyFraming.h"
#include "FuzzProperty.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

void CheckCompleted(const BKBaseLib::BKXHttpProtocol& protocol) {
    RequireProperty(static_cast<int64_t>(protocol.GetReceived().size()) <= http_reply::kMaxBodyBytes,
                    "the body is bounded");
    RequireProperty(protocol.GetHeaderText().size() <= http_reply::kMaxHeaderBytes, "the header is bounded");
    const http_reply::ContentLength length = http_reply::ReadContentLength(protocol.GetHeaderText());
    const std::string code = protocol.GetHeader("response_code");
    if (length.present && !http_reply::IsChunked(protocol.GetHeaderText()) && code != "204" && code != "304" &&
        !(code.size() == 3 && code[0] == '1')) {
        RequireProperty(static_cast<int64_t>(protocol.GetReceived().size()) == length.value,
                        "a reply with a length has exactly that length");
    }
}

} // namespace

int FuzzBackEndReply(const uint8_t* data, std::size_t size) {
    if (size < 1 || size > (1u << 20)) {
        return 0;
    }
    const size_t piece = static_cast<size_t>(data[0] % 64) + 1;
    BKBaseLib::BKXHttpProtocol protocol;
    for (size_t at = 1; at < size; at += piece) {
        const size_t count = std::min(piece, size - at);
        if (protocol.ParseResponse(reinterpret_cast<const char*>(data + at), static_cast<int32_t>(count))) {
            CheckCompleted(protocol);
            protocol.ResetResponse();
        }
        if (protocol.Failed()) {
            RequireProperty(protocol.GetReceived().empty(), "a failed reply keeps nothing");
            return 0;
        }
    }
    if (protocol.FinishAtClose()) {
        CheckCompleted(protocol);
    }
    return 0;
}
