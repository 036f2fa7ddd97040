// Reads arbitrary bytes as the post effects' checkpoint block. Loading never reads outside the data, and what
// it loaded saves as a block that loads back to the same state.
#include "PostEffectCheckpointFuzz.h"
#include "FuzzProperty.h"

#include "Data/CDataStream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Copies the bytes out because the stream that holds them ends with this call.
std::vector<char> savedCheckpointBlock(const CPostEffectManager& manager) {
    CDataStream stream(256);
    manager.Save(stream);
    return {stream.GetData(), stream.GetData() + stream.GetSize()};
}

} // namespace

int FuzzPostEffectCheckpoint(const std::uint8_t* data, std::size_t size) {
    // The cap also keeps the size within int for the stream.
    if (size > (1u << 16)) {
        return 0;
    }
    const std::unique_ptr<CPostEffectManager> manager = MakeCheckpointFuzzManager();
    std::vector<char> bytes(data, data + size);
    CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    // Damaged input must still be answered with 1. It need not be read to its end, so only the
    // position is checked here.
    RequireProperty(manager->Load(stream) == 1, "Load answers 1");
    RequireProperty(stream.GetPosition() >= 0 && stream.GetPosition() <= stream.GetSize(), "position inside the data");

    // The input itself is never compared, since damaged bytes need not survive a load. The first
    // save is the reference, and a fresh manager must reproduce it.
    const std::vector<char> saved = savedCheckpointBlock(*manager);
    const std::unique_ptr<CPostEffectManager> reloaded = MakeCheckpointFuzzManager();
    std::vector<char> copy = saved;
    CDataStream reading(copy.data(), static_cast<int>(copy.size()), false);
    reloaded->Load(reading);
    RequireProperty(reading.GetPosition() == reading.GetSize() && !reading.HasOverrun(), "a saved block reads whole");
    const std::vector<char> again = savedCheckpointBlock(*reloaded);
    // Sizes are compared first, so memcmp never reads past the shorter block.
    RequireProperty(again.size() == saved.size() && std::memcmp(again.data(), saved.data(), saved.size()) == 0,
                    "a saved block loads back to the same state");
    return 0;
}
