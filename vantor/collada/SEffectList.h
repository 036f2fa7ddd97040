#pragma once

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/DatabaseRecords.h"

#include <cstdint>
#include <vector>

namespace vantor::collada {

// The effects one material renderer is built from, in order: the effect asked for, then whatever the factory's
// collectEffects adds. Techniques of later effects join those of the earlier ones by name; parameters by name.
// Each entry keeps its database loaded while the renderer is built.
struct SEffectList {
    struct SEntry {
        CColladaDatabase database;
        TResRef<SEffect> effect;
    };
    std::vector<SEntry> entries;
};

// Which effect technique stands behind each renderer technique of one entry: count names, and the selected
// variant's row of count technique indices. A count of 0 means the effect's techniques are taken as they are.
struct STechniqueMap {
    std::vector<const char*> names;
    const uint8_t* row = nullptr;
    uint32_t count = 0;
};

} // namespace vantor::collada
