#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A fire sound of the drone.
struct CContainerFireSound_ {
    vantor::core::stringc sound;

    static constexpr auto Fields() { return RecordFields<&CContainerFireSound_::sound>(); }
};

// Type id 62: a small flying drone. Distances are world units, speeds and gains per millisecond, times
// milliseconds; heights are above the ground under the drone.
class CComponentDroneAI : public TComponentData<CComponentDroneAI, 62> {
public:
    // Read and kept; the flight does not use it.
    bool unusedFlag = false;
    // The template whose object pool gains a user when this data is made.
    int32_t poolTemplateId = -1;
    // Not used by the flight.
    std::vector<CContainerFireSound_> fireSounds;
    // The band of height the wandering drone keeps.
    float minHeight = 0.0f;
    float maxHeight = 0.0f;
    float unused6 = 0.0f;
    float unused7 = 0.0f;
    float unused8 = 0.0f;
    // The waypoint navigation's speed while patrolling.
    float patrolSpeed = 0.0f;
    // How high above the drone the ground probe starts.
    float probeHeight = 0.0f;
    // Gain of the height correction.
    float heightGain = 0.0f;
    // Below this height the drone is lifted at once.
    float minClearance = 0.0f;
    // How long one wander direction lasts: [wanderTimeMin, wanderTimeMax).
    int32_t wanderTimeMin = 0;
    int32_t wanderTimeMax = 0;
    float wanderSpeed = 0.0f;
    int32_t unused16 = 0;
    float unused17 = 0.0f;
    float unused18 = 0.0f;
    int32_t unused19 = 0;
    int32_t unused20 = 0;
    int32_t unused21 = 0;
    int32_t unused22 = 0;
    int32_t unused23 = 0;
    // From the last displacement to the length of the obstacle probe.
    float lookAhead = 0.0f;
    // Gain of the push off an obstacle ahead.
    float pushGain = 0.0f;
    float unused26 = 0.0f;
    float unused27 = 0.0f;
    float unused28 = 0.0f;

    static constexpr auto Fields() {
        using C = CComponentDroneAI;
        return RecordFields<&C::unusedFlag, &C::poolTemplateId, &C::fireSounds, &C::minHeight, &C::maxHeight,
                            &C::unused6, &C::unused7, &C::unused8, &C::patrolSpeed, &C::probeHeight, &C::heightGain,
                            &C::minClearance, &C::wanderTimeMin, &C::wanderTimeMax, &C::wanderSpeed, &C::unused16,
                            &C::unused17, &C::unused18, &C::unused19, &C::unused20, &C::unused21, &C::unused22,
                            &C::unused23, &C::lookAhead, &C::pushGain, &C::unused26, &C::unused27, &C::unused28>();
    }
};
