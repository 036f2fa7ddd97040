#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 147: a short shader effect on the object's own skinned mesh when a shot hits it.
class CComponentEffectsLocal : public TComponentData<CComponentEffectsLocal, 147> {
public:
    // Non-zero switches the whole behaviour off.
    int32_t disabled = 0;
    // The material technique shown while the effect runs.
    vantor::core::stringc techniqueName;
    // Kept; the behaviour does not use it.
    bool flag = false;
    vantor::core::stringc name;
    // The progress runs from the start value until it passes the end value.
    float startValue = 0.0f;
    float endValue = 0.0f;
    // While an effect runs, a new hit restarts it only once the progress has reached this value.
    float retriggerThreshold = 0.0f;
    bool useHitPosition = false;
    // The material parameter (three floats) that receives the hit position.
    vantor::core::stringc positionParameterName;

    static constexpr auto Fields() {
        using C = CComponentEffectsLocal;
        return RecordFields<&C::disabled, &C::techniqueName, &C::flag, &C::name, &C::startValue, &C::endValue,
                            &C::retriggerThreshold, &C::useHitPosition, &C::positionParameterName>();
    }
};
