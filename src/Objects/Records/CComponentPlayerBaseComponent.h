#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A hurt voice line of the player (a sound file name).
struct CContainerSound___ {
    vantor::core::stringc sound;

    static constexpr auto Fields() { return RecordFields<&CContainerSound___::sound>(); }
};

// A death voice line of the player.
struct CContainerSound____ {
    vantor::core::stringc sound;

    static constexpr auto Fields() { return RecordFields<&CContainerSound____::sound>(); }
};

// Type id 41: the player base: regeneration, hurt reactions and voice lines.
class CComponentPlayerBaseComponent : public TComponentData<CComponentPlayerBaseComponent, 41> {
public:
    // p: the blood overlay shows at or below (100 - p) % of maximum health.
    float bloodDamagePercent = 0.0f;
    // Health regained per second and the pause (ms) after a hit, before the difficulty factor.
    float regenRate = 0.0f;
    float regenDelay = 0.0f;
    // Minimum ms between two hurt camera animations.
    float cameraHurtInterval = 0.0f;
    // A hit above this amount plays the heavy hurt animation.
    float heavyHitDamage = 0.0f;
    std::vector<CContainerSound___> hurtVoices;
    std::vector<CContainerSound____> deathVoices;

    static constexpr auto Fields() {
        using C = CComponentPlayerBaseComponent;
        return RecordFields<&C::bloodDamagePercent, &C::regenRate, &C::regenDelay, &C::cameraHurtInterval,
                            &C::heavyHitDamage, &C::hurtVoices, &C::deathVoices>();
    }
};
