#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A multiplayer level.
struct CContainerMPLevel {
    // Not used by the catalogue
    vantor::core::stringc name;
    // Without the ".lvc" extension
    vantor::core::stringc fileName;
    // Without the ".bsprite" extension
    vantor::core::stringc spriteName;
    vantor::core::stringc loadingName;
    vantor::core::stringc nameKey;
    // Bit 0 of its flags
    bool flag0 = false;
    // Bit 1 of its flags
    bool flag1 = false;
    // False leaves it out of the catalogue
    bool listed = false;
    int32_t multiplayerMask = 0;

    static constexpr auto Fields() {
        using C = CContainerMPLevel;
        return RecordFields<&C::name, &C::fileName, &C::spriteName, &C::loadingName, &C::nameKey, &C::flag0, &C::flag1,
                            &C::listed, &C::multiplayerMask>();
    }
};

// Type id 93: the multiplayer levels of the level catalogue.
class CComponentMPLevels : public TComponentData<CComponentMPLevels, 93> {
public:
    // The catalogue starts at this element; -1: no multiplayer levels
    int32_t firstEntry = 0;
    std::vector<CContainerMPLevel> levels;

    static constexpr auto Fields() {
        return RecordFields<&CComponentMPLevels::firstEntry, &CComponentMPLevels::levels>();
    }
};
