/*
 * Exercises the engine through its public facade and, where the facade cannot show a result,
 * through the internal engine. GetSonqEngine makes both on demand, Initialize adds the driver and
 * the stream and decoder types, and update passes carry listener changes to the driver. Fixture
 * tests read the captured log from lines, and those that count the messages of a single call clear
 * it first. The recording driver shows which properties arrived.
 */
#include "SonqTestSupport.h"

#include "sonq/src/Decoder.h"
#include "sonq/src/HQReverb.h"
#include "sonq/src/MinibusManager.h"
#include "sonq/src/StreamFile.h"
#include "sonq/src/StreamMemory.h"

#include <gmock/gmock.h>

#include <functional>

namespace {

using sonq::SonqEngine;
using sonq_test::SonqEngineTest;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using FacadeEngineTest = SonqEngineTest;

// The operation text must match the name in the logged assertion, since the test looks for it in
// that line.
struct FallbackCase {
    const char* operation;
    std::function<void(SonqEngine&)> call; // checks the fallback result itself
};

// An invalid handle has both marks: the invalid id and no object behind it.
bool IsInvalid(const sonq::Handle& handle) {
    return handle.GetId() == sonq::Handle::kInvalidId && handle.GetObject() == nullptr;
}

TEST_F(FacadeEngineTest, WithoutAnInternalEngineEveryOperationAssertsOnceAndAnswersItsFallback) {
    const sonq::DataHandle source;
    const sonq::EmitterHandle emitter;
    // These are marker values: a getter that falls back must leave its outputs alone, so 7 has to
    // survive the calls that are given these addresses.
    float x = 7.0f;
    float y = 7.0f;
    float z = 7.0f;
    // The lambdas capture the handles and coordinates by reference, so those must be declared
    // first and outlive the table. Returned fallbacks are checked inside the lambdas, as the loop
    // below sees only the log.
    const FallbackCase cases[] = {
        {"Initialize", [](SonqEngine& e) { e.Initialize(); }},
        {"LoadDataSource", [](SonqEngine& e) { EXPECT_TRUE(IsInvalid(e.LoadDataSource(0, nullptr, 1, nullptr, 0))); }},
        {"LoadDataSourceFromFile",
         [](SonqEngine& e) { EXPECT_TRUE(IsInvalid(e.LoadDataSourceFromFile("a.wav", 1, 0))); }},
        {"LoadDataSourceFromFileToRAM",
         [](SonqEngine& e) { EXPECT_TRUE(IsInvalid(e.LoadDataSourceFromFileToRAM("a.wav", 1, 0))); }},
        {"IsReady", [&](SonqEngine& e) { EXPECT_FALSE(e.IsReady(source)); }},
        {"GetDuration", [&](SonqEngine& e) { EXPECT_EQ(e.GetDuration(source), 0.0f); }},
        {"SetPriorityBankId", [&](SonqEngine& e) { e.SetPriorityBankId(source, 1); }},
        {"GetEmitterHandles", [&](SonqEngine& e) { EXPECT_EQ(e.GetEmitterHandles(source, nullptr, 0), 0); }},
        {"CreateEmitter", [&](SonqEngine& e) { EXPECT_TRUE(IsInvalid(e.CreateEmitter(source, 0, nullptr))); }},
        {"CreateEmitterAsync",
         [&](SonqEngine& e) { EXPECT_TRUE(IsInvalid(e.CreateEmitterAsync(source, 0, nullptr))); }},
        {"Play", [&](SonqEngine& e) { e.Play(emitter, true, 0.5f); }},
        {"Stop", [&](SonqEngine& e) { e.Stop(emitter, 0.5f); }},
        {"Pause", [&](SonqEngine& e) { e.Pause(emitter, 0.5f); }},
        {"Resume", [&](SonqEngine& e) { e.Resume(emitter, 0.5f); }},
        {"IsPlaying", [&](SonqEngine& e) { EXPECT_FALSE(e.IsPlaying(emitter)); }},
        {"IsDone", [&](SonqEngine& e) { EXPECT_TRUE(e.IsDone(emitter)); }},
        {"IsValid", [&](SonqEngine& e) { EXPECT_FALSE(e.IsValid(emitter)); }},
        {"SetGain", [&](SonqEngine& e) { e.SetGain(emitter, 0.5f, 0.0f); }},
        {"SetPitch", [&](SonqEngine& e) { e.SetPitch(emitter, 2.0f, 0.0f); }},
        {"GetPitch", [&](SonqEngine& e) { EXPECT_EQ(e.GetPitch(emitter), 0.0f); }},
        {"SetGroup", [&](SonqEngine& e) { e.SetGroup(emitter, 3); }},
        {"GetGroup", [&](SonqEngine& e) { EXPECT_EQ(e.GetGroup(emitter), 0u); }},
        {"StopAllEmitters", [](SonqEngine& e) { e.StopAllEmitters(-1, 0.0f); }},
        {"PauseAllEmitters", [](SonqEngine& e) { e.PauseAllEmitters(-1, 0.0f); }},
        {"ResumeAllEmitters", [](SonqEngine& e) { e.ResumeAllEmitters(-1, 0.0f); }},
        {"SetGroupGain", [](SonqEngine& e) { e.SetGroupGain(2, 0.5f, 0.0f); }},
        {"GetGroupGain", [](SonqEngine& e) { EXPECT_EQ(e.GetGroupGain(2), 0.0f); }},
        {"SetMasterGain", [](SonqEngine& e) { e.SetMasterGain(0.5f, 0.0f); }},
        {"GetMasterGain", [](SonqEngine& e) { EXPECT_EQ(e.GetMasterGain(), 0.0f); }},
        {"SetPriorityBank", [](SonqEngine& e) { EXPECT_FALSE(e.SetPriorityBank(1, 0, 2, 0)); }},
        {"RegisterForEmitterStateChangeNotification",
         [&](SonqEngine& e) { e.RegisterForEmitterStateChangeNotification(emitter, nullptr, nullptr); }},
        {"SetInteractiveMusicState", [&](SonqEngine& e) { e.SetInteractiveMusicState(emitter, "fight"); }},
        {"SetDSPEmitterParameter", [&](SonqEngine& e) { e.SetDSPEmitterParameter(emitter, 0, "AUX1"); }},
        {"SetDSPGeneralParameter", [](SonqEngine& e) { e.SetDSPGeneralParameter(nullptr); }},
        {"Set3DListenerPosition", [](SonqEngine& e) { e.Set3DListenerPosition(1.0f, 2.0f, 3.0f); }},
        {"Get3DListenerPosition",
         [&](SonqEngine& e) {
             e.Get3DListenerPosition(&x, &y, &z);
             EXPECT_EQ(x, 7.0f);
         }},
        {"Set3DListenerOrientation", [](SonqEngine& e) { e.Set3DListenerOrientation(1, 0, 0, 0, 0, 1); }},
        {"Get3DListenerOrientation",
         [&](SonqEngine& e) {
             // The six outputs share three variables, so z would show a write to the last
             // component of either vector.
             e.Get3DListenerOrientation(&x, &y, &z, &x, &y, &z);
             EXPECT_EQ(z, 7.0f);
         }},
        {"Set3DGeneralParameteri", [](SonqEngine& e) { e.Set3DGeneralParameteri(2, 1); }},
        {"Set3DEmitterPosition", [&](SonqEngine& e) { e.Set3DEmitterPosition(emitter, 1, 2, 3); }},
        {"Set3DEmitterVelocity", [&](SonqEngine& e) { e.Set3DEmitterVelocity(emitter, 1, 2, 3); }},
        {"Set3DEmitterDirection", [&](SonqEngine& e) { e.Set3DEmitterDirection(emitter, 1, 2, 3); }},
        {"Get3DEmitterPosition", [&](SonqEngine& e) { e.Get3DEmitterPosition(emitter, &x, &y, &z); }},
        {"Set3DEmitterParameteri", [&](SonqEngine& e) { e.Set3DEmitterParameteri(emitter, 0, 1); }},
        {"Set3DEmitterParameterf", [&](SonqEngine& e) { e.Set3DEmitterParameterf(emitter, 1, 10.0f); }},
        {"Set3DEmitterParameters", [&](SonqEngine& e) { e.Set3DEmitterParameters(emitter, nullptr); }},
    };
    SonqEngine engine; // no facade or internal engine was made
    for (const FallbackCase& test : cases) {
        SCOPED_TRACE(test.operation);
        // Clearing before each call is what makes a count of one prove a single assertion per
        // operation.
        lines.clear();
        test.call(engine);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_THAT(lines[0], StartsWith("[SONQ W1] Assertion failed ("));
        EXPECT_THAT(lines[0], HasSubstr(test.operation));
        EXPECT_THAT(lines[0], EndsWith("): SonqInternal doesn't exist"));
    }

    // These answer without a word.
    lines.clear();
    EXPECT_EQ(engine.GetAllEmitterHandles(nullptr, 0), 0);
    engine.SetiPodDuckingGroups(-1);
    engine.Suspend();
    engine.Resume();
    EXPECT_FALSE(engine.IsSuspended());
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(engine.IsInitialized());
}

TEST_F(FacadeEngineTest, TheFacadeAndItsInternalEngineAreMadeOnceAndDestroyedTogether) {
    SonqEngine* engine = sonq::GetSonqEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(sonq::GetSonqEngine(), engine);
    // Find only looks and does not make an engine, which is why it returns null after the destroy
    // below.
    sonq::SonqEngineInternal* internal = sonq::FindSonqEngineInternal();
    ASSERT_NE(internal, nullptr);
    EXPECT_EQ(sonq::GetSonqEngineInternal(), internal);
    // Before Initialize: no driver, no thread, no types, and the state-only operations work.
    EXPECT_EQ(internal->GetDriver(), nullptr);
    EXPECT_FALSE(engine->HasUpdateThread());
    EXPECT_EQ(internal->GetStreamTypeCount(), 0);
    // 0.25 differs from the initial gain of 1, so the last check can tell a fresh engine from the
    // old one.
    engine->SetMasterGain(0.25f, 0.0f);
    EXPECT_EQ(engine->GetMasterGain(), 0.25f);
    EXPECT_TRUE(lines.empty());

    sonq::DestroySonqEngine();
    EXPECT_EQ(sonq::FindSonqEngineInternal(), nullptr);
    sonq::DestroySonqEngine(); // nothing left to destroy
    // Asking again after a destroy builds a new engine, so pointers kept from before must not be
    // used.
    EXPECT_NE(sonq::GetSonqEngine(), nullptr);
    EXPECT_EQ(sonq::GetSonqEngine()->GetMasterGain(), 1.0f);
}

TEST_F(FacadeEngineTest, InitializeRegistersTheTypesInTheirFixedOrderOnce) {
    SonqEngine& engine = InitializedEngine();
    sonq::SonqEngineInternal& internal = *sonq::FindSonqEngineInternal();
    ASSERT_NE(internal.GetDriver(), nullptr);
    // Ids count up from 0 in order of registration, so the last id plus one is the count:
    // kStreamFile is 1 and two types exist.
    EXPECT_EQ(internal.GetStreamTypeCount(), sonq::kStreamFile + 1);
    EXPECT_EQ(internal.GetStreamType(sonq::kStreamMemory), &sonq::MemoryStreamFactory);
    EXPECT_EQ(internal.GetStreamType(sonq::kStreamFile), &sonq::FileStreamFactory);
    EXPECT_EQ(internal.GetDecoderTypeCount(), sonq::kDecoderNone + 1);
    // The last decoder id takes a slot of its own that holds null: it counts among the six types
    // though there is no factory to call.
    EXPECT_EQ(internal.GetDecoderType(sonq::kDecoderNone), nullptr);

    // A second call logs one assertion and registers nothing, so the counts stay at 2 and 6.
    engine.Initialize();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], EndsWith("): Sonq already initialized"));
    EXPECT_EQ(internal.GetStreamTypeCount(), 2);
    EXPECT_EQ(internal.GetDecoderTypeCount(), 6);
    EXPECT_NE(sonq_test::RecordingDriver::Last(), nullptr);
}

// These factories serve only as addresses to register and compare. The second one of each kind
// lets the test offer something other than what already fills the registry.
sonq::Stream* MakeNoStream(const void*) {
    return nullptr;
}
sonq::Stream* MakeOtherStream(const void*) {
    return nullptr;
}
sonq::DecoderInterface* MakeNoDecoder(void*) {
    return nullptr;
}
sonq::DecoderInterface* MakeOtherDecoder(void*) {
    return nullptr;
}

TEST_F(FacadeEngineTest, RegistriesHoldThirtyOneTypesAndRefuseMoreUnchanged) {
    // Without Initialize the registries start empty, so the first id is 0 and all 31 slots are
    // free.
    sonq::SonqEngineInternal& internal = *sonq::GetSonqEngineInternal();
    for (int id = 0; id < 31; ++id) {
        // The same factory is registered again and again, and each call still takes a new id, so
        // duplicates are not merged.
        EXPECT_EQ(internal.RegisterStreamType(&MakeNoStream), id);
        EXPECT_EQ(internal.RegisterDecoderType(&MakeNoDecoder), id);
    }
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(internal.RegisterStreamType(&MakeOtherStream), -1);
    EXPECT_EQ(internal.RegisterDecoderType(&MakeOtherDecoder), -1);
    EXPECT_THAT(lines, ElementsAre("[SONQ W2] Maximum stream type reached, cannot add new stream type",
                                   "[SONQ W2] Maximum decoder type reached, cannot add new decoder type"));
    EXPECT_EQ(internal.GetStreamTypeCount(), 31);
    // Valid ids run from 0 to 30. Slot 30 still holds the first factory after the refusal, and 31
    // gives null.
    EXPECT_EQ(internal.GetStreamType(30), &MakeNoStream);
    EXPECT_EQ(internal.GetStreamType(31), nullptr);
    EXPECT_EQ(internal.GetDecoderTypeCount(), 31);
}

TEST_F(FacadeEngineTest, ListenerStartsAtZeroAndReachesTheDriverOnceAtTheNextPass) {
    SonqEngine& engine = InitializedEngine();
    // The nines make the zeros below proof that the getter wrote all six values. The bindings name
    // the array's own elements, so writing through them fills orientation.
    float orientation[6] = {9, 9, 9, 9, 9, 9};
    auto& [fx, fy, fz, ux, uy, uz] = orientation;
    engine.Get3DListenerOrientation(&fx, &fy, &fz, &ux, &uy, &uz);
    EXPECT_THAT(orientation, ElementsAre(0, 0, 0, 0, 0, 0));

    engine.Set3DListenerOrientation(0, 1, 0, 0, 0, 1);
    engine.Set3DListenerPosition(1, 2, 3);
    engine.Set3DGeneralParameteri(2, 1); // distance model
    // The getter sees the new values at once, before a pass has run.
    engine.Get3DListenerOrientation(&fx, &fy, &fz, &ux, &uy, &uz);
    EXPECT_THAT(orientation, ElementsAre(0, 1, 0, 0, 0, 1));
    // Three setters lead to three properties over two passes, so the second pass must not send
    // unchanged values again.
    PassAfter(engine, 0.033);
    PassAfter(engine, 0.033);
    EXPECT_THAT(sonq_test::RecordingDriver::Last()->properties, ElementsAre(2, 4, 6));
}

TEST_F(FacadeEngineTest, BadArgumentsAreReportedAndClampedOrRefused) {
    SonqEngine& engine = InitializedEngine();
    // The cases run in order on one engine. The mask 0x6 has bits 1 and 2 set, so groups 1 and 2
    // first go to 0 and then to 1, and the checks after the loop see that last state.
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { engine.SetGroupGain(0x6, -1.0f, 0.0f); },
         "[SONQ W4] Trying to set groups 0x6 gain lower than 0, set to 0"},
        {[&] { engine.SetGroupGain(0x6, 2.0f, 0.0f); },
         "[SONQ W4] Trying to set groups 0x6 gain higher than 1, set to 1"},
        {[&] { engine.SetGroupGain(0, 0.5f, 0.0f); }, "[SONQ W4] No group set to set gain to"},
        {[&] { engine.SetMasterGain(1.5f, 1.0f); }, "[SONQ W4] Trying to set master gain higher than 1, set to 1"},
        {[&] { engine.Set3DGeneralParameteri(25, 1); }, "[SONQ W4] Emitter parameter 25 doesn't exist"},
        {[&] { engine.Set3DGeneralParameteri(5, 1); }, "[SONQ W4] Emitter parameter 5 doesn't exist"},
        {[&] { engine.Set3DGeneralParameteri(1, 1); }, "[SONQ W4] Emitter parameter 1 doesn't take an int as value"},
        {[&] { EXPECT_FALSE(engine.SetPriorityBank(32, 0, 1, 0)); },
         "[SONQ W2] SetPriorityBank : Priority bank 32 not defined"},
        {[&] { EXPECT_FALSE(engine.SetPriorityBank(-1, 0, 1, 0)); },
         "[SONQ W2] SetPriorityBank : Invalid priority bank id : -1"},
    };
    for (const auto& [call, message] : cases) {
        SCOPED_TRACE(message);
        lines.clear();
        call();
        EXPECT_THAT(lines, ElementsAre(message));
    }
    EXPECT_EQ(engine.GetGroupGain(1), 1.0f);
    EXPECT_EQ(engine.GetGroupGain(2), 1.0f);
    EXPECT_EQ(engine.GetGroupGain(32), 0.0f);
    EXPECT_EQ(engine.GetMasterGain(), 1.0f);
    // Bank 31 is the highest id accepted: 32 was refused above, as was -1.
    EXPECT_TRUE(engine.SetPriorityBank(31, 0, 2, 1));
}

TEST(SonqLog, LinesCarryTheLevelAndAssertionsTheirPlace) {
    std::vector<std::string> lines;
    // The sink holds a reference to the local lines, so it is removed before the checks: ASSERT_EQ
    // may leave the function early, and a sink still in place would then refer to a destroyed
    // vector.
    sonq::SetLogSink([&](const std::string& line) { lines.push_back(line); });
    sonq::Log(sonq::kLogBadCall, "Emitter group Id cannot be %d", 40);
    // This must stay directly above the LogAssertion call. The expected place is computed as the
    // line after this one, so even a blank line or a comment between the two makes the test fail.
    const int line = __LINE__ + 1;
    sonq::LogAssertion("Not all data was released");
    sonq::SetLogSink(nullptr);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[SONQ W3] Emitter group Id cannot be 40");
    // The calling function by name (a test's body is its TestBody) and the line of the call.
    EXPECT_EQ(lines[1],
              "[SONQ W1] Assertion failed (TestBody:" + std::to_string(line) + "): Not all data was released");
}

TEST_F(FacadeEngineTest, TheGeneralDspParameterInstallsTheEffectsOfTheAuxiliaryBuses) {
    SonqEngine& engine = InitializedEngine();
    sonq::HQReverb reverb;
    // Only the first effect is given: bus 1 gets the reverb, and bus 2, given null, stays without
    // one.
    const sonq::MinibusEffects effects{&reverb, nullptr, 0.0f, 1.0f, 0.0f, 0.0f};
    engine.SetDSPGeneralParameter(&effects);
    sonq::MinibusManager* buses = sonq::MinibusManager::GetInstance();
    ASSERT_NE(buses, nullptr);
    EXPECT_TRUE(buses->GetAuxBus(1)->HasEffect());
    EXPECT_FALSE(buses->GetAuxBus(2)->HasEffect());
    // The reverb is a local that dies when this body returns, which is before the fixture's
    // teardown, so the reset cannot be left until then.
    sonq::ResetSonqForTests(); // the buses go before the reverb
}

} // namespace
