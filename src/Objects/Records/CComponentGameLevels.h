#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>
#include <vector>

// A campaign level.
struct CContainerLevel {
    // Not used by the catalogue
    vantor::core::stringc name;
    // Index into the application's level file names
    int32_t levelFileIndex = 0;
    // Without the ".bsprite" extension
    vantor::core::stringc spriteName;
    vantor::core::stringc loadingName;
    vantor::core::stringc nameKey;
    // Also looked up as a text key
    vantor::core::stringc levelKey;
    vantor::core::stringc locationKey;
    vantor::core::stringc climateKey;
    vantor::core::stringc allianceKey;
    std::array<int32_t, 3> imageFrames{};
    // Bit 0 of its flags
    bool flag0 = false;
    // Bit 1 of its flags
    bool flag1 = false;
    // False leaves it out of the catalogue
    bool listed = false;

    static constexpr auto Fields() {
        using C = CContainerLevel;
        return RecordFields<&C::name, &C::levelFileIndex, &C::spriteName, &C::loadingName, &C::nameKey, &C::levelKey,
                            &C::locationKey, &C::climateKey, &C::allianceKey, &C::imageFrames, &C::flag0, &C::flag1,
                            &C::listed>();
    }
};

// Type id 92: the campaign levels of the level catalogue, in list order.
class CComponentGameLevels : public TComponentData<CComponentGameLevels, 92> {
public:
    std::vector<CContainerLevel> levels;

    static constexpr auto Fields() { return RecordFields<&CComponentGameLevels::levels>(); }
};
