#pragma once

namespace sonq {

// The engine's linear ramp (master, group and emitter fades). Idle, it holds its target.
struct Fader {
    float start = 0.0f;
    float target = 1.0f;
    float elapsed = 0.0f;
    float duration = 0.0f;
    bool done = false;

    // start + elapsed × (target − start) / duration while the ramp runs, target once it has ended.
    float GetValue() const;
    // Moves the ramp on by dt seconds; done is set in the call after the one that reached the end.
    void Advance(float dt);
    // A new ramp from the current value to value over time seconds.
    void Retarget(float value, float time);
};

} // namespace sonq
