#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A factor of one difficulty level.
struct CContainerFactor {
    float factor = 0.0f;

    static constexpr auto Fields() { return RecordFields<&CContainerFactor::factor>(); }
};

// A factor of one difficulty level.
struct CContainerFactor_ {
    float factor = 0.0f;

    static constexpr auto Fields() { return RecordFields<&CContainerFactor_::factor>(); }
};

// A factor of one difficulty level.
struct CContainerFactor__ {
    float factor = 0.0f;

    static constexpr auto Fields() { return RecordFields<&CContainerFactor__::factor>(); }
};

// A factor of one difficulty level.
struct CContainerFactor___ {
    float factor = 0.0f;

    static constexpr auto Fields() { return RecordFields<&CContainerFactor___::factor>(); }
};

// A factor of one difficulty level.
struct CContainerFactor____ {
    float factor = 0.0f;

    static constexpr auto Fields() { return RecordFields<&CContainerFactor____::factor>(); }
};

// A factor of one difficulty level.
struct CContainerFactor_____ {
    float factor = 0.0f;

    static constexpr auto Fields() { return RecordFields<&CContainerFactor_____::factor>(); }
};

// A factor of one difficulty level.
struct CContainerFactor______ {
    float factor = 0.0f;

    static constexpr auto Fields() { return RecordFields<&CContainerFactor______::factor>(); }
};

// Type id 61: the difficulty factors (template 4509): seven tables of one factor per difficulty level, by which game
// code multiplies a designer value.
class CComponentDifficultyLevels : public TComponentData<CComponentDifficultyLevels, 61> {
public:
    // Base health of objects other than the player's
    std::vector<CContainerFactor> healthFactors;
    // Base health of the player's object
    std::vector<CContainerFactor_> playerHealthFactors;
    // The player's shield
    std::vector<CContainerFactor__> shieldFactors;
    // The player's shield regeneration
    std::vector<CContainerFactor___> shieldRegenerationFactors;
    // Upgrade prices
    std::vector<CContainerFactor____> upgradePriceFactors;
    std::vector<CContainerFactor_____> factors6;
    // Credits of a credit pick-up
    std::vector<CContainerFactor______> creditFactors;

    static constexpr auto Fields() {
        using C = CComponentDifficultyLevels;
        return RecordFields<&C::healthFactors, &C::playerHealthFactors, &C::shieldFactors,
                            &C::shieldRegenerationFactors, &C::upgradePriceFactors, &C::factors6, &C::creditFactors>();
    }
};
