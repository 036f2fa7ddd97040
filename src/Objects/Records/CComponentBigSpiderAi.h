#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>
#include <vector>

// A sound of the big spider.
struct CContainerSound_________ {
    vantor::core::stringc sound;

    static constexpr auto Fields() { return RecordFields<&CContainerSound_________::sound>(); }
};

// Type id 85: the big spider AI (the spider drone). Distances are world units; the fields the behaviour does not
// use are read and kept so that the record's bytes stay whole.
class CComponentBigSpiderAi : public TComponentData<CComponentBigSpiderAi, 85> {
public:
    // The random distance from the target at which the spider circles.
    float ringRadiusMin = 0.0f;
    float ringRadiusMax = 0.0f;
    // The random length of one circling move.
    float stepMin = 0.0f;
    float stepMax = 0.0f;
    // The band of the next ring distance when the ring cannot be reached in one step.
    float approachFractionLow = 0.0f;
    float approachFractionHigh = 0.0f;
    // A jump attack starts only when the target is nearer than the maximum and farther than the minimum.
    float jumpDistanceMax = 0.0f;
    float jumpDistanceMin = 0.0f;
    float unused9 = 0.0f;
    bool unused10 = false;
    // Of the bite, the mid-air strike and the explosion.
    float damage = 0.0f;
    // The explosion hurts the target below this squared distance (compared as stored).
    float explosionReachSq = 0.0f;
    std::array<float, 4> unused13{};
    // Played when the spider first spots the local player.
    std::vector<CContainerSound_________> spottedSounds;

    static constexpr auto Fields() {
        using C = CComponentBigSpiderAi;
        return RecordFields<&C::ringRadiusMin, &C::ringRadiusMax, &C::stepMin, &C::stepMax, &C::approachFractionLow,
                            &C::approachFractionHigh, &C::jumpDistanceMax, &C::jumpDistanceMin, &C::unused9,
                            &C::unused10, &C::damage, &C::explosionReachSq, &C::unused13, &C::spottedSounds>();
    }
};
