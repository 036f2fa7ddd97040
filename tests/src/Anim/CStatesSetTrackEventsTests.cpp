// The timed tracks of a playing state: game events as message 9, sounds, script hooks and effects, fired once
// for the clip time crossed, also across loops; what weapons rely on.
#include "Anim/CStatesSetComponent.h"

#include "Events/GameEvents.h"
#include "Render/CPSEffect.h"
#include "Script/CScriptManager.h"

#include "tests/src/Anim/StatesSetTestWorld.h"

#include <gtest/gtest.h>

namespace {

using tests::AddGameEvents;
using tests::AddSoundEvents;
using tests::GameEvent;
using tests::SoundEvent;
using tests::State;
using Message = tests::StateListener::SMessage;

// The payload order differs by message: a track event carries its id, its value and the layer, a
// state end carries the layer first, and a clip end carries the clip and then the layer. A filter
// on the first number therefore means something else for each message.
constexpr int kEnd = CStatesSetComponent::kMessageStateEnd;
constexpr int kEvent = CStatesSetComponent::kMessageTrackEvent;
constexpr int kClipEnd = CAnimationComponent::kMessageClipEnded;

class StateTrackEventsTest : public tests::StatesSetWorldTest {
protected:
    // Row 0 loops "idle" (1000 ms) with the given game events; row 1 plays "fire" (500 ms) once, then row 0.
    CStatesSetComponent& MakeWithEvents(std::vector<CContainerTrackEvent> loopEvents,
                                        std::vector<CContainerTrackEvent> shotEvents = {}) {
        CComponentStateSet table;
        table.states = {State("Idle", {{"idle", 1.0f}}, true), State("Shoot", {{"fire", 1.0f}}, false, 0)};
        AddGameEvents(table.states[0], std::move(loopEvents));
        AddGameEvents(table.states[1], std::move(shotEvents));
        return Make(table);
    }
    // A table of count rows without variants, where the given rows play "idle" with the sound events.
    CComponentStateSet SoundTable(int count, std::vector<int> rows, const std::vector<CContainerTrackEvent_>& events) {
        CComponentStateSet table;
        table.states.resize(static_cast<size_t>(count), State("Filler", {}));
        // Row 0 is filled before the loop runs, so listing 0 in rows replaces the silent resting
        // state by the sounding one. Any other list leaves row 0 as a quiet state to start from
        // and return to.
        table.states[0] = State("Rest", {{"idle", 1.0f}}, true);
        for (const int row : rows) {
            table.states[static_cast<size_t>(row)] = State("Sound", {{"idle", 1.0f}}, true);
            AddSoundEvents(table.states[static_cast<size_t>(row)], events);
        }
        return table;
    }
};

TEST_F(StateTrackEventsTest, SpanOfOneMillisecondFiresOncePerPassAtAnyFrameLength) {
    const std::vector<int32_t> times = {0, 5, 500, 990, 999};
    for (const int step : {7, 30, 37, 100, 333, 999}) {
        SCOPED_TRACE(step);
        std::vector<CContainerTrackEvent> events;
        for (const int32_t t : times) {
            events.push_back(GameEvent(t, t, 0));
        }
        MakeWithEvents(events);
        const int frames = 3100 / step;
        Step(step, frames);
        const int64_t elapsed = static_cast<int64_t>(frames) * step;
        for (const int32_t t : times) {
            SCOPED_TRACE(t);
            // An event fires in the frame that reaches its time, once per 1000 ms pass. With steps
            // of 333 there are 9 frames and 2997 ms, so the event at 990 is met at 990, 1990 and
            // 2990: 2007 / 1000 + 1 = 3. The one at 999 gives 1998 / 1000 + 1 = 2. The test for
            // elapsed >= t is needed because integer division turns a small negative difference
            // into 0, which would count as one firing.
            const int expected = elapsed >= t ? static_cast<int>((elapsed - t) / 1000 + 1) : 0;
            EXPECT_EQ(listener->Count(kEvent, t), expected);
        }
    }
}

TEST_F(StateTrackEventsTest, LongerSpansFireOnceForTheFrameTheyOverlap) {
    // A span longer than a frame is reported again in each frame that touches it, so a listener
    // cannot take such an event for a single shot as it can with a span of 1 ms.
    MakeWithEvents({GameEvent(200, 1, 0, 450)});
    Step(100, 10);
    // The frames ending at 200, 300, 400 and 500 each cross a part of [200, 450).
    EXPECT_EQ(listener->Count(kEvent, 1), 4);
}

TEST_F(StateTrackEventsTest, WeaponContractEventsThenClipEndAndStateEndThenNextState) {
    MakeWithEvents({GameEvent(100, 1, 5), GameEvent(400, 4, 6)}, {GameEvent(100, 1, 7), GameEvent(400, 4, 8)});
    Step(100, 10);
    EXPECT_EQ(listener->messages, (std::vector<Message>{{kEvent, 1, 5, 0}, {kEvent, 4, 6, 0}}));
    listener->messages.clear();

    states->SetState(0, 1, 0, -1);
    // The shot lasts 500 ms, so frames one and four bring its events and frame five ends it: the
    // state end comes before the clip end, and row 0 takes over. Frame six plays the loop from 0
    // to 100 ms, which is why the loop's first event closes the list.
    Step(100, 6);
    const int fire = Clip("fire");
    EXPECT_EQ(listener->messages,
              (std::vector<Message>{
                  {kEvent, 1, 7, 0}, {kEvent, 4, 8, 0}, {kEnd, 0, 0, 0}, {kClipEnd, fire, 0, 0}, {kEvent, 1, 5, 0}}));
    EXPECT_EQ(states->GetCurrentState(0), 0);
}

TEST_F(StateTrackEventsTest, ListenerSwitchingOnAnEventKeepsTheNewClipsEvents) {
    // Both loop events lie at 100 ms, so they fall due in the same frame and the switch happens
    // between them, while the set is still going through the old state's events.
    MakeWithEvents({GameEvent(100, 1, 0), GameEvent(100, 2, 0)}, {GameEvent(0, 3, 0)});
    listener->react = [&](const Message& m) {
        if (m.message == kEvent && m.a == 1) {
            states->SetState(0, 1, 0, -1);
        }
    };
    Step(100);
    // Event 2 belonged to the state that was left; the shot's event at 0 fires in the next frame.
    EXPECT_EQ(listener->Count(kEvent, 2), 0);
    EXPECT_EQ(listener->Count(kEvent, 3), 0);
    // The interrupted pass must not move the new state's cursor. If it did, the event at 0 would
    // count as done and the shot would lose it.
    EXPECT_EQ(states->GetLayerRecord(0)->cursor, 0);
    Step(100);
    EXPECT_EQ(listener->Count(kEvent, 3), 1);
}

TEST_F(StateTrackEventsTest, EventsAtTheClipEndFireWhenTheClipEnds) {
    // The span from 480 to 500 touches the end of the clip. Time stands at 450 through 300 ms of
    // pause, then one frame of 100 ms leads past the end, and the event must still come out once
    // instead of being dropped.
    MakeWithEvents({}, {GameEvent(480, 9, 1, 500)});
    states->SetState(0, 1, 0, -1);
    // A pause on the layer keeps its time: nothing fires until it moves on.
    Step(450);
    animation->PauseLayer(0, true);
    Step(100, 3);
    EXPECT_EQ(listener->Count(kEvent, 9), 0);
    animation->PauseLayer(0, false);
    Step(100);
    EXPECT_EQ(listener->Count(kEvent, 9), 1);
    EXPECT_EQ(listener->Count(kEnd), 1);
}

TEST_F(StateTrackEventsTest, ZeroWeightLayerFiresOnlyAtItsClipEnd) {
    CComponentStateSet table;
    table.states = {State("Idle", {{"idle", 1.0f}}, true), State("Shoot", {{"fire", 1.0f}})};
    AddGameEvents(table.states[1], {GameEvent(100, 1, 0), GameEvent(450, 2, 0)});
    Make(table, Clips(), R"(<root type="blend"><animator/><animator/></root>)");
    ASSERT_EQ(states->GetLayerCount(), 2);
    EXPECT_EQ(states->GetCurrentState(0), 0);
    states->SetState(1, 1, 0, -1);
    // Layer 1 weighs 0 under the root: its events wait for the clip's end.
    Step(100, 4);
    EXPECT_EQ(listener->Count(kEvent), 0);
    // This frame reaches 500 ms. The events held back at 100 and 450 come out together in order of
    // time, ahead of the state end and the clip end, so a listener still sees the whole sequence,
    // only late.
    Step(100);
    EXPECT_EQ(
        listener->messages,
        (std::vector<Message>{{kEvent, 1, 0, 1}, {kEvent, 2, 0, 1}, {kEnd, 1, 0, 0}, {kClipEnd, Clip("fire"), 1, 0}}));
}

TEST_F(StateTrackEventsTest, FireGameEventsLeavesTheCursor) {
    MakeWithEvents({GameEvent(0, 1, 0)});
    // FireGameEvents sends what is due without marking it as done, so two calls give two messages.
    // FireTrackEvents moves the cursor past the event: its first call makes the third message and
    // its second finds nothing left.
    states->FireGameEvents(0);
    states->FireGameEvents(0);
    EXPECT_EQ(listener->Count(kEvent, 1), 2);
    EXPECT_EQ(states->GetLayerRecord(0)->cursor, 0);
    states->FireTrackEvents(0);
    states->FireTrackEvents(0);
    EXPECT_EQ(listener->Count(kEvent, 1), 3);
    EXPECT_EQ(states->GetLayerRecord(0)->cursor, 1);
}

TEST_F(StateTrackEventsTest, EventTimeIsTheStartOverTheVariantSpeed) {
    CComponentStateSet table;
    table.states = {State("Idle", {{"idle", 2.0f}, {"fire", 0.0f}}, true)};
    AddGameEvents(table.states[0], {GameEvent(100, 1, 5), GameEvent(401, 4, 6)}, 0);
    AddGameEvents(table.states[0], {GameEvent(401, 4, 6)}, 1);
    Make(table);
    int value = 0;
    // The clip time is divided by the speed and the fraction dropped: 401 / 2.0 gives 200. The
    // answer -1 covers an id the variant does not have, a variant of speed 0, where the division
    // has no result, a variant index past the end and a row past the table.
    EXPECT_EQ(states->GetStateEventTime(0, 0, 4, &value), 200);
    EXPECT_EQ(value, 6);
    EXPECT_EQ(states->GetStateEventTime(0, 0, 3, &value), -1);
    EXPECT_EQ(states->GetStateEventTime(0, 1, 4, nullptr), -1);
    EXPECT_EQ(states->GetStateEventTime(0, 2, 4, nullptr), -1);
    EXPECT_EQ(states->GetStateEventTime(3, 0, 4, nullptr), -1);
}

TEST_F(StateTrackEventsTest, SoundChanceDecidesWhetherTheEventFires) {
    for (const auto& [chance, low, high] :
         std::vector<std::tuple<int, int, int>>{{100, 40, 40}, {0, 0, 0}, {50, 8, 32}}) {
        SCOPED_TRACE(chance);
        CContainerTrackEvent_ event = SoundEvent(100, {"shot"});
        event.chance = chance;
        sound.calls.clear();
        Make(SoundTable(1, {0}, {event}));
        // 160 frames of 250 ms are 40 passes, so 40 chances to play. At 50 percent the mean is 20
        // and the standard deviation about 3.2, so the limits 8 and 32 lie nearly four deviations
        // out and a fair draw hardly ever misses them.
        Step(250, 160);
        EXPECT_GE(sound.Count("play"), low);
        EXPECT_LE(sound.Count("play"), high);
    }
}

TEST_F(StateTrackEventsTest, SecondPlayStartsAnotherSoundUnlessNoRetrigger) {
    for (const bool noRetrigger : {false, true}) {
        SCOPED_TRACE(noRetrigger);
        CContainerTrackEvent_ event = SoundEvent(100, {"shot"});
        event.noRetrigger = noRetrigger;
        sound.calls.clear();
        Make(SoundTable(1, {0}, {event}));
        // Two passes cross the event twice, and the first sound is still listed at the second
        // crossing. Without the flag the sounds overlap and each has its own entry.
        Step(500, 4);
        EXPECT_EQ(sound.Count("play"), noRetrigger ? 1 : 2);
        EXPECT_EQ(states->GetStateSounds().size(), noRetrigger ? 1u : 2u);
    }
}

TEST_F(StateTrackEventsTest, StopEventStopsThePlayingSoundsOfItsNames) {
    // A sound event plays one of its names, so the test cannot know whether shot or shell is
    // running. The stop event lists both and ends the one it finds, without a fade; click is not
    // on its list and keeps playing.
    Make(SoundTable(
        1, {0},
        {SoundEvent(100, {"shot", "shell"}), SoundEvent(200, {"click"}), SoundEvent(500, {"shell", "shot"}, false)}));
    Step(300);
    ASSERT_EQ(states->GetStateSounds().size(), 2u);
    Step(300);
    ASSERT_EQ(sound.Count("stop"), 1);
    EXPECT_EQ(sound.calls.back().fadeMs, 0);
    ASSERT_EQ(states->GetStateSounds().size(), 1u);
    EXPECT_EQ(states->GetStateSounds()[0].soundId, 9);
}

TEST_F(StateTrackEventsTest, SoundPlaysAtTheNamedNodeOrTheOwnerWithItsRecord) {
    CContainerTrackEvent_ atMuzzle = SoundEvent(100, {"shot"});
    atMuzzle.node = "muzzle";
    atMuzzle.flag3D = true;
    atMuzzle.stopOnLeave = true;
    // Without this the muzzle sound would start again on later passes, and a count of two plays
    // would no longer prove that the second event had been heard.
    atMuzzle.noRetrigger = true;
    CContainerTrackEvent_ atOwner = SoundEvent(100, {"unknown", "click"});
    atOwner.pauseWithParalysis = true;
    Make(SoundTable(1, {0}, {atMuzzle, atOwner}));
    vantor::Ptr<vantor::scene::ISceneNode> muzzle(new vantor::scene::CEmptySceneNode(0));
    muzzle->setName("muzzle");
    muzzle->setPosition({1.0f, 2.0f, 3.0f});
    object->GetSceneNode()->addChild(muzzle);
    // A node's absolute position is derived from its parent's, so the owner is updated before the
    // muzzle.
    object->GetSceneNode()->updateAbsolutePosition();
    muzzle->updateAbsolutePosition();
    // Draw until the second event picks its known name.
    for (int i = 0; i < 12 && sound.Count("play") < 2; ++i) {
        Step(500, 2);
    }
    ASSERT_GE(sound.Count("play"), 2);
    EXPECT_EQ(sound.positions[0], muzzle->getAbsolutePosition());
    EXPECT_EQ(sound.calls[0].fadeMs, 1); // the 3D flag goes as the loop request
    const CStatesSetComponent::TSoundData& first = states->GetStateSounds()[0];
    EXPECT_EQ(first.soundId, 7);
    EXPECT_EQ(first.fadeOut, 250.0f);
    EXPECT_EQ(first.stateRow, 0);
    EXPECT_EQ(first.flags, CStatesSetComponent::kSoundStopOnLeave);
    EXPECT_EQ(states->GetStateSounds().back().flags, CStatesSetComponent::kSoundPauseWithParalysis);
    EXPECT_EQ(sound.positions.back(), object->GetAbsolutePosition());
}

TEST_F(StateTrackEventsTest, StopOnLeaveSoundsStopWithTheirStateAtAnyRow) {
    // Row 300 does not fit in a byte; cut to eight bits it would read 44, and the sounds would no
    // longer match the state being left.
    for (const int row : {1, 300}) {
        SCOPED_TRACE(row);
        CContainerTrackEvent_ leaving = SoundEvent(0, {"shot"});
        leaving.stopOnLeave = true;
        sound.calls.clear();
        Make(SoundTable(301, {row}, {leaving, SoundEvent(0, {"click"})}));
        states->SetState(0, row, 0, -1);
        Step(100);
        ASSERT_EQ(states->GetStateSounds().size(), 2u);
        // Leaving is enough: the stop is sent inside SetState, before another frame runs. It fades
        // over 250 ms, unlike a stop event, which cuts at once.
        states->SetState(0, 0, 0, -1);
        ASSERT_EQ(sound.Count("stop"), 1);
        EXPECT_EQ(sound.calls.back().soundId, 7);
        EXPECT_EQ(sound.calls.back().fadeMs, 250);
        ASSERT_EQ(states->GetStateSounds().size(), 1u);
        EXPECT_EQ(states->GetStateSounds()[0].soundId, 9);
    }
}

TEST_F(StateTrackEventsTest, ParalysisPausesAndResumesFlaggedSounds) {
    CContainerTrackEvent_ flagged = SoundEvent(0, {"shot"});
    flagged.pauseWithParalysis = true;
    Make(SoundTable(1, {0}, {flagged, SoundEvent(0, {"click"})}));
    Step(100);
    const EvParalyze paralyze(object->GetId());
    const EvUnParalyze unparalyze(object->GetId());
    states->OnEvent(&paralyze, nullptr);
    ASSERT_EQ(sound.Count("pause"), 1);
    EXPECT_EQ(sound.calls.back().soundId, 7);
    EXPECT_EQ(sound.calls.back().fadeMs, 250);
    states->OnEvent(&unparalyze, nullptr);
    ASSERT_EQ(sound.Count("resume"), 1);
    EXPECT_EQ(sound.calls.back().soundId, 7);
    EXPECT_EQ(sound.calls.back().fadeMs, 0);
}

TEST_F(StateTrackEventsTest, ParalysisReachesTheSetThroughTheGlobalManager) {
    CContainerTrackEvent_ flagged = SoundEvent(0, {"shot"});
    flagged.pauseWithParalysis = true;
    Make(SoundTable(1, {0}, {flagged}));
    Step(100);
    states->OnSceneNodeLoaded();
    global.Update();
    // Cleared, the object is paralysed.
    object->SetParalyzed(false);
    global.Update();
    EXPECT_EQ(sound.Count("pause"), 1);
    object->SetParalyzed(true);
    global.Update();
    EXPECT_EQ(sound.Count("resume"), 1);
    // Unloaded, the set stops hearing it.
    states->OnSceneNodeUnloaded();
    global.Update();
    // The object was released from paralysis above, so this is a real change that would bring a
    // second pause if the set were still listening.
    object->SetParalyzed(false);
    global.Update();
    EXPECT_EQ(sound.Count("pause"), 1);
}

TEST_F(StateTrackEventsTest, EffectsStartAtTheirStartStopAtTheirEndAndLeaveOnceFinished) {
    for (const int row : {1, 300}) {
        SCOPED_TRACE(row);
        CComponentStateSet table = SoundTable(301, {}, {});
        table.states[static_cast<size_t>(row)] = State("Burn", {{"idle", 1.0f}}, true);
        CContainerTracks_Effect track;
        CContainerTrackEffectEvent flash;
        flash.start = 100;
        flash.end = 300;
        flash.effect = "flash";
        CContainerTrackEffectEvent smoke = flash;
        smoke.effect = "smoke";
        smoke.end = 900;
        smoke.levelEffect = true;
        track.events = {flash, smoke};
        table.states[static_cast<size_t>(row)].animations[0].effectTracks.push_back(track);
        Make(table);
        states->SetState(0, row, 0, -1);
        // At 100 ms both effects start. The flash ends at 300 and stops emitting there, while the
        // smoke would run to 900 and is cut short by the change of state.
        Step(100);
        ASSERT_EQ(states->GetStateEffects().size(), 2u);
        CPSEffect* first = states->GetStateEffects()[0].effect.Get();
        CPSEffect* second = states->GetStateEffects()[1].effect.Get();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetName(), "flash");
        EXPECT_EQ(first->GetEmitters().front()->getParent(), object->GetSceneNode().get());
        EXPECT_EQ(states->GetStateEffects()[0].stateRow, row);
        Step(200);
        EXPECT_FALSE(first->IsEmitting());
        EXPECT_TRUE(second->IsEmitting());
        // Leaving the state stops the rest; they stay listed until they have finished.
        states->SetState(0, 0, 0, -1);
        EXPECT_FALSE(second->IsEmitting());
        Step(100);
        EXPECT_EQ(states->GetStateEffects().size(), 2u);
        // Hiding the effect makes it count as finished here. The pointer first is not used after
        // the next frame, since the set then lets go of it.
        first->SetVisible(false);
        Step(100);
        ASSERT_EQ(states->GetStateEffects().size(), 1u);
        EXPECT_EQ(states->GetStateEffects()[0].effect.Get(), second);
    }
}

TEST_F(StateTrackEventsTest, LevelEffectsAreSkippedWhenTheDeviceRemovesThem) {
    options.removeLevelEffects = true;
    CComponentStateSet table;
    table.states = {State("Burn", {{"idle", 1.0f}}, true)};
    CContainerTracks_Effect track;
    CContainerTrackEffectEvent smoke;
    smoke.start = 0;
    smoke.end = 500;
    smoke.effect = "smoke";
    smoke.levelEffect = true;
    CContainerTrackEffectEvent flash = smoke;
    flash.effect = "flash";
    flash.levelEffect = false;
    track.events = {smoke, flash};
    table.states[0].animations[0].effectTracks.push_back(track);
    Make(table);
    Step(100);
    ASSERT_EQ(states->GetStateEffects().size(), 1u);
    EXPECT_EQ(states->GetStateEffects()[0].effect.Get()->GetName(), "flash");
    // Unloading empties the list at once and passes the running effect to the manager's released
    // effects, without waiting for it to finish.
    states->OnSceneNodeUnloaded();
    EXPECT_TRUE(states->GetStateEffects().empty());
    EXPECT_EQ(effectsManager.GetReleasedEffects().size(), 1u);
}

TEST_F(StateTrackEventsTest, ScriptEventStartsItsHookWithTheOwnersId) {
    CScriptManager* host = CScriptManager::CreateInstance();
    ASSERT_NE(host, nullptr);
    CComponentStateSet table;
    table.states = {State("Idle", {{"idle", 1.0f}}, true), State("Use", {{"fire", 1.0f}}, true)};
    CContainerTracks_Script track;
    CContainerTrackEvent__ event;
    event.start = 100;
    event.end = 101;
    event.source = "function Templ1_1_0_0_0_Run(id) hookOwner = id; hookCalls = (hookCalls or 0) + 1 end";
    // A key from the file names nothing of ours.
    event.key = 3;
    CContainerTrackEvent__ silent = event;
    silent.source = "";
    track.events = {event, silent};
    table.states[1].animations[0].scriptTracks.push_back(track);
    Make(table);
    states->SetState(0, 1, 0, -1);
    Step(100);
    lua_State* lua = host->GetState();
    lua_getglobal(lua, "hookOwner");
    EXPECT_EQ(lua_tointeger(lua, -1), object->GetId());
    lua_getglobal(lua, "hookCalls");
    EXPECT_EQ(lua_tointeger(lua, -1), 1);
    lua_settop(lua, 0);
    // The objects go before the script host is destroyed, so no component outlives the Lua state
    // its hooks ran in.
    objects.clear();
    CScriptManager::DestroyInstance();
}

} // namespace
