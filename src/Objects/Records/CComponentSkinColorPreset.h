#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>
#include <vector>

// A colour preset of player skins.
struct CContainerColor {
    // In stream order
    std::array<uint8_t, 4> channels{};

    static constexpr auto Fields() { return RecordFields<&CContainerColor::channels>(); }
};

// Type id 134: the colour presets of player skins (template 240018).
class CComponentSkinColorPreset : public TComponentData<CComponentSkinColorPreset, 134> {
public:
    std::vector<CContainerColor> colors;

    static constexpr auto Fields() { return RecordFields<&CComponentSkinColorPreset::colors>(); }
};
