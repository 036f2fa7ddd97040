#include "sonq/src/HQReverb.h"

#include "sonq/src/SonqLog.h"

#include <new>

namespace sonq {

HQReverb::HQReverb() : m_fixedEngine(new (std::nothrow) HQReverbFixed) {
    if (m_fixedEngine == nullptr) {
        Log(kLogInfo, "Out of memory! Cannot instanciate HQReverb!");
    }
}

void HQReverb::Process(const int32_t* input, int32_t* output, int32_t frames) {
    if (m_fixedEngine == nullptr) {
        Log(kLogBadCall, "Missing HQReverb, cannot process.");
        return;
    }
    m_fixedEngine->Process(input, output, frames);
}

bool HQReverb::Connect(float rate, int32_t channels, int32_t flag) {
    if (m_fixedEngine == nullptr) {
        Log(kLogBadCall, "Missing HQReverb, cannot connect.");
        return false;
    }
    return m_fixedEngine->Connect(rate, channels, flag);
}

bool HQReverb::IsActive(bool hasInput) {
    if (m_fixedEngine == nullptr) {
        Log(kLogBadCall, "Missing HQReverb, impossible to output.");
        return false;
    }
    return m_fixedEngine->IsActive(hasInput);
}

bool HQReverb::LoadBank(const char* path) {
    if (m_fixedEngine == nullptr) {
        Log(kLogBadCall, "Missing HQReverb, impossible to load parameter bank.");
        return false;
    }
    return m_fixedEngine->LoadBank(path);
}

bool HQReverb::SetPreset(const char* name, float rampTime) {
    if (m_fixedEngine == nullptr) {
        Log(kLogBadCall, "Missing HQReverb, impossible to load preset.");
        return false;
    }
    return m_fixedEngine->SetPreset(name, rampTime);
}

} // namespace sonq
