#pragma once

#include "sonq/src/Fader.h"
#include "sonq/src/HQReverbBank.h"
#include "sonq/src/HQReverbPreset.h"
#include "sonq/src/MinibusEffect.h"
#include "sonq/src/Mutex.h"

namespace sonq {

// What every reverb engine shares: its own bank, the ramps that carry the parameters from one preset to
// the next, and the tail counter that keeps it sounding after its input stops. An engine derives its
// coefficients and delay memory from the parameters.
class HQReverbEngine : public MinibusEffect {
public:
    HQReverbEngine();
    HQReverbEngine(const HQReverbEngine&) = delete;
    HQReverbEngine& operator=(const HQReverbEngine&) = delete;

    // Keeps the rate; for stereo with flag 0 and a rate above 0 it sets up the delay memory when it has none.
    bool Connect(float rate, int32_t channels, int32_t flag) override;
    // With input: the tail starts again and the answer is true; without: whether the tail is still running.
    bool IsActive(bool hasInput) override;

    bool LoadBank(const char* path) { return m_bank.Load(path); }
    // Ramps to the bank's preset of that name (the default preset when it has none) over rampTime seconds;
    // whether the name was found.
    bool SetPreset(const char* name, float rampTime);
    // Ramps every parameter from where it is to the preset's over rampTime seconds (at once when not above 0).
    // The structural ones take longer when they change by a whole unit or more.
    void SetParameters(const HQReverbPreset& preset, float rampTime);
    // Moves the ramps on by dt seconds and recomputes the coefficients while any structural one runs.
    void UpdateParameters(float dt);

    // The value the parameter's ramp has reached.
    float GetParameter(float HQReverbPreset::*parameter) const;

protected:
    virtual bool HasDelayMemory() const = 0;
    virtual void AllocateBuffers() = 0;
    // Called under the engine's mutex.
    virtual void ComputeCoefficients(const HQReverbPreset& preset) = 0;
    // The start of every block: the parameters and the tail move on by its length.
    void BeginBlock(int32_t frames);

private:
    void UpdateTail(float dt);

    HQReverbBank m_bank;
    Fader m_ramps[kRampedParameterCount];
    float m_tail = 0.0f;
    mutable Mutex m_mutex;
};

} // namespace sonq
