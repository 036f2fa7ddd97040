#pragma once

#include "sonq/src/DriverCallback.h"
#include "sonq/src/DriverCallbackSource.h"
#include "sonq/src/MinibusManager.h"

#include <cstdint>

namespace sonq_test {

// A software-mixing driver without a platform output: the test turns the output "up" and pulls blocks with
// FillBuffer as the platform's audio callback would.
class TestDriver : public sonq::DriverCallback {
public:
    void Init() override {
        DriverCallback::Init();
        ResetProperties();
        sonq::MutexLock lock(m_mutex);
        m_initialised = true;
    }
    void Shutdown() override {
        sonq::MutexLock lock(m_mutex);
        m_initialised = false;
    }
    void Suspend() override {}
    void Resume() override {}

    sonq::DriverSourceInterface* CreateSource(const sonq::DecoderFormat* format, const int32_t* bufferCount,
                                              void* /*extra*/) override {
        sonq::MutexLock lock(m_mutex);
        if (!m_initialised || format == nullptr)
            return nullptr;
        auto* source = new sonq::DriverRemoteIOSource(*format, bufferCount, m_nextSourceNumber);
        source->Init();
        ++m_nextSourceNumber;
        sonq::MinibusManager* buses = sonq::MinibusManager::GetInstance();
        if (buses == nullptr) {
            delete source;
            return nullptr;
        }
        buses->AttachSource(0, source);
        return source;
    }
    void DestroySource(sonq::DriverSourceInterface* source) override {
        sonq::MutexLock lock(m_mutex);
        if (source == nullptr)
            return;
        auto* voice = static_cast<sonq::DriverRemoteIOSource*>(source);
        if (sonq::MinibusManager* buses = sonq::MinibusManager::GetInstance())
            buses->DetachSource(voice);
        delete voice;
    }
};

} // namespace sonq_test
