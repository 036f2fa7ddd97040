#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>
#include <vector>

// Type id 101: a positional sound played while the player is near its object.
class CComponentSoundEmitter : public TComponentData<CComponentSoundEmitter, 101> {
public:
    // One is chosen at random when the object starts
    std::vector<vantor::core::stringc> sounds;
    bool loop = false;
    // Paused while the object is paralysed
    bool pauseWhenParalyzed = false;
    // Audible within this distance (inclusive)
    float range = 0.0f;
    int32_t resumeFadeMs = 0;
    // Fade of a pause and of a stop
    int32_t fadeOutMs = 0;
    // The node below the object's node where the sound first plays; empty for the object's position
    vantor::core::stringc attachNode;
    // Kept with the record, not used
    std::array<uint8_t, 4> extra{};

    static constexpr auto Fields() {
        using C = CComponentSoundEmitter;
        return RecordFields<&C::sounds, &C::loop, &C::pauseWhenParalyzed, &C::range, &C::resumeFadeMs, &C::fadeOutMs,
                            &C::attachNode, &C::extra>();
    }
};
