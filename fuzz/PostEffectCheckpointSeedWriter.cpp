// Writes the seeds of the post effects' checkpoint fuzz target into the folder given: blocks saved with running
// animations, blocks of slots that do not exist here, and blocks whose lengths or entry counts are wrong.
#include "PostEffectCheckpointFuzz.h"
#include "WriteSeed.h"

#include "Data/CDataStream.h"
#include "Render/PostEffects/CPostEffect.h"

#include <string>

namespace {

std::string savedPostEffectSeed(const CPostEffectManager& manager) {
    CDataStream stream(256);
    manager.Save(stream);
    return {stream.GetData(), static_cast<std::size_t>(stream.GetSize())};
}

} // namespace

bool WritePostEffectCheckpointSeeds(const std::filesystem::path& folder) {
    const std::unique_ptr<CPostEffectManager> manager = MakeCheckpointFuzzManager();
    const std::string idle = savedPostEffectSeed(*manager);
    manager->GetEffect(9)->AnimateParameter("fFocus", 0.25f, 0.75f, 2.0f);
    manager->GetEffect(9)->SetEnabled(true);
    manager->GetEffect(13)->AnimateParameter("fBlurStep", 0.0f, 3.0f, 0.5f);
    const std::string animated = savedPostEffectSeed(*manager);
    // Slot 9's length lies after nine lengths of empty or one-byte slots.
    const std::size_t dofLength = animated.find(std::string("\x01\x01", 2)) - 4;
    std::string padded = animated;
    padded[dofLength + 3] = static_cast<char>(padded[dofLength + 3] + 5);
    padded.insert(dofLength + 4, "\x01\x00\x00\x00\x00", 5);
    std::string overlong = animated;
    overlong[dofLength] = '\x7F';
    std::string negative = animated;
    negative[dofLength] = '\xFF';
    std::string manyEntries = animated;
    manyEntries[dofLength + 6] = '\xFF';
    return fuzzseeds::WriteSeeds(folder, {{"idle.bin", idle},
                                          {"animated.bin", animated},
                                          {"padded.bin", padded},
                                          {"overlong.bin", overlong},
                                          {"negative.bin", negative},
                                          {"many-entries.bin", manyEntries},
                                          {"cut.bin", animated.substr(0, animated.size() / 2)},
                                          {"empty.bin", ""}});
}
