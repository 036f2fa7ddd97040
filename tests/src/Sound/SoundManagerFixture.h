#pragma once

#include "Data/CGameFileSystem.h"
#include "Sound/CSoundManager.h"
#include "Sound/CustomSonqFileSystem.h"

#include "sonq/src/Emitter.h"
#include "sonq/src/MixState.h"
#include "sonq/src/SonqEngine.h"
#include "sonq/src/SonqEngineInternal.h"
#include "sonq/src/SonqMemory.h"
#include "sonq/src/SonqTime.h"
#include "tests/bkf/FileStreamFixture.h"
#include "tests/sonq/SonqTestDriver.h"
#include "tools/data/CustomPakWriter.h"
#include "tools/sound/WavWriter.h"

#include <memory>
#include <string>
#include <vector>

namespace sound_tests {

inline double& Now() {
    static double now = 100.0;
    return now;
}
inline double FakeTime() {
    return Now();
}
inline sonq::DriverCallback* MakeTestDriver() {
    auto* driver = sonq::New<sonq_test::TestDriver>();
    driver->Init();
    return driver;
}

// A tone of 22050 frames a second; two seconds stay playing through a test's passes.
inline std::string ToneWav(int frames = 44100) {
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>((i % 50) * 400 - 10000);
    }
    return tools::PcmWav(samples, 1, 22050);
}

// A manager over the real engine with a software-mixing driver nobody pulls, the engine's passes run by the
// test on a fake clock, and the test's sound pack written to the bundle.
class SoundManagerFixture : public tests::FileStreamTest {
protected:
    // The description and the files of the test's "sounds_hi.bka".
    virtual void WritePack(tools::CustomPakWriter& pack) = 0;

    void SetUp() override {
        FileStreamTest::SetUp();
        sonq::ResetSonqForTests();
        tools::CustomPakWriter pack;
        WritePack(pack);
        sandbox.Write("Vesk3.app/sounds_hi.bka", pack.write());
        ASSERT_TRUE(sonq::InstallFileSystem(sonq::New<CustomSonqFileSystem>(gameFileSystem.get())));
    }
    void TearDown() override {
        manager.reset();
        sonq::ResetSonqForTests();
        gameFileSystem = nullptr;
        FileStreamTest::TearDown();
    }

    template <class Manager = CSoundManager>
    Manager& Start() {
        auto made = std::make_unique<Manager>();
        Manager& result = *made;
        manager = std::move(made);
        sonq::SetDriverFactory(&MakeTestDriver);
        sonq::SonqEngine::SetUpdateThreadEnabled(false);
        sonq::SetTimeSource(&FakeTime);
        sonq::SetMixRate(32000);
        engine = manager->GetEngine();
        engine->Initialize();
        manager->Init();
        return result;
    }
    void Pass(int count = 1) {
        for (int i = 0; i < count; ++i) {
            Now() += 0.033;
            sonq::SonqEngine::UpdateSourcesThreaded(engine);
        }
    }
    // The engine's emitter of a played id (the test runs the passes: nothing removes it meanwhile).
    static sonq::Emitter* EmitterOf(int64_t id) {
        sonq::EmitterHandle all[64];
        const int count = sonq::GetSonqEngine()->GetAllEmitterHandles(all, 64);
        for (int i = 0; i < count; ++i) {
            if (all[i].GetId() == static_cast<uint64_t>(id)) {
                return static_cast<sonq::Emitter*>(all[i].GetObject());
            }
        }
        return nullptr;
    }
    bool Playing(int64_t id) {
        return engine->IsPlaying(
            sonq::EmitterHandle(static_cast<uint64_t>(id), 0, 0, sonq::GetSonqEngineInternalSlot(), nullptr));
    }

    vantor::Ptr<CGameFileSystem> gameFileSystem{new CGameFileSystem(fs)};
    std::unique_ptr<CSoundManager> manager;
    sonq::SonqEngine* engine = nullptr;
};

} // namespace sound_tests
