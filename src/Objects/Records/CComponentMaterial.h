#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 148: the material behaviour that level scripts drive; its one value is kept but not used.
class CComponentMaterial : public TComponentData<CComponentMaterial, 148> {
public:
    float value = 0.0f;

    static constexpr auto Fields() { return RecordFields<&CComponentMaterial::value>(); }
};
