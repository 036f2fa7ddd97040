/*
 * Drives the sonq engine's emitters through a test driver and checks their states, notifications,
 * gains, priority banks, buffer sizes and music state changes. The fixture sets the mix settings
 * and driver factory before the engine is initialised, then registers a counting stream and a
 * header decoder whose ids Load hands on. A request such as Play or Stop changes the requested
 * state at once, while the reached state follows in an update pass, so the tests alternate engine
 * calls with Pass. Mix pulls audio out of the driver, which is what lets a sound run to its end.
 */
#include "SonqTestDecoder.h"
#include "SonqTestDriver.h"
#include "SonqTestSupport.h"

#include "sonq/src/DataSource.h"
#include "sonq/src/Emitter.h"
#include "sonq/src/Minibus.h"
#include "sonq/src/MinibusManager.h"
#include "sonq/src/MixState.h"
#include "sonq/src/ObjectPools.h"
#include "sonq/src/SonqMemory.h"
#include "sonq/src/StreamMemory.h"
#include "tools/sound/SqnWriter.h"
#include "tools/sound/WavWriter.h"
#include "vantor/memory/VantorAlloc.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using sonq::DataHandle;
using sonq::DecoderFormat;
using sonq::Emitter;
using sonq::EmitterHandle;
using sonq_test::CountingStream;
using sonq_test::HeaderSound;
using ::testing::Contains;
using ::testing::ElementsAre;

// Seconds between two passes. Three passes make 0.099 s, just short of the 0.1 s stop fade tested
// below, and five make 0.165 s, so changing this value moves the point where those checks hold.
constexpr double kPass = 0.033;
// The test sounds and the output share this rate, so a frame of a sound is a frame of the mix and
// their counts compare directly.
constexpr int kMixRate = 32000;
// A tenth of a second of mono 16-bit PCM at the mix rate: one buffer of the emitter.
constexpr DecoderFormat kShortMono{1, kMixRate, 16, kMixRate / 10};
// Two seconds: eight buffers.
constexpr DecoderFormat kLongMono{1, kMixRate, 16, 2 * kMixRate};
// The same two seconds in stereo. A quarter second of it is 8000 frames of 4 bytes, 32000 bytes,
// which happens to equal kMixRate in the asynchronous test.
constexpr DecoderFormat kLongStereo{2, kMixRate, 16, 2 * kMixRate};

// A software-mixing driver the test pulls blocks from, as the platform's output would.
sonq::DriverCallback* MakeTestDriver() {
    auto* driver = sonq::New<sonq_test::TestDriver>();
    driver->Init();
    return driver;
}

// Records the emitter's id and not a handle, so a stored notice cannot keep a finished emitter
// alive and upset the emitter counts.
struct Notice {
    uint64_t emitter;
    int32_t code;
};

// An initialised engine over the test driver with the counting stream and the header decoder registered.
class EmitterTest : public sonq_test::SonqEngineTest {
protected:
    void SetUp() override {
        SonqEngineTest::SetUp();
        CountingStream::ResetCounts();
        // Rate, period and driver factory are set before Initialize, so the engine starts on the
        // test driver with known timing. A period of 0.032 s at 32000 Hz is 1024 frames.
        sonq::SetMixRate(kMixRate);
        sonq::SetMixPeriod(0.032f);
        sonq::SetDriverFactory(&MakeTestDriver);
        engine = sonq::GetSonqEngine();
        engine->Initialize();
        internal = sonq::FindSonqEngineInternal();
        stream = internal->RegisterStreamType(&CountingStream::Make);
        decoder = internal->RegisterDecoderType(&sonq_test::HeaderDecoder::Make);
        // Drops whatever set-up logged, so a test that compares the logged lines sees its own
        // messages.
        lines.clear();
    }

    DataHandle Load(const DecoderFormat& format, int groupId = 0) {
        // The sample data takes length x channels x 2 bytes: kShortMono gives 3200 x 1 x 2 = 6400.
        // With each byte 0x10 the samples are a constant, nonzero 0x1010. The string lives only
        // until this function returns.
        const std::string bytes = HeaderSound(format, std::string(static_cast<size_t>(format.length) *
                                                                     static_cast<size_t>(format.channels) * 2,
                                                                 '\x10'));
        sonq::StreamMemoryParams params{bytes.data(), static_cast<int32_t>(bytes.size()), 1, 0};
        return engine->LoadDataSource(stream, &params, decoder, nullptr, groupId);
    }
    EmitterHandle Create(const DecoderFormat& format, int priority = 0, int groupId = 0) {
        return engine->CreateEmitter(Load(format, groupId), priority, nullptr);
    }
    // The handle must be a valid one, since its object is dereferenced unchecked. The reference
    // does not keep the emitter alive; the handle has to stay in scope while it is used.
    static Emitter& Of(const EmitterHandle& handle) { return *static_cast<Emitter*>(handle.GetObject()); }
    static std::pair<int32_t, int32_t> States(const EmitterHandle& handle) {
        return {Of(handle).state, Of(handle).requestedState};
    }
    // The downcast is unchecked. It relies on the fixture's driver, which mixes in software
    // through sources of this type.
    static sonq::DriverRemoteIOSource& VoiceOf(const EmitterHandle& handle) {
        return *static_cast<sonq::DriverRemoteIOSource*>(Of(handle).source);
    }
    void Pass(int count = 1) {
        for (int pass = 0; pass < count; ++pass) {
            PassAfter(*engine, kPass);
        }
    }
    // What the output would pull in that many seconds.
    std::vector<int16_t> Mix(double seconds) {
        // Two interleaved values per frame: Mix(0.1) asks for 3200 frames and returns 6400 values.
        // Pulling frames also moves the voices' play positions on, so a call made just to inspect
        // the output still changes the state under test.
        std::vector<int16_t> out(static_cast<size_t>(seconds * kMixRate) * 2);
        sonq::FindSonqEngineInternal()->GetDriver()->FillBuffer(out.data(), static_cast<int32_t>(out.size() / 2));
        return out;
    }
    void Listen(const EmitterHandle& handle) {
        // The callback captures nothing, so the vector reaches it through the data pointer. The
        // vector is a fixture member and therefore outlives the handles local to a test body.
        engine->RegisterForEmitterStateChangeNotification(
            handle,
            [](const EmitterHandle* emitter, void* data, int32_t code) {
                static_cast<std::vector<Notice>*>(data)->push_back({emitter->GetId(), code});
            },
            &notices);
    }
    std::vector<int32_t> Codes() const {
        std::vector<int32_t> codes;
        for (const Notice& notice : notices) {
            codes.push_back(notice.code);
        }
        return codes;
    }

    sonq::SonqEngine* engine = nullptr;
    sonq::SonqEngineInternal* internal = nullptr;
    int stream = -1;
    int decoder = -1;
    std::vector<Notice> notices;
};

using State = std::pair<int32_t, int32_t>;

// States are pairs of reached and requested state: 0 idle, 1 playing, 2 paused, 3 stopped.
// Notification codes 1 and 2 match the states, but reaching state 3 is announced as code 4. Codes
// arrive when a pass reaches the state, not when the request is made.
TEST_F(EmitterTest, PlayPauseResumeStopFollowTheLifeTableWithTheirNotifications) {
    const EmitterHandle emitter = Create(kLongMono);
    ASSERT_FALSE(emitter.IsInvalid());
    Listen(emitter);
    EXPECT_EQ(States(emitter), State(0, 0));
    // A quarter second at 32000 Hz is 8000 frames, and 2 bytes per mono frame make 16000 bytes.
    EXPECT_EQ(Of(emitter).bufferSize, kMixRate / 4 * 2);

    engine->Play(emitter, false, 0.0f);
    EXPECT_EQ(States(emitter), State(0, 1));
    EXPECT_TRUE(engine->IsPlaying(emitter));
    Pass();
    EXPECT_EQ(States(emitter), State(1, 1));
    EXPECT_THAT(Codes(), ElementsAre(1));
    EXPECT_EQ(notices[0].emitter, emitter.GetId());

    engine->Pause(emitter, 0.0f);
    EXPECT_EQ(States(emitter), State(1, 2));
    Pass(2);
    EXPECT_EQ(States(emitter), State(2, 2));
    EXPECT_THAT(Codes(), ElementsAre(1, 2));

    engine->Resume(emitter, 0.0f);
    Pass();
    EXPECT_EQ(States(emitter), State(1, 1));

    engine->Stop(emitter, 0.1f);
    EXPECT_EQ(States(emitter), State(1, 3));
    Pass(3);
    EXPECT_EQ(Of(emitter).state, 1) << "still fading out";
    // A fader reports that it is done on the pass after its ramp has ended. The fourth pass
    // crosses 0.1 s and the fifth sees the finished fade, hence two more passes and not one.
    Pass(2);
    EXPECT_EQ(States(emitter), State(3, 3));
    EXPECT_THAT(Codes(), ElementsAre(1, 2, 1, 4));
    EXPECT_TRUE(engine->IsDone(emitter));
    // State 3 is a passing one: further passes take a held emitter back to its initial 0, 0, and
    // this is not notified as a new code.
    Pass(2);
    EXPECT_EQ(States(emitter), State(0, 0));
    EXPECT_TRUE(engine->IsValid(emitter)) << "a handle keeps a finished emitter";
}

TEST_F(EmitterTest, ASoundEndingByItselfStopsAndGoesOnceNothingHoldsIt) {
    for (const bool withCallback : {false, true}) {
        SCOPED_TRACE(withCallback);
        notices.clear();
        {
            // The handle dies with this block while the play request is still pending, so from
            // here on it is the playing itself that keeps the emitter in the engine.
            const EmitterHandle emitter = Create(kShortMono);
            if (withCallback) {
                Listen(emitter);
            }
            engine->Play(emitter, false, 0.0f);
        }
        Pass();
        ASSERT_EQ(internal->GetEmitterCount(), 1);
        Mix(0.2); // the whole sound played out
        Pass();
        if (withCallback) {
            EXPECT_THAT(Codes(), ElementsAre(1, 4));
            EXPECT_EQ(internal->GetEmitterCount(), 1) << "the notification's handle held it through the pass";
            Pass();
        }
        EXPECT_EQ(internal->GetEmitterCount(), 0);
    }
    Pass(); // the sources let go with their emitters
    EXPECT_EQ(internal->GetDataSourceCount(), 0);
}

// A voice's emitter, driver source, cursors, decoding buffers and table entries come from the voice pools and
// all go back to them once the voice has ended and its source is let go.
TEST_F(EmitterTest, AVoiceTakesItsPartsFromTheVoicePoolsAndGivesThemBack) {
    if (!vantor::memory::usesMemoryPools()) {
        GTEST_SKIP() << "this build sends every allocation to the system heap";
    }
    // The baseline is taken after set-up, because the engine may already hold pooled objects by
    // then. The test must end on exactly this number, so a single part left behind shows as a
    // difference.
    const int32_t before = sonq::ObjectPools::GetUsedCount();
    {
        const EmitterHandle emitter = Create(kShortMono);
        engine->Play(emitter, false, 0.0f);
    }
    Pass();
    ASSERT_EQ(internal->GetEmitterCount(), 1);
    EXPECT_GE(sonq::ObjectPools::GetUsedCount(), before + 5) << "the emitter, its source, two cursors, a buffer";
    Mix(0.2);
    Pass(3);
    ASSERT_EQ(internal->GetEmitterCount(), 0);
    ASSERT_EQ(internal->GetDataSourceCount(), 0);
    EXPECT_EQ(sonq::ObjectPools::GetUsedCount(), before);
}

TEST_F(EmitterTest, PlayRestartsStopFadesOnlyShortenAndAnEarlyPauseHoldsTheStart) {
    const EmitterHandle emitter = Create(kLongMono);
    engine->Play(emitter, false, 0.0f);
    Pass();
    Mix(0.1);
    // Play on a playing emitter is a restart and not a no-op: the 0.1 s already heard is dropped
    // and the fade-in begins from silence, rising over 0.5 s.
    engine->Play(emitter, false, 0.5f);
    EXPECT_TRUE(Of(emitter).rewind) << "a playing emitter starts again from the beginning";
    EXPECT_FLOAT_EQ(Of(emitter).playFade.start, 0.0f);
    EXPECT_FLOAT_EQ(Of(emitter).playFade.duration, 0.5f);
    // Twenty passes are 0.66 s, past the 0.5 s fade-in, so the stops below begin on an emitter
    // that has finished fading in.
    Pass(20);

    engine->Stop(emitter, 2.0f);
    EXPECT_FLOAT_EQ(Of(emitter).playFade.duration, 2.0f);
    // No pass runs between the three stops, so the durations compare directly: 2.0 gives way to
    // the shorter 0.1, and the later 5.0 is ignored because it would lengthen the fade.
    engine->Stop(emitter, 0.1f);
    EXPECT_FLOAT_EQ(Of(emitter).playFade.duration, 0.1f);
    engine->Stop(emitter, 5.0f);
    EXPECT_FLOAT_EQ(Of(emitter).playFade.duration, 0.1f);

    const EmitterHandle early = Create(kLongMono);
    engine->Play(early, false, 0.0f);
    engine->Pause(early, 1.0f);
    Pass(3);
    EXPECT_NE(Of(early).state, 1) << "paused before its first pass, it never starts";
    engine->Resume(early, 0.0f);
    Pass();
    EXPECT_EQ(States(early), State(1, 1));
}

TEST_F(EmitterTest, OnlyMonoEmittersArePlacedAndTheirPropertiesGoOutOnce) {
    const EmitterHandle mono = Create(kLongMono);
    const EmitterHandle stereo = Create(kLongStereo);
    engine->Set3DEmitterPosition(mono, 1.0f, 2.0f, 3.0f);
    engine->Set3DEmitterPosition(stereo, 1.0f, 2.0f, 3.0f);
    engine->Set3DEmitterParameterf(mono, 7, 5.0f);
    Pass();

    const sonq::Source3dProperties& placed = VoiceOf(mono).Get3dProperties();
    EXPECT_FLOAT_EQ(placed.referenceDistance, 100.0f) << "the emitter's own reference distance, not the driver's";
    EXPECT_FLOAT_EQ(placed.position.x, 1.0f);
    // The stereo emitter shows what remains when nothing is sent: its flags are still dirty, even
    // for properties this test did not set, so they start out dirty. Parameter 7 is the exception
    // there because it was given to the mono emitter alone.
    for (int id = 0; id < sonq::kEmitterPropertyCount; ++id) {
        EXPECT_FALSE(Of(mono).dirty3D[id] && id != sonq::kEmitterUnsentParameter) << id;
        EXPECT_EQ(Of(stereo).dirty3D[id], id != sonq::kEmitterUnsentParameter) << id;
    }
    EXPECT_TRUE(Of(mono).dirty3D[sonq::kEmitterUnsentParameter]) << "parameter 7 is kept, never sent";
    float x = 0, y = 0, z = 0;
    engine->Get3DEmitterPosition(stereo, &x, &y, &z);
    EXPECT_EQ(z, 3.0f);

    // Filled with ones, so the zeros expected below must have been written by the call.
    float orientation[6] = {1, 1, 1, 1, 1, 1};
    engine->Get3DListenerOrientation(&orientation[0], &orientation[1], &orientation[2], &orientation[3],
                                     &orientation[4], &orientation[5]);
    EXPECT_THAT(orientation, ElementsAre(0, 0, 0, 0, 0, 0));

    engine->SetDSPEmitterParameter(mono, 0, "AUX2");
    sonq::MinibusManager& buses = *sonq::MinibusManager::GetInstance();
    // RemoveInput serves as a probe, since it returns whether the voice was an input of that bus.
    // Here it finds nothing to remove; the second call, after the pass, succeeds and takes the
    // voice out again.
    EXPECT_FALSE(buses.GetAuxBus(2)->RemoveInput(VoiceOf(mono).GetId())) << "routed only at the next pass";
    Pass();
    EXPECT_TRUE(buses.GetAuxBus(2)->RemoveInput(VoiceOf(mono).GetId()));
}

TEST_F(EmitterTest, BadParametersAreReportedAndLongMusicStateNamesRefused) {
    const EmitterHandle emitter = Create(kLongMono);
    // Each call must log exactly one line. Parameter 3 exists but takes no int, while 11 and -1
    // are no parameters at all, so the table keeps a wrong type apart from an unknown id. Group 40
    // is reported too, and the emitter ends up in group 0.
    const struct {
        std::function<void()> call;
        const char* line;
    } cases[] = {
        {[&] { engine->Set3DEmitterParameteri(emitter, 3, 1); }, "[SONQ W4] Emitter parameter 3 doesn't take an int as value"},
        {[&] { engine->Set3DEmitterParameteri(emitter, 11, 1); }, "[SONQ W4] Emitter parameter 11 doesn't exist"},
        {[&] { engine->Set3DEmitterParameterf(emitter, 8, 1.0f); },
         "[SONQ W4] Emitter parameter 8 doesn't take an f32 as value"},
        {[&] { engine->Set3DEmitterParameterf(emitter, -1, 1.0f); }, "[SONQ W4] Emitter parameter -1 doesn't exist"},
        {[&] { engine->Set3DGeneralParameteri(5, 1); }, "[SONQ W4] Emitter parameter 5 doesn't exist"},
        {[&] { engine->SetDSPEmitterParameter(emitter, 1, "AUX1"); }, "[SONQ W4] Emitter dsp parameter 1 doesn't exist"},
        {[&] { engine->SetInteractiveMusicState(emitter, std::string(34, 'a').c_str()); },
         "[SONQ W3] Interactive music state name too long (at most 33 characters)"},
        {[&] { engine->SetGroup(emitter, 40); },
         "[SONQ W3] Emitter group Id cannot be 40 (needs 0~31), set to k_nSonqGroupId_default"},
    };
    for (const auto& check : cases) {
        lines.clear();
        check.call();
        EXPECT_THAT(lines, ElementsAre(check.line));
    }
    EXPECT_EQ(engine->GetGroup(emitter), 0u);
    lines.clear();
    // 33 characters is the longest name accepted, one fewer than in the refused case above. It
    // passes without a message, yet leaves no change pending on this emitter.
    engine->SetInteractiveMusicState(emitter, std::string(33, 'a').c_str());
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(Of(emitter).musicStatePending) << "not a music emitter";
}

TEST_F(EmitterTest, EmittersFollowTheirGroupAndTheMasterGain) {
    const EmitterHandle emitter = Create(kLongMono, 0, 1);
    engine->Play(emitter, false, 0.0f);
    engine->SetGroupGain(1 << 1, 0.5f, 0.0f);
    Pass();
    EXPECT_FLOAT_EQ(VoiceOf(emitter).GetGain(), 0.5f);

    engine->SetMasterGain(0.5f, 0.0f);
    // The gains multiply: emitter 0.5 x group 0.5 x master 0.5 = 0.125. Moving to group 2, whose
    // gain is 1, then leaves 0.5 x 0.5 = 0.25.
    engine->SetGain(emitter, 0.5f, 0.0f);
    Pass();
    EXPECT_FLOAT_EQ(VoiceOf(emitter).GetGain(), 0.125f);

    engine->SetGroup(emitter, 2);
    Pass();
    EXPECT_FLOAT_EQ(VoiceOf(emitter).GetGain(), 0.25f) << "group 2 is at full gain";

    engine->SetPitch(emitter, 1.5f, 1.0f);
    EXPECT_FLOAT_EQ(engine->GetPitch(emitter), 1.5f) << "the new pitch answers until the next pass";
    // One pass covers 0.033 s of the 1 s ramp, so the reported pitch falls from the target of 1.5
    // back to just above where the ramp started.
    Pass();
    EXPECT_LT(engine->GetPitch(emitter), 1.1f);
}

TEST_F(EmitterTest, GroupOperationsReachOnlyEmittersOfTheMask) {
    const EmitterHandle effects = Create(kLongMono, 0, 2);
    const EmitterHandle music = Create(kLongMono, 0, 3);
    engine->Play(effects, true, 0.0f);
    engine->Play(music, true, 0.0f);
    Pass();
    // A mask carries one bit per group: 1 << 2 reaches the emitter in group 2 and leaves the one
    // in group 3 playing. Both loop, so neither can end by itself and blur the result.
    engine->PauseAllEmitters(1 << 2, 0.0f);
    Pass(2);
    EXPECT_EQ(States(effects), State(2, 2));
    EXPECT_EQ(States(music), State(1, 1));
    engine->ResumeAllEmitters(1 << 2, 0.0f);
    engine->StopAllEmitters(1 << 3, 0.0f);
    Pass(2);
    EXPECT_EQ(States(effects), State(1, 1));
    EXPECT_EQ(Of(music).requestedState, 3);
}

// One row fills a bank and then plays a newcomer. As the rows show, behaviour 0 stops the oldest,
// 1 stops one of strictly lower priority, 2 also takes an equal one and 3 refuses. With priorities
// 5 and 3 playing, a newcomer of 3 is refused under 1 but replaces the 3 under 2, and a newcomer
// of 4 replaces the 3 under 1.
struct BankCase {
    const char* name;
    int behaviour;
    int maxPlaybacks;
    std::vector<int> playing;  // priorities of the emitters already playing, in order
    int newcomer;              // priority of the new one
    std::vector<bool> stopped; // per emitter already playing
    bool admitted;
};

TEST_F(EmitterTest, FullBanksStealOrRefuseByTheirBehaviour) {
    const BankCase cases[] = {
        {"oldest goes", 0, 2, {1, 1}, 1, {true, false}, true},
        {"lower priority refused", 1, 2, {5, 3}, 3, {false, false}, false},
        {"strictly lower goes", 1, 2, {5, 3}, 4, {false, true}, true},
        {"equal goes", 2, 2, {5, 3}, 3, {false, true}, true},
        {"refuse", 3, 1, {1}, 9, {false}, false},
        {"empty bank stealing the oldest refuses", 0, 0, {}, 1, {}, false},
    };
    for (const BankCase& bank : cases) {
        SCOPED_TRACE(bank.name);
        // Bank 1 is redefined for each row. Its threshold of -100 lies below the priorities in the
        // table, so capacity and behaviour alone decide.
        ASSERT_TRUE(engine->SetPriorityBank(1, -100, bank.maxPlaybacks, bank.behaviour));
        std::vector<EmitterHandle> playing;
        for (const int priority : bank.playing) {
            const DataHandle source = Load(kLongMono);
            engine->SetPriorityBankId(source, 1);
            playing.push_back(engine->CreateEmitter(source, priority, nullptr));
            engine->Play(playing.back(), true, 0.0f);
        }
        Pass();
        const DataHandle source = Load(kLongMono);
        engine->SetPriorityBankId(source, 1);
        const EmitterHandle newcomer = engine->CreateEmitter(source, bank.newcomer, nullptr);
        // The decision is checked with no pass in between, because Play itself settles it: the
        // loser's requested state is already 3 when the call returns.
        engine->Play(newcomer, true, 0.0f);
        for (size_t index = 0; index < playing.size(); ++index) {
            EXPECT_EQ(Of(playing[index]).requestedState == 3, bank.stopped[index]) << index;
        }
        EXPECT_EQ(Of(newcomer).requestedState, bank.admitted ? 1 : 3);
        // A mask of -1 has all its bits set and so covers every group. Stopping and passing here
        // empties the bank, so the next row does not start with places already taken.
        engine->StopAllEmitters(-1, 0.0f);
        Pass(3);
    }
}

TEST_F(EmitterTest, BankPlacesGoWithStopsButStayWithPausesAndBadBanksAreRefused) {
    // Threshold 5, one place, and behaviour 3, which refuses instead of stealing: a second emitter
    // gets in only if the first has given up its place.
    ASSERT_TRUE(engine->SetPriorityBank(2, 5, 1, 3));
    const DataHandle source = Load(kLongMono);
    engine->SetPriorityBankId(source, 2);
    const EmitterHandle low = engine->CreateEmitter(source, 4, nullptr);
    engine->Play(low, false, 0.0f);
    EXPECT_EQ(Of(low).requestedState, 3) << "below the threshold: stopped at Play";

    const EmitterHandle first = engine->CreateEmitter(source, 6, nullptr);
    const EmitterHandle second = engine->CreateEmitter(source, 6, nullptr);
    engine->Play(first, false, 0.0f);
    Pass();
    engine->Pause(first, 0.0f);
    Pass(3);
    engine->Play(second, false, 0.0f);
    EXPECT_EQ(Of(second).requestedState, 3) << "the paused emitter kept its place";

    // No pass separates this stop from the next Play, so the place is released by the Stop call
    // and not when the emitter reaches state 3.
    engine->Stop(first, 0.0f);
    engine->Play(second, false, 0.0f);
    EXPECT_EQ(Of(second).requestedState, 1) << "a stop gives the place back";

    lines.clear();
    EXPECT_FALSE(engine->SetPriorityBank(32, 0, 1, 0));
    EXPECT_FALSE(engine->SetPriorityBank(3, 0, -1, 0));
    EXPECT_THAT(lines, ElementsAre("[SONQ W2] SetPriorityBank : Priority bank 32 not defined",
                                   "[SONQ W2] SetPriorityBank : Invalid maximum playbacks -1 for priority bank 3"));
}

// A cursor over memory that hands out pointers into it, of any claimed length.
class DirectCursor : public sonq_test::HeaderDecoderCursor {
public:
    using HeaderDecoderCursor::HeaderDecoderCursor;
    // Answering true selects the sizing by whole sound; the plain header cursor used for the other
    // rows gets the quarter second.
    bool IsDirect() override { return true; }
};

TEST_F(EmitterTest, BufferSizesAreAQuarterSecondOrTheWholeDirectSoundCappedAtTheIntRange) {
    const DecoderFormat format{2, 44100, 16, 0};
    // One 44100 Hz stereo source serves all the rows. The 22050 Hz mono row still expects 11024
    // bytes, 5512 whole frames of 2 bytes, so the size follows the cursor's format and not the
    // source's.
    sonq::DriverSourceInterface* source = internal->GetDriver()->CreateSource(&format, nullptr, nullptr);
    sonq_test::HeaderDecoder decoder;
    const struct {
        DecoderFormat format;
        bool direct;
        int32_t bytes;
    } cases[] = {
        {{2, 44100, 16, 1000}, false, 44100},    // 11025 frames of 4 bytes
        {{1, 22050, 16, 1000}, false, 11024},    // rounded down to whole frames
        {{2, 44100, 16, 1000}, true, 4000},      // every channel counted
        {{2, 44100, 16, INT_MAX}, true, INT_MAX}, // 8 GiB asked
    };
    for (const auto& test : cases) {
        // Only the format is passed, with no sample data, so the row claiming INT_MAX frames needs
        // no buffer of that size.
        const std::string bytes = HeaderSound(test.format);
        sonq::StreamMemoryParams params{bytes.data(), static_cast<int32_t>(bytes.size()), 1, 0};
        sonq::StreamMemory stream(&params);
        sonq::StreamCursor* streamCursor = stream.CreateCursor();
        if (test.direct) {
            DirectCursor cursor(&decoder, streamCursor);
            EXPECT_EQ(Emitter::ComputeBufferSize(*source, cursor), test.bytes);
        } else {
            sonq_test::HeaderDecoderCursor cursor(&decoder, streamCursor);
            EXPECT_EQ(Emitter::ComputeBufferSize(*source, cursor), test.bytes);
        }
        // The decoder cursor has gone out of scope by now, so the stream cursor it was built on is
        // destroyed after its user.
        stream.DestroyCursor(streamCursor);
    }
    internal->GetDriver()->DestroySource(source);
}

TEST_F(EmitterTest, AsyncEmittersMakeTheirCursorAtTheFirstPassAndBadSourcesMakeNone) {
    const EmitterHandle emitter = engine->CreateEmitterAsync(Load(kLongStereo), 0, nullptr);
    ASSERT_FALSE(emitter.IsInvalid());
    EXPECT_TRUE(Of(emitter).needsCursor);
    engine->Play(emitter, false, 0.0f);
    // The buffer size is checked after this pass because it is worked out from a cursor, and an
    // asynchronous emitter has none until then.
    Pass();
    EXPECT_FALSE(Of(emitter).needsCursor);
    EXPECT_EQ(Of(emitter).bufferSize, kMixRate);
    EXPECT_EQ(States(emitter), State(1, 1));

    lines.clear();
    EXPECT_TRUE(engine->CreateEmitter(DataHandle{}, 0, nullptr).IsInvalid());
    EXPECT_THAT(lines, ElementsAre("[SONQ W3] Could not get a data source, cannot create emitter"));

    EmitterHandle listed[4];
    // A count of 1 in an array with room for four shows that the refused creation left no emitter
    // behind.
    EXPECT_EQ(engine->GetAllEmitterHandles(listed, 4), 1);
    EXPECT_TRUE(listed[0] == emitter);
}

TEST_F(EmitterTest, TheGameThreadPlaysAndDropsHandlesWhileTheUpdateThreadRuns) {
    // The fixture's engine is dropped here, and the fixture's engine pointers and type ids belong
    // to it, so the rest of the test uses its own. Passes now come from the update thread, which
    // is why Pass is not called.
    sonq::ResetSonqForTests();
    CountingStream::ResetCounts();
    sonq::SetMixRate(kMixRate);
    sonq::SetDriverFactory(&MakeTestDriver);
    sonq::SonqEngine::SetUpdateThreadEnabled(true);
    sonq::SetTimeSource(nullptr);
    sonq::SonqEngine* threaded = sonq::GetSonqEngine();
    threaded->Initialize();
    sonq::SonqEngineInternal* running = sonq::FindSonqEngineInternal();
    const int counting = running->RegisterStreamType(&CountingStream::Make);
    const int header = running->RegisterDecoderType(&sonq_test::HeaderDecoder::Make);
    const std::string bytes = HeaderSound(kShortMono, std::string(kShortMono.length * 2, '\x20'));
    sonq::StreamMemoryParams params{bytes.data(), static_cast<int32_t>(bytes.size()), 1, 0};
    const DataHandle source = threaded->LoadDataSource(counting, &params, header, nullptr, 0);
    for (int round = 0; round < 500; ++round) {
        const EmitterHandle emitter = threaded->CreateEmitter(source, 0, nullptr);
        // Even rounds loop and multiples of three are stopped, which mixes the cases: round 0
        // loops and is stopped, round 1 plays out, and round 2 loops with no stop requested, so it
        // may still be playing at tear-down.
        threaded->Play(emitter, round % 2 == 0, 0.0f);
        if (round % 3 == 0) {
            threaded->Stop(emitter, 0.01f);
        }
    }
    // The source handle is still in scope, so tear-down has to free the streams even though a
    // handle exists, and that handle is destroyed after its engine.
    sonq::DestroySonqEngine();
    EXPECT_EQ(CountingStream::Alive().load(), 0) << "every source and emitter freed at tear-down";
}

} // namespace

namespace {

// Largest absolute sample.
int Peak(const std::vector<int16_t>& samples) {
    int peak = 0;
    for (const int16_t sample : samples) {
        // Widened to int before abs, so that -32768 gives 32768, which an int16_t could not hold.
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak;
}

// A music emitter keeps about 0.75 s of audio queued; a state change takes back what it can and is heard
// after one update pass.
TEST_F(EmitterTest, AMusicStateChangeIsHeardWithinOneUpdatePass) {
    tools::SqnFile file;
    file.sampleRate = kMixRate;
    // One second of a single repeated value, so the level of the mixed output tells which segment
    // is heard: 1000 for calm, 8000 for combat.
    const auto constant = [](int value) {
        return tools::SqnSegment{tools::SampleBytes(std::vector<int16_t>(kMixRate, static_cast<int16_t>(value))),
                                 kMixRate, {}};
    };
    file.segments = {constant(1000), constant(8000)};
    file.states = {{0, "calm"}, {1, "combat"}};
    file.transitions = {{0, -1}, {0, 0}, {1, 0}, {1, -1}};
    file.rules = {{}};
    file.playlists = {{0, -1}, {0, -1}};
    file.groups = {{0, 0, 0, -1, -1}, {1, 0, 0, -1, -1}};
    file.entries = {{0, 0, 0}, {1, 0, 1}};
    const std::string bytes = tools::SqnBytes(file);
    sonq::StreamMemoryParams params{bytes.data(), static_cast<int32_t>(bytes.size()), 1, 0};
    const DataHandle music = engine->LoadDataSource(0, &params, 4, nullptr, 0);
    const EmitterHandle emitter = engine->CreateEmitter(music, 0, nullptr);
    ASSERT_FALSE(emitter.IsInvalid());
    engine->Play(emitter, false, 0.0f);
    Pass(3);
    // The level is measured and not assumed to be 1000, so the threshold below holds whatever gain
    // the mix applies.
    const int calm = Peak(Mix(0.1));
    ASSERT_GT(calm, 0);
    Pass();
    engine->SetInteractiveMusicState(emitter, "combat");
    Pass();
    // Of the old state only the voice's safety margin ahead of its play position is left, three mix blocks that
    // the source never gives back, not the 0.65 s still queued: the new state starts on the margin's very frame.
    // The margin is shorter than the 0.1 s of time one update pass may cover.
    const int32_t marginFrames = VoiceOf(emitter).SafetyMargin() / 2;
    // The margin is in bytes and was halved for 2-byte mono samples. Three blocks of 1024 frames
    // are 3072, just under the 3200 frames of 0.1 s.
    EXPECT_LT(marginFrames, kMixRate / 10);
    const std::vector<int16_t> after = Mix(0.3);
    // Combat is eight times as loud as calm, so four times the calm peak lies clearly between the
    // two.
    const auto loud = std::find_if(after.begin(), after.end(), [&](int16_t s) { return std::abs(s) > 4 * calm; });
    ASSERT_NE(loud, after.end());
    // Positions count interleaved values, two per frame, so frame n begins at 2n. Equality fails
    // if the change comes a frame early as well as a frame late.
    EXPECT_EQ(loud - after.begin(), static_cast<std::ptrdiff_t>(marginFrames) * 2);
}

} // namespace
