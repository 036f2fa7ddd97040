#pragma once

#include "vantor/video/SColor.h"

#include <cstdint>

class CDataStream;
class CLevel;
class CZone;

// The distance fog of the running level; the level makes exactly one and destroys it with itself. Each frame
// the fog takes its target from the player's zone (blended with the zone behind a near portal or door unless
// locked), moves towards it through one timed transition per quantity, may breathe with a random animation
// on top, and is handed to the shaders as the driver's global fog parameters.
class CFogController {
public:
    // One fog setting.
    struct SFog {
        vantor::video::SColor color;
        float density = 0.0f;
        float fogNear = 0.0f;
        float fogFar = 0.0f;
    };
    // The checkpoint record's size.
    static constexpr int kStateBytes = 108;
    // A portal or door nearer than this (squared distance, 10 units) blends the neighbouring zone's fog in.
    static constexpr float kBlendDistanceSq = 100.0f;

    explicit CFogController(CLevel* level) : m_level(level) {}
    CFogController(const CFogController&) = delete;
    CFogController& operator=(const CFogController&) = delete;

    // Timed changes: a negative duration (ms) completes at the next update. A change starts from the previous
    // target, not from the value shown. Colour, near and far also become the player zone's override; a
    // negative far changes only the controller.
    void SetColor(vantor::video::SColor color, int32_t durationMs);
    void SetNear(float distance, int32_t durationMs);
    void SetFar(float distance, int32_t durationMs);
    void SetNearFar(float fogNear, float fogFar, int32_t durationMs);
    // No zone override: the zone's density replaces it at the next update unless the fog is locked.
    void SetDensity(float density, int32_t durationMs);
    // Colour, near and far targets back to the level's defaults at once; every timer to 1.
    void Reset();

    // The random breathing: the largest swings as percentages (clamped to 0 to 100) of the current values,
    // and the bounds of a cycle's length in ms. A new cycle is drawn at the next update.
    void StartAnimation(int32_t densityPercent, int32_t nearPercent, int32_t farPercent, int32_t shortestMs,
                        int32_t longestMs);
    // Clears the animation flag only; the cycle's fields stay.
    void StopAnimation() { m_animationActive = false; }
    // While locked the zone fog is not applied.
    void SetLock(bool locked) { m_locked = locked; }
    bool IsLocked() const { return m_locked; }

    // One frame: zone fog, transitions, animation, shader parameters.
    void Update(int32_t elapsedMs);
    // The targets from the player's zone, blended with the zone behind the first near portal (or door).
    void ApplyZoneFog();
    // Each float quantity a + (b - a)(1 - w); each colour channel the same with w clamped to 0 to 1.
    static SFog BlendFog(const SFog& a, const SFog& b, float weight);

    // The 108-byte checkpoint record; false (with a log line) when the stream ends inside it.
    bool SaveState(CDataStream& stream) const;
    bool LoadState(CDataStream& stream);

    // The C library's rand stands in as a seeded stream of the fog's own (ISO C's sample generator), so that
    // the animation draws the same numbers from the same seed.
    static void SetRandomSeed(uint32_t seed) { s_randomSeed = seed; }
    static int32_t NextRandom();

    const SFog& GetCurrent() const { return m_current; }
    const SFog& GetPrevious() const { return m_previous; }
    const SFog& GetTarget() const { return m_target; }
    bool IsAnimationActive() const { return m_animationActive; }
    float GetCycleTime() const { return m_cycleTime; }
    float GetCycleLength() const { return m_cycleLength; }
    float GetCycleDirection() const { return m_cycleDirection; }
    float GetCycleSign() const { return m_cycleSign; }
    // Swings of the running cycle: density, near, far.
    float GetNearSwing() const { return m_nearSwing; }

private:
    // The player's zone, or null.
    CZone* GetPlayerZone() const;
    // Elapsed := 1, duration := 1 for a negative duration, else duration + 1.
    static void StartTimer(float& elapsed, float& duration, int32_t durationMs);
    void DrawCycle();
    void ApplyShaderParameters() const;

    CLevel* m_level;
    SFog m_current;
    SFog m_previous;
    SFog m_target;
    // Timers in the order colour, near, far, density.
    float m_colorElapsed = 0.0f;
    float m_nearElapsed = 0.0f;
    float m_farElapsed = 0.0f;
    float m_densityElapsed = 0.0f;
    float m_colorDuration = 0.0f;
    float m_nearDuration = 0.0f;
    float m_farDuration = 0.0f;
    float m_densityDuration = 0.0f;
    bool m_animationActive = false;
    float m_densityShare = 0.0f;
    float m_nearShare = 0.0f;
    float m_farShare = 0.0f;
    float m_shortestCycle = 0.0f;
    float m_longestCycle = 0.0f;
    // Never set; kept in the checkpoint record.
    bool m_reserved = false;
    float m_densitySwing = 0.0f;
    float m_nearSwing = 0.0f;
    float m_farSwing = 0.0f;
    bool m_newCyclePending = false;
    float m_cycleDirection = 0.0f;
    float m_cycleSign = 0.0f;
    float m_densityOffset = 0.0f;
    float m_nearOffset = 0.0f;
    float m_farOffset = 0.0f;
    float m_cycleTime = 0.0f;
    float m_cycleLength = 0.0f;
    bool m_locked = false;

    static inline uint32_t s_randomSeed = 1;
};
