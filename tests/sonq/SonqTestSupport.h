#pragma once

#include "sonq/src/DriverCallback.h"
#include "sonq/src/SonqEngine.h"
#include "sonq/src/SonqLog.h"
#include "sonq/src/SonqMemory.h"
#include "sonq/src/SonqTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace sonq_test {

// The engine's clock in tests: stands where the test puts it.
inline double& FakeNow() {
    static double now = 0.0;
    return now;
}
inline double FakeTime() {
    return FakeNow();
}

// An output driver that counts what the engine asks of it.
class RecordingDriver : public sonq::DriverCallback {
public:
    static RecordingDriver*& Last() {
        static RecordingDriver* last = nullptr;
        return last;
    }
    static sonq::DriverCallback* Make() {
        Last() = sonq::New<RecordingDriver>();
        return Last();
    }
    ~RecordingDriver() override { Last() = nullptr; }

    void Shutdown() override {}
    void Suspend() override { ++suspends; }
    void Resume() override { ++resumes; }
    void FadeOut() override { ++fadeOuts; }
    void FadeIn() override { ++fadeIns; }
    void Update(float elapsed) override {
        updates.push_back(elapsed);
        updateCount.fetch_add(1);
    }
    void SetProperty(int id, const void* /*value*/) override { properties.push_back(id); }
    sonq::DriverSourceInterface* CreateSource(const sonq::DecoderFormat* /*format*/, const int32_t* /*bufferCount*/,
                                              void* /*extra*/) override {
        return nullptr;
    }
    void DestroySource(sonq::DriverSourceInterface* /*source*/) override {}

    int suspends = 0;
    int resumes = 0;
    int fadeOuts = 0;
    int fadeIns = 0;
    std::vector<float> updates;
    std::atomic<int> updateCount{0}; // read by a test while the update thread runs
    std::vector<int> properties;
};

// Every test starts and ends with no engine, the engine's lines captured, its clock the fake one and no
// update thread (the test runs the passes).
class SonqEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        sonq::ResetSonqForTests();
        sonq::SetLogSink([this](const std::string& line) { lines.push_back(line); });
        FakeNow() = 100.0;
        sonq::SetTimeSource(&FakeTime);
        sonq::SonqEngine::SetUpdateThreadEnabled(false);
    }
    void TearDown() override { sonq::ResetSonqForTests(); }

    // A facade with its internal engine and the recording driver, initialised; the start-up lines dropped.
    sonq::SonqEngine& InitializedEngine() {
        sonq::SetDriverFactory(&RecordingDriver::Make);
        sonq::SonqEngine* engine = sonq::GetSonqEngine();
        engine->Initialize();
        lines.clear();
        return *engine;
    }
    // One update pass, as the update thread runs it, after seconds on the clock.
    static void PassAfter(sonq::SonqEngine& engine, double seconds) {
        FakeNow() += seconds;
        sonq::SonqEngine::UpdateSourcesThreaded(&engine);
    }

    std::vector<std::string> lines;
};

} // namespace sonq_test
