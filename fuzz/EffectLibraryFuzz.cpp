// Loads arbitrary bytes as a particle-effect library ("effects.bin") over a library already loaded, then
// reads the record of every effect it names. A refused library must leave the old one in place, no read
// may leave the data, and a record that fails leaves its effect without emitters.
#include "Data/CDataStream.h"
#include "FuzzProperty.h"
#include "Render/CEffectsManager.h"
#include "lumet/EffectRecordReader.h"

#include "tools/render/EffectLibraryWriter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

int FuzzEffectLibrary(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    CEffectsManager manager;
    const std::string kept = tools::WriteEffectLibrary({"kept"});
    RequireProperty(manager.LoadLibrary(reinterpret_cast<const uint8_t*>(kept.data()), kept.size()),
                    "the first library loads");
    if (!manager.LoadLibrary(data, size)) {
        RequireProperty(manager.GetEffectCount() == 1 && manager.GetEffectName(0) == "kept",
                        "a refused library keeps the old one");
        return 0;
    }
    for (int32_t i = 0; i < manager.GetEffectCount() && i < 64; ++i) {
        const std::unique_ptr<CDataStream> reader = manager.FindEffect(manager.GetEffectName(i));
        RequireProperty(reader != nullptr, "every named effect is found");
        lumet::SEffectRecord effect;
        const bool read = lumet::ReadEffectRecord(*reader, manager.GetVersion(), effect);
        RequireProperty(reader->GetPosition() >= 0 && reader->GetPosition() <= reader->GetSize(),
                        "the reader stays inside the block");
        RequireProperty(read || effect.emitters.empty(), "a damaged record leaves the effect empty");
        for (const lumet::SEmitterDefinition& emitter : effect.emitters) {
            RequireProperty(emitter.shape != nullptr, "every emitter has a shape");
            RequireProperty(emitter.frames.size() <= lumet::SEmitterDefinition::kMaxFrames, "at most 16 frames");
        }
    }
    return 0;
}
