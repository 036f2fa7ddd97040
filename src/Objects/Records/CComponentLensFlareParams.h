#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>

// Type id 138: the lens flare parameters (20 bytes); the object lives outside zones.
class CComponentLensFlareParams : public TComponentData<CComponentLensFlareParams, 138> {
public:
    std::array<float, 5> values{};

    static constexpr auto Fields() { return RecordFields<&CComponentLensFlareParams::values>(); }
};
