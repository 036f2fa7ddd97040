#pragma once

#include "sonq/src/DriverSourceInterface.h"
#include "sonq/src/Fader.h"
#include "sonq/src/MinibusEffect.h"
#include "sonq/src/Mutex.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace sonq {

constexpr int kFadeDry = 0;
constexpr int kFadeWet = 1;

// A stereo int32 mixing bus with its inputs and its dry and wet routing volumes.
class Minibus {
public:
    Minibus();
    Minibus(const Minibus&) = delete;
    Minibus& operator=(const Minibus&) = delete;
    virtual ~Minibus() = default;

    // Moves the fades on by dt seconds and sets the levels from them.
    virtual void UpdateFades(float dt) = 0;
    // A fade of the dry (0) or wet (1) volume to target over time seconds from the value reached; the level
    // follows at the next UpdateFades.
    void SetVolumeFade(int which, float target, float time);
    // Jumps a volume to value; the level follows at the next UpdateFades.
    void SetVolumeNow(int which, float value);

    // Sizes the work buffers for blocks of up to frames, before the output starts, so the mix never allocates.
    void Reserve(int32_t frames);

    void AddInput(MinibusInput* input);
    // Removes the first input with the given id; true when one was found.
    bool RemoveInput(int32_t id);

    int32_t GetNumber() const { return m_number; }
    int32_t GetDryLevel() const { return m_dryLevel.load(); }
    int32_t GetWetLevel() const { return m_wetLevel.load(); }

protected:
    // Grows the work buffers to frames and clears them; false when they cannot be had.
    bool PrepareBuffers(int32_t frames);
    // Every input adds into the dry buffer; true when there was one.
    bool MixInputs(int32_t frames);

    Mutex m_mutex;
    int32_t m_capacity = 0;
    std::vector<int32_t> m_wetBuffer;
    std::vector<int32_t> m_dryBuffer;
    // Written by the engine thread and read by the mix: atomics, so a block sees a whole old or new level.
    std::atomic<int32_t> m_dryLevel{16384};
    std::atomic<int32_t> m_wetLevel{0};
    // Written and read by the engine thread only, under the manager's mutex.
    Fader m_dryFade;
    Fader m_wetFade;
    int32_t m_number = -1;
    std::vector<MinibusInput*> m_inputs;

    friend class MinibusManager;
};

// An auxiliary bus: its inputs go to the master dry, and through its effect wet.
class MinibusAux : public Minibus {
public:
    explicit MinibusAux(int32_t number) { m_number = number; }
    void UpdateFades(float dt) override;
    // Adds this bus's dry and wet output into the master's buffers.
    void Mix(int32_t* masterDry, int32_t* masterWet, int32_t frames);
    // Installs effect when it connects at rate; the previous one is released.
    void InstallEffect(MinibusEffect* effect, int32_t rate);
    bool HasEffect();

private:
    MinibusEffect* m_effect = nullptr;
    bool m_hasEffect = false;
};

// The bus the driver mixes: its own inputs plus every auxiliary bus.
class MinibusMaster : public Minibus {
public:
    MinibusMaster() { m_number = 0; }
    void UpdateFades(float /*dt*/) override {}
    // Writes frames stereo frames of the whole graph into out; out is untouched when the buffers cannot be had.
    void Mix(int32_t* out, int32_t frames);
    void AddAuxBus(MinibusAux* bus);
    void RemoveAuxBus(MinibusAux* bus);

private:
    std::vector<MinibusAux*> m_auxBuses;
};

} // namespace sonq
