// The social bridge's store-data reply reader from arbitrary text, and the Base64 value it carries: the
// reply's parts come from it, and an accepted value decodes to exactly the bytes its length promises.
#include "FuzzProperty.h"
#include "social/KelvoTransferTexts.h"
#include "social/StoreDataReply.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

int FuzzKelvoStoreValue(const uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const kelvo::StoreDataReply reply = kelvo::ReadStoreDataReply(text);
    RequireProperty(reply.owner.size() <= 15 && reply.data.size() <= size, "the reply's parts come from it");
    std::vector<uint8_t> bytes;
    if (kelvo::DecodeStoreValue(reply.data, bytes)) {
        const std::size_t padding =
            reply.data.size() - std::min(reply.data.size(), reply.data.find_last_not_of('=') + 1);
        RequireProperty(bytes.size() == reply.data.size() / 4 * 3 - padding, "the value's length gives its bytes");
        RequireProperty(kelvo::EncodeStoreValue(bytes).size() == reply.data.size(),
                        "the bytes encode to as long a value");
    }
    return 0;
}
