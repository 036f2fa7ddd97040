#pragma once

#include <bitset>
#include <cstdint>

// The game's full-screen post-processing: 25 effect slots (ids 0 to 24) run in ascending id order over the
// frame's image. So far it holds the slots' switches, gated by the device profile, and the calls the game's
// frame makes around its drawing; the effects themselves, their render targets and the chain's passes come
// with the post effects. The frame's calls are virtual so that a level (or a check) can stand in for the chain.
class CPostEffectManager {
public:
    static constexpr int32_t kEffectCount = 25;
    // RunChain's argument for "to the end of the chain".
    static constexpr int32_t kWholeChain = -2;

    virtual ~CPostEffectManager() = default;

    // Switch an effect on or off when the device options allow its id; ids outside the slots do nothing.
    virtual void EnableEffect(int32_t id);
    virtual void DisableEffect(int32_t id);
    bool IsEffectEnabled(int32_t id) const;
    // The number of effects switched on.
    virtual int32_t CountEnabled() const;

    // Renders the colour-grading input of the frame; before the scene is drawn.
    virtual void PrepareColorGrading() {}
    // Binds the first enabled effect's input target; before the scene is drawn.
    virtual void BeginFrame() {}
    // Runs the chain from the current effect up to and including the effect untilId, or to its end
    // (kWholeChain).
    virtual void RunChain(int32_t /*untilId*/) {}

private:
    static bool IsAllowed(int32_t id);

    std::bitset<kEffectCount> m_enabled;
};
