#pragma once

#include "sonq/src/HQReverbEngine.h"
#include "sonq/src/MinibusEffect.h"

#include <cstdint>
#include <memory>

namespace sonq {

// The engine's reverb as the game and the buses see it: it owns the engine that computes the network (the
// block engine on 16-bit lines when the vector unit is available, the 32-bit engine otherwise), forwards every
// call to it, and stands in with a message when that engine could not be made. The game owns it; an
// auxiliary bus runs it once per mixing block.
class HQReverb : public MinibusEffect {
public:
    HQReverb();

    void Process(const int32_t* input, int32_t* output, int32_t frames) override;
    bool Connect(float rate, int32_t channels, int32_t flag) override;
    bool IsActive(bool hasInput) override;

    // Loads the bank file into the engine's own bank.
    bool LoadBank(const char* path);
    // Ramps to the bank's preset of that name over rampTime seconds (the default preset when absent);
    // whether the name was found.
    bool SetPreset(const char* name, float rampTime);

    // The engine computing the network; null when it could not be made.
    HQReverbEngine* GetEngine() { return m_engine.get(); }

private:
    std::unique_ptr<HQReverbEngine> m_engine;
};

} // namespace sonq
