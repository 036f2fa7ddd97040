#pragma once

#include "Objects/ComponentRecord.h"

#include <vector>

// A particle effect of an object, played on one of its nodes.
struct CContainerEffect {
    // Names the effect and its level pool
    vantor::core::stringc effect;
    // Empty or not found: the object's node
    vantor::core::stringc node;
    bool autoStart = false;
    // Skipped on devices marked low-end for effects
    bool lowEndSkip = false;
    // Left to die out when dropped with live particles
    bool fadeOut = false;
    // Its playing state is saved
    bool saved = false;
    // A stopped effect starting again emits on instead of restarting
    bool resume = false;

    static constexpr auto Fields() {
        using C = CContainerEffect;
        return RecordFields<&C::effect, &C::node, &C::autoStart, &C::lowEndSkip, &C::fadeOut, &C::saved, &C::resume>();
    }
};

// Type id 146: the numbered particle effects of an object.
class CComponentEffects : public TComponentData<CComponentEffects, 146> {
public:
    std::vector<CContainerEffect> effects;

    static constexpr auto Fields() { return RecordFields<&CComponentEffects::effects>(); }
};
