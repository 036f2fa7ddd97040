/*
 * Serialises a profile into a stream and returns its bytes; the counts are written as given,
 * without a check against the number of flags.
 */
#include "tools/data/MpProfileWriter.h"

#include "Data/CDataStream.h"

namespace tools {

std::string MpProfilePayload(const MpProfileContent& content) {
    CDataStream stream(1024);
    for (const int32_t count : content.counts) {
        stream.WriteInt(count);
    }
    stream.WriteInt(content.coins);
    stream.WriteInt(content.experience);
    // Rounds up to whole bytes: 10 flags take 2 bytes, and flag 9 lands in byte 1, bit 1.
    std::vector<uint8_t> bits((content.purchased.size() + 7) / 8, 0);
    for (size_t k = 0; k < content.purchased.size(); ++k) {
        if (content.purchased[k]) {
            bits[k / 8] = static_cast<uint8_t>(bits[k / 8] | (1u << (k % 8)));
        }
    }
    stream.WriteBytes(bits.data(), static_cast<int>(bits.size()));
    return {stream.GetData(), static_cast<size_t>(stream.GetSize())};
}

} // namespace tools
