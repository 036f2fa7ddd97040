#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 148: a material setting.
class CComponentMaterial : public TComponentData<CComponentMaterial, 148> {
public:
    float value = 0.0f;

    static constexpr auto Fields() { return RecordFields<&CComponentMaterial::value>(); }
};
