// The engine over the audio session: interruptions stop the output and keep the update thread out of the
// emitters until they end, normally or forced by the update thread; the user's own music ducks the music group.

#include "SonqTestDecoder.h"
#include "SonqTestDriver.h"
#include "SonqTestSupport.h"

#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSession.h"
#include "sonq/src/IPodController.h"
#include "sonq/src/MixState.h"
#include "sonq/src/SonqEngineInternalIphone.h"
#include "sonq/src/StreamMemory.h"

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace sonq_iphone_engine_test {

using sonq::DecoderFormat;
using sonq::EmitterHandle;
using sonq::SonqEngineInternalIphone;
using sonq_test::CountingStream;
using sonq_test::HeaderSound;
using ::testing::Contains;
using ::testing::HasSubstr;

constexpr int kMixRate = 32000;
// Passes of 0.09 s: six make a period of more than 0.5 s of update time, five do not.
constexpr double kPass = 0.09;
constexpr int kPassesPerPeriod = 6;
constexpr int kMusicGroup = 1;
constexpr int32_t kMusicMask = 1 << kMusicGroup;

// The software-mixing test driver, counting the stops and restarts of the output.
class CountingDriver : public sonq_test::TestDriver {
public:
    static std::atomic<int>& Suspends() {
        static std::atomic<int> count{0};
        return count;
    }
    static std::atomic<int>& Resumes() {
        static std::atomic<int> count{0};
        return count;
    }
    static sonq::DriverCallback* Make() {
        auto* driver = sonq::New<CountingDriver>();
        driver->Init();
        return driver;
    }
    void Suspend() override { ++Suspends(); }
    void Resume() override { ++Resumes(); }
};

class SonqEngineIphoneTest : public sonq_test::SonqEngineTest {
protected:
    void SetUp() override {
        SonqEngineTest::SetUp();
        platform::audio::ResetAudioOutputForTests();
        CountingDriver::Suspends() = 0;
        CountingDriver::Resumes() = 0;
        sonq::SetMixRate(kMixRate);
        sonq::SetMixPeriod(0.032f);
        sonq::SetDriverFactory(&CountingDriver::Make);
        engine = sonq::GetSonqEngine();
        engine->Initialize();
        internal = dynamic_cast<SonqEngineInternalIphone*>(sonq::FindSonqEngineInternal());
        ASSERT_NE(internal, nullptr);
        stream = internal->RegisterStreamType(&CountingStream::Make);
        decoder = internal->RegisterDecoderType(&sonq_test::HeaderDecoder::Make);
        lines.clear();
    }
    void TearDown() override {
        SonqEngineTest::TearDown();
        platform::audio::ResetAudioOutputForTests();
    }

    // A playing emitter of two seconds of mono sound, looping or not.
    EmitterHandle Playing(bool loop) {
        const DecoderFormat format{1, kMixRate, 16, 2 * kMixRate};
        const std::string bytes = HeaderSound(format, std::string(static_cast<size_t>(format.length) * 2, '\x10'));
        sonq::StreamMemoryParams params{bytes.data(), static_cast<int32_t>(bytes.size()), 1, 0};
        const EmitterHandle emitter =
            engine->CreateEmitter(engine->LoadDataSource(stream, &params, decoder, nullptr, 0), 0, nullptr);
        engine->Play(emitter, loop, 0.0f);
        Pass();
        EXPECT_TRUE(engine->IsPlaying(emitter));
        return emitter;
    }
    void Pass(int count = 1) {
        for (int pass = 0; pass < count; ++pass) {
            PassAfter(*engine, kPass);
        }
    }
    bool Logged(const std::string& text) const { return std::find(lines.begin(), lines.end(), text) != lines.end(); }

    sonq::SonqEngine* engine = nullptr;
    SonqEngineInternalIphone* internal = nullptr;
    int stream = -1;
    int decoder = -1;
};

TEST_F(SonqEngineIphoneTest, TheSessionStartsAmbientAndActive) {
    const platform::audio::AudioSessionState session = platform::audio::GetAudioSessionState();
    EXPECT_TRUE(session.initialized);
    EXPECT_TRUE(session.active);
    EXPECT_EQ(session.category, SonqEngineInternalIphone::kSessionCategory);
}

// An end heard while the interruption is still pending is left to the update thread, which brings the output back
// after three periods of more than 0.5 s of update time, and touches no emitter.
TEST_F(SonqEngineIphoneTest, AnEndWhileStillPendingIsBypassedAndTheUpdateThreadForcesIt) {
    const EmitterHandle oneShot = Playing(false);
    platform::audio::BeginAudioInterruption();
    EXPECT_EQ(CountingDriver::Suspends(), 1);
    EXPECT_FALSE(platform::audio::GetAudioSessionState().active);
    platform::audio::EndAudioInterruption();
    EXPECT_TRUE(Logged("[SONQ W2] Bypass end AudioSession Interruption"));
    EXPECT_EQ(internal->GetInterruptionLevel(), -1);
    EXPECT_FALSE(platform::audio::GetAudioSessionState().active) << "the session stays inactive";
    Pass(3 * kPassesPerPeriod - 1);
    EXPECT_EQ(CountingDriver::Resumes(), 0);
    EXPECT_TRUE(internal->IsInterrupted());
    Pass();
    EXPECT_EQ(CountingDriver::Resumes(), 1);
    EXPECT_TRUE(Logged("[SONQ W1] Forced end AudioSession Interruption"));
    EXPECT_TRUE(platform::audio::GetAudioSessionState().active);
    EXPECT_EQ(internal->GetInterruptionLevel(), 0);
    EXPECT_FALSE(internal->IsInterrupted());
    Pass();
    EXPECT_TRUE(engine->IsPlaying(oneShot)) << "no emitter is stopped";
}

// The cases that end through the update thread, and the one that never does.
TEST_F(SonqEngineIphoneTest, TheForcedEndComesOnlyOnceTheEndWasSeenOrTheApplicationResumed) {
    struct Case {
        const char* name;
        void (*steps)(sonq::SonqEngine& engine);
        int32_t levelBefore;
        bool forced;
    };
    const Case cases[] = {
        {"begin twice, end once",
         [](sonq::SonqEngine&) {
             platform::audio::BeginAudioInterruption();
             platform::audio::BeginAudioInterruption();
             platform::audio::EndAudioInterruption();
         },
         -1, true},
        {"begin, pause and resume, no end",
         [](sonq::SonqEngine& engine) {
             platform::audio::BeginAudioInterruption();
             engine.Suspend();
             engine.Resume();
         },
         1, true},
        {"begin, no end", [](sonq::SonqEngine&) { platform::audio::BeginAudioInterruption(); }, 1, false},
        {"begin and end, then paused",
         [](sonq::SonqEngine& engine) {
             platform::audio::BeginAudioInterruption();
             platform::audio::EndAudioInterruption();
             engine.Suspend();
         },
         -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.steps(*engine);
        EXPECT_EQ(internal->GetInterruptionLevel(), c.levelBefore);
        Pass(3 * kPassesPerPeriod);
        EXPECT_EQ(CountingDriver::Resumes(), c.forced ? 1 : 0);
        EXPECT_EQ(internal->GetInterruptionLevel(), c.forced ? 0 : c.levelBefore);
        EXPECT_EQ(Logged("[SONQ W2] ForceEndAudioInterruption"), c.forced);
    }
}

// After a resume of the application the end is a normal one: the session and the output come back at once, the
// master rises from 0 over 0.5 s, the one-shots stop and the loops go on.
TEST_F(SonqEngineIphoneTest, ANormalEndRestartsTheOutputWithTheMasterRisingAndOneShotsStopped) {
    const EmitterHandle loop = Playing(true);
    const EmitterHandle oneShot = Playing(false);
    platform::audio::BeginAudioInterruption();
    engine->Suspend();
    engine->Resume();
    platform::audio::EndAudioInterruption();
    EXPECT_EQ(CountingDriver::Resumes(), 1);
    EXPECT_TRUE(platform::audio::GetAudioSessionState().active);
    EXPECT_EQ(internal->GetInterruptionLevel(), 0);
    EXPECT_FALSE(internal->IsInterrupted());
    EXPECT_FALSE(Logged("[SONQ W2] Bypass end AudioSession Interruption"));
    EXPECT_TRUE(Logged("[SONQ W2] End AudioSession Interruption"));
    PassAfter(*engine, 0.25);
    EXPECT_NEAR(internal->GetEffectiveGroupGain(0), 0.1f / 0.5f, 1e-4) << "a pass covers 0.1 s at most";
    Pass(6);
    EXPECT_FLOAT_EQ(internal->GetEffectiveGroupGain(0), 1.0f);
    EXPECT_TRUE(engine->IsPlaying(loop));
    EXPECT_FALSE(engine->IsPlaying(oneShot));
}

TEST_F(SonqEngineIphoneTest, AFailingSessionCallIsLoggedAndTheInterruptionGoesOn) {
    platform::audio::FailAudioCall("AudioSessionSetActive", -12986);
    platform::audio::BeginAudioInterruption();
    EXPECT_THAT(lines, Contains(HasSubstr("AudioSessionSetActive failed: -12986")));
    EXPECT_EQ(CountingDriver::Suspends(), 1);
    engine->Suspend();
    engine->Resume();
    platform::audio::EndAudioInterruption();
    EXPECT_EQ(CountingDriver::Resumes(), 1);
    Pass();
}

// While the user's music plays the music group falls silent; the game's gains meanwhile are kept for the end of
// ducking, and raising the music pauses the user's music.
TEST_F(SonqEngineIphoneTest, TheUsersMusicDucksTheMusicGroupAndTheGamesGainsWaitForItsEnd) {
    engine->SetiPodDuckingGroups(kMusicMask);
    SonqEngineInternalIphone::OnIPodStateChanged(1);
    PassAfter(*engine, 0.1);
    EXPECT_TRUE(internal->IsDucking());
    EXPECT_NEAR(internal->GetEffectiveGroupGain(kMusicGroup), 1.0f - 0.1f / 0.501f, 1e-4);
    Pass(5);
    EXPECT_FLOAT_EQ(internal->GetEffectiveGroupGain(kMusicGroup), 0.0f);

    engine->SetGroupGain(kMusicMask, 0.5f, 0.0f);
    engine->SetGroupGain(1 << 3, 0.25f, 0.0f);
    Pass();
    EXPECT_FLOAT_EQ(internal->GetEffectiveGroupGain(kMusicGroup), 0.0f) << "still silent";
    EXPECT_FLOAT_EQ(internal->GetEffectiveGroupGain(3), 0.25f) << "outside the mask at once";
    EXPECT_THAT(internal->GetIPodController()->GetQueuedCommands(), Contains(sonq::IPodController::kPause));

    SonqEngineInternalIphone::OnIPodStateChanged(2);
    PassAfter(*engine, 0.1);
    EXPECT_FALSE(internal->IsDucking());
    EXPECT_NEAR(internal->GetEffectiveGroupGain(kMusicGroup), 0.5f * 0.1f / 0.501f, 1e-4);
    Pass(6);
    EXPECT_FLOAT_EQ(internal->GetEffectiveGroupGain(kMusicGroup), 0.5f);
    EXPECT_FLOAT_EQ(internal->GetEffectiveGroupGain(3), 0.25f) << "remembered for the end";
}

// The session calls back on a thread of its own while the update thread runs: the interruption waits for the
// running emitter update without holding the engine mutex, so neither waits for the other for ever.
TEST_F(SonqEngineIphoneTest, ABeginFromAnotherThreadWhileTheUpdateThreadRunsEndsWithoutDeadlock) {
    const EmitterHandle loop = Playing(true);
    std::atomic<bool> passesDone{false};
    auto passes = std::async(std::launch::async, [&] {
        for (int pass = 0; pass < 1000; ++pass) {
            sonq::SonqEngine::UpdateEmittersThreaded(engine);
        }
        passesDone = true;
    });
    auto interruption = std::async(std::launch::async, [&] {
        for (int round = 0; round < 20; ++round) {
            platform::audio::BeginAudioInterruption();
            engine->Suspend();
            engine->Resume();
            platform::audio::EndAudioInterruption();
        }
    });
    ASSERT_EQ(interruption.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "deadlock";
    ASSERT_EQ(passes.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "deadlock";
    EXPECT_TRUE(passesDone);
    EXPECT_EQ(internal->GetInterruptionLevel(), 0);
    EXPECT_FALSE(internal->IsInterrupted());
}

} // namespace sonq_iphone_engine_test
