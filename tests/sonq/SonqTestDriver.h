/*
 * Lets driver tests mix sound with no audio hardware. TestDriver makes the engine's own mixing
 * sources and attaches them to bus 0, holding m_mutex while it creates or destroys one. DriverTest
 * sets the mix format, starts the driver and collects the sources made through Voice, then on
 * teardown gives them back to the driver before the bus manager goes.
 */
#pragma once

#include "sonq/src/DriverCallback.h"
#include "sonq/src/DriverCallbackSource.h"
#include "sonq/src/MinibusManager.h"
#include "sonq/src/MixState.h"
#include "sonq/src/SonqLog.h"
#include "sonq/src/SonqMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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
        // Null means refused: no Init yet, a Shutdown since, or no format.
        if (!m_initialised || format == nullptr)
            return nullptr;
        auto* source = sonq::NewPooled<sonq::DriverRemoteIOSource>(*format, bufferCount, m_nextSourceNumber);
        if (source == nullptr)
            return nullptr;
        source->Init();
        ++m_nextSourceNumber;
        sonq::MinibusManager* buses = sonq::MinibusManager::GetInstance();
        // Without a bus manager the new source is given up again, though its number stays used.
        if (buses == nullptr) {
            sonq::Delete(source);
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
        // The source leaves its bus before it is deleted, so that the bus is not left with a
        // pointer to freed memory.
        if (sonq::MinibusManager* buses = sonq::MinibusManager::GetInstance())
            buses->DetachSource(voice);
        sonq::Delete(voice);
    }
};

// A test driver up and running at 32000 Hz in blocks of 0.032 s, the engine's lines captured; the sources made
// through Voice are destroyed at the end.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        sonq::SetLogSink([this](const std::string& line) { lines.push_back(line); });
        // Rate and period are set before the driver starts; together they give blocks of 32000 *
        // 0.032 = 1024 frames.
        sonq::SetMixRate(32000);
        sonq::SetMixPeriod(0.032f);
        driver.Init();
    }
    void TearDown() override {
        for (sonq::DriverSourceInterface* source : sources)
            driver.DestroySource(source);
        sonq::MinibusManager::DestroyInstance();
        // The sink captures this fixture, so it must go before the fixture does; removing it last
        // still catches lines logged during teardown.
        sonq::SetLogSink(nullptr);
    }
    sonq::DriverRemoteIOSource* Voice(int channels, int rate, const int32_t* bufferCount = nullptr) {
        const sonq::DecoderFormat format{channels, rate, 16, 0};
        // A refused source is stored as null too, which DestroySource ignores at teardown.
        sources.push_back(driver.CreateSource(&format, bufferCount, nullptr));
        return static_cast<sonq::DriverRemoteIOSource*>(sources.back());
    }

    TestDriver driver;
    std::vector<sonq::DriverSourceInterface*> sources;
    std::vector<std::string> lines;
};

} // namespace sonq_test
