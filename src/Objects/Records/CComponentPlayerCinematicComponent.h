#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 55: the player during a cinematic; how far (degrees) the player may look around.
class CComponentPlayerCinematicComponent : public TComponentData<CComponentPlayerCinematicComponent, 55> {
public:
    float yawLimit = 0.0f;
    float pitchLimit = 0.0f;

    static constexpr auto Fields() {
        using C = CComponentPlayerCinematicComponent;
        return RecordFields<&C::yawLimit, &C::pitchLimit>();
    }
};
