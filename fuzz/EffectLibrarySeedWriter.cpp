// Writes the seed corpus of the effect-library fuzz target into the folder given as the argument: one
// library per layout version with emitters of every shape and force kind, with and without a dictionary,
// and one seed per kind of damage the reader refuses.
#include "WriteSeed.h"

#include "lumet/EmitterShapes.h"
#include "lumet/ForceFields.h"

#include "tools/effects/CEffectsLibraryWriter.h"

#include <cstdint>
#include <string>

namespace {

lumet::SEffectRecord EffectLibrarySeedEffect() {
    lumet::SEffectRecord effect{"blast", {}};
    for (int kind = 0; kind <= 4; ++kind) {
        lumet::SEmitterDefinition& emitter = effect.emitters.emplace_back();
        emitter.name = "emitter";
        emitter.shape = lumet::CreateEmitterShape(kind);
        emitter.forceFields = {lumet::CreateForceField(kind % 4 + 1, nullptr)};
        emitter.materialParameters = {{"DiffuseMap", 2, 0, "a.tga", 0, 0.0f}};
        emitter.sounds = {{"boom", 0, 0, 0, false}};
        emitter.frames.assign(static_cast<size_t>(kind), lumet::SParticleFrame{});
        emitter.sizeCurve = {true, {0.0f}, {{{1, 1}}}};
    }
    return effect;
}

void PatchEffectLibrarySeedWord(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    }
}

} // namespace

bool WriteEffectLibrarySeeds(const std::filesystem::path& folder) {
    std::vector<fuzzseeds::SeedFile> seeds;
    const lumet::SEffectRecord effect = EffectLibrarySeedEffect();
    for (const uint32_t version :
         {0x20006u, 0x20009u, 0x2000Au, 0x2000Cu, 0x2000Du, 0x2000Fu, 0x20010u, 0x20012u, 0x20013u, 0x20014u}) {
        for (const bool dictionary : {true, false}) {
            tools::CEffectsLibraryWriter writer(version, dictionary);
            writer.AddEffect(effect);
            writer.AddEffect("blast_low", effect);
            seeds.push_back({"version_" + std::to_string(version) + (dictionary ? "_dictionary" : "_inline") + ".bin",
                             writer.Write()});
        }
    }
    tools::CEffectsLibraryWriter writer(0x20014, false);
    writer.AddEffect(effect);
    const std::string good = writer.Write();
    // The one entry: version, unused word, count N at 8, name length at 12, name, offset, block size S.
    std::string hugeCount = good;
    PatchEffectLibrarySeedWord(hugeCount, 8, 0x7FFFFFFF);
    std::string hugeName = good;
    PatchEffectLibrarySeedWord(hugeName, 12, 0xFFFFFFFF);
    std::string offsetPastBlock = good;
    PatchEffectLibrarySeedWord(offsetPastBlock, 21, 0x00FFFFFF);
    std::string hugeBlock = good;
    PatchEffectLibrarySeedWord(hugeBlock, 25, 0x7FFFFFFF);
    seeds.push_back({"damaged_count.bin", hugeCount});
    seeds.push_back({"damaged_name_length.bin", hugeName});
    seeds.push_back({"damaged_offset.bin", offsetPastBlock});
    seeds.push_back({"damaged_block_size.bin", hugeBlock});
    seeds.push_back({"damaged_cut.bin", good.substr(0, good.size() / 2)});
    // An effect of one emitter of empty inline strings whose shape kind, at byte 32, is 7.
    std::string shapeKind(36, '\0');
    shapeKind[7] = 1;
    shapeKind[35] = 7;
    tools::CEffectsLibraryWriter raw(0x20014, false);
    raw.AddRawEffect("shape_kind", shapeKind);
    seeds.push_back({"damaged_shape_kind.bin", raw.Write()});
    return fuzzseeds::WriteSeeds(folder, seeds);
}
