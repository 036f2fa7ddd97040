#include "tools/render/EffectLibraryWriter.h"

#include "tools/effects/CEffectsLibraryWriter.h"

namespace tools {

std::string WriteEffectLibrary(const std::vector<std::string>& names, uint32_t version) {
    CEffectsLibraryWriter writer(version, false);
    for (const std::string& name : names) {
        writer.AddEffect(lumet::SEffectRecord{name, {}});
    }
    return writer.Write();
}

} // namespace tools
