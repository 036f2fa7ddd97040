/*
 * A linear ramp advanced in time steps, which can be retargeted midway without a jump.
 */
#include "sonq/src/Fader.h"

namespace sonq {

float Fader::GetValue() const {
    if (elapsed < duration) {
        return duration > 0.0f ? start + elapsed * (target - start) / duration : start;
    }
    return target;
}

void Fader::Advance(float dt) {
    if (elapsed < duration) {
        elapsed += dt;
    } else {
        done = true;
    }
}

void Fader::Retarget(float value, float time) {
    // Comes first because GetValue reads the fields overwritten below.
    start = GetValue();
    target = value;
    elapsed = 0.0f;
    duration = time;
    done = false;
}

} // namespace sonq
