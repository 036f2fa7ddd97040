/*
 * Checks what an update pass does to the output driver and the group gains, and how a suspension
 * holds both back. No update thread runs here: each test moves the fake clock and runs the pass
 * itself through PassAfter, so elapsed times are exact. The facade's calls change the wanted state
 * at once; the next pass outside a suspension carries it to the effective gains and the driver,
 * where RecordingDriver notes what arrives. The last test sets no driver factory and so runs the
 * engine without an output.
 */
#include "SonqTestSupport.h"

#include <gmock/gmock.h>

namespace {

using sonq::SonqEngine;
using sonq_test::RecordingDriver;
using sonq_test::SonqEngineTest;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::FloatEq;

using EnginePassTest = SonqEngineTest;

// The application's pause fades the output out and back in; the audio unit keeps running (it stops only for
// an interruption of the audio session).
TEST_F(EnginePassTest, SuspensionsAreCountedAndOnlyTheOutermostFadesTheOutput) {
    SonqEngine& engine = InitializedEngine();
    RecordingDriver& driver = *RecordingDriver::Last();
    for (int call = 0; call < 3; ++call) {
        engine.Suspend();
    }
    EXPECT_EQ(driver.fadeOuts, 1);
    EXPECT_TRUE(engine.IsSuspended());
    for (int call = 0; call < 3; ++call) {
        engine.Resume();
        // Three suspensions need three resumes: calls 0 and 1 only lower the count, and call 2
        // ends the suspension and fades in.
        EXPECT_EQ(driver.fadeIns, call == 2 ? 1 : 0);
    }
    EXPECT_FALSE(engine.IsSuspended());
    lines.clear();
    engine.Resume();
    EXPECT_THAT(lines, ElementsAre("[SONQ W2] Resume", "[SONQ W1] Trying to resume a non-suspended engine"));
    EXPECT_EQ(driver.fadeIns, 1);
    EXPECT_FALSE(engine.IsSuspended());
    // A later suspension counts from nothing again.
    engine.Suspend();
    EXPECT_EQ(driver.fadeOuts, 2);
    EXPECT_EQ(driver.suspends + driver.resumes, 0);
}

TEST_F(EnginePassTest, PassesWhileSuspendedDoNothingAndTheNextOneTakesTheChanges) {
    SonqEngine& engine = InitializedEngine();
    RecordingDriver& driver = *RecordingDriver::Last();
    sonq::SonqEngineInternal& internal = *sonq::FindSonqEngineInternal();
    engine.Suspend();
    engine.SetGroupGain(1 << 3, 0.5f, 0.0f);
    engine.Set3DListenerPosition(1, 2, 3);
    PassAfter(engine, 0.033);
    EXPECT_TRUE(driver.updates.empty());
    EXPECT_TRUE(driver.properties.empty());
    // No pass has taken effect since the engine was initialised, so the effective gain is still 0
    // and not the 1 that the untouched group 2 shows after the first pass below.
    EXPECT_EQ(internal.GetEffectiveGroupGain(3), 0.0f);
    EXPECT_EQ(engine.GetGroupGain(3), 0.5f); // the facade's calls still change the state

    engine.Resume();
    PassAfter(engine, 0.033);
    EXPECT_EQ(driver.updates.size(), 1u);
    EXPECT_THAT(driver.properties, ElementsAre(4));
    EXPECT_FLOAT_EQ(internal.GetEffectiveGroupGain(3), 0.5f);
    EXPECT_FLOAT_EQ(internal.GetEffectiveGroupGain(2), 1.0f);
}

TEST_F(EnginePassTest, APassAfterALongHoldAdvancesTimeByATenthOfASecondOnly) {
    SonqEngine& engine = InitializedEngine();
    RecordingDriver& driver = *RecordingDriver::Last();
    sonq::SonqEngineInternal& internal = *sonq::FindSonqEngineInternal();
    engine.SetMasterGain(0.0f, 1.0f); // from 1 to 0 over 1.001 s
    PassAfter(engine, 2.0);
    EXPECT_THAT(driver.updates, ElementsAre(FloatEq(0.1f)));
    // The pass counts 0.1 s of the 2 s, so the gain falls by 0.1 / 1.001, to about 0.9001.
    EXPECT_NEAR(internal.GetEffectiveGroupGain(0), 1.0f - 0.1f / 1.001f, 1e-6);
    // A clock that went back gives a pass of no time.
    PassAfter(engine, -1.0);
    EXPECT_THAT(driver.updates, ElementsAre(FloatEq(0.1f), FloatEq(0.0f)));
    EXPECT_EQ(engine.GetMasterGain(), 0.0f);
}

TEST_F(EnginePassTest, WithoutADriverTheEngineRunsSilentAndNeverSuspends) {
    SonqEngine& engine = *sonq::GetSonqEngine();
    engine.Initialize();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], EndsWith("): Hardware driver could not be created"));
    lines.clear();
    engine.Suspend();
    EXPECT_FALSE(engine.IsSuspended());
    engine.Resume();
    EXPECT_THAT(lines, ElementsAre("[SONQ W2] Suspend", "[SONQ W2] Resume",
                                   "[SONQ W1] Trying to resume a non-suspended engine"));
    // The mask -1 has all 32 bits set, so it reaches group 31, the highest; the gain read there
    // shows that passes still work without a driver.
    engine.SetGroupGain(-1, 0.25f, 0.0f);
    PassAfter(engine, 0.033);
    EXPECT_FLOAT_EQ(sonq::FindSonqEngineInternal()->GetEffectiveGroupGain(31), 0.25f);
}

} // namespace
