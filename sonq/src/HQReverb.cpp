/*
 * Picks one of two reverb engines at construction, by whether the vector unit is available, and
 * passes the calls on to it. When the engine could not be allocated, each forwarding call logs a
 * message and returns without doing its work.
 */
#include "sonq/src/HQReverb.h"

#include "sonq/src/HQReverbFixed.h"
#include "sonq/src/HQReverbNeon.h"
#include "sonq/src/MixState.h"
#include "sonq/src/SonqLog.h"

#include <new>

namespace sonq {

namespace {

// Both allocations are nothrow, so running out of memory arrives as null for the constructor to
// log, not as an exception that would keep the wrapper from existing.
HQReverbEngine* MakeEngine() {
    if (IsVectorUnitAvailable()) {
        return new (std::nothrow) HQReverbNeon;
    }
    return new (std::nothrow) HQReverbFixed;
}

} // namespace

HQReverb::HQReverb() : m_engine(MakeEngine()) {
    if (m_engine == nullptr) {
        Log(kLogInfo, "Out of memory! Cannot instanciate HQReverb!");
    }
}

void HQReverb::Process(const int32_t* input, int32_t* output, int32_t frames) {
    if (m_engine == nullptr) {
        Log(kLogBadCall, "Missing HQReverb, cannot process.");
        // The output block is left as it was, not filled with silence.
        return;
    }
    m_engine->Process(input, output, frames);
}

bool HQReverb::Connect(float rate, int32_t channels, int32_t flag) {
    if (m_engine == nullptr) {
        Log(kLogBadCall, "Missing HQReverb, cannot connect.");
        return false;
    }
    return m_engine->Connect(rate, channels, flag);
}

bool HQReverb::IsActive(bool hasInput) {
    if (m_engine == nullptr) {
        Log(kLogBadCall, "Missing HQReverb, impossible to output.");
        // With no engine the answer is inactive, whatever hasInput says.
        return false;
    }
    return m_engine->IsActive(hasInput);
}

bool HQReverb::LoadBank(const char* path) {
    if (m_engine == nullptr) {
        Log(kLogBadCall, "Missing HQReverb, impossible to load parameter bank.");
        return false;
    }
    return m_engine->LoadBank(path);
}

bool HQReverb::SetPreset(const char* name, float rampTime) {
    if (m_engine == nullptr) {
        Log(kLogBadCall, "Missing HQReverb, impossible to load preset.");
        return false;
    }
    return m_engine->SetPreset(name, rampTime);
}

} // namespace sonq
