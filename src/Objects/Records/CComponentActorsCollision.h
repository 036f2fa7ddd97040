#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 13: the capsule of an actor.
class CComponentActorsCollision : public TComponentData<CComponentActorsCollision, 13> {
public:
    // Scaled by the owner's y scale
    float radius = 0.0f;
    // Scaled by the owner's z scale, at least twice the radius
    float height = 0.0f;
    float value1 = 0.0f;
    float value2 = 0.0f;
    float value3 = 0.0f;
    // Added when the owner's collision height is asked
    float extraHeight = 0.0f;

    static constexpr auto Fields() {
        return RecordFields<&CComponentActorsCollision::radius, &CComponentActorsCollision::height,
                            &CComponentActorsCollision::value1, &CComponentActorsCollision::value2,
                            &CComponentActorsCollision::value3, &CComponentActorsCollision::extraHeight>();
    }
};
