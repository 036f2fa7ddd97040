// Cinematics: the clock and its script events (forwards, looping, backwards, slow), the position, rotation
// and scale tracks, the end, the player's skip, message 25 and an animated object deleted while playing.
#include "Objects/CCinematicComponent.h"

#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Objects/Records/CComponentCinematic.h"
#include "Script/CScriptManager.h"

#include "tests/src/Objects/ZoneWorldFixture.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The id is also spelled out in the Lua text below (Obj7_..., CinematicEnd_7), so changing this
// number alone would leave those scripts naming a different object.
constexpr int32_t kCinematicId = 7;
constexpr int32_t kActorId = 8;

using vantor::core::quaternion;
using vantor::core::vector3df;

// A cinematic script event that appends its letter to the global "log".
CContainerTrackCinematicScriptEvent LogEvent(int32_t time, size_t index, char letter) {
    CContainerTrackCinematicScriptEvent event;
    event.time = time;
    // The name is built from the object id, then 0, then the event's index. Callers put the event
    // in script track 0 and pass its position there as the index, so 'b' at index 1 defines
    // Obj7_0_1_OnScriptEvent.
    const std::string text = "function Obj7_0_" + std::to_string(index) + "_OnScriptEvent() log = log .. '" +
                             std::string(1, letter) + "' end";
    event.text = text.c_str();
    return event;
}

// Each case builds a cinematic with Make, drives it by hand through Update, and reads the result
// from the Lua global "log", the recorded end events in ends, or the actor's transform. Nothing
// advances the clock between these calls.
class CCinematicComponentTest : public tests::ZoneWorldTest {
protected:
    void SetUp() override {
        ZoneWorldTest::SetUp();
        // The log has to be a string before any event runs, because concatenating to a nil global
        // is a Lua error.
        const std::string start = "log = ''";
        CScriptManager::GetInstance()->LoadChunk(start.c_str(), start.size(), "test", true);
        global.AddReceiver(EVENT_CINEMATIC_END, &ends);
        global.Update();
    }

    // The cinematic object (id 7) with the record; an actor (id 8) in the zone when withActor is set. The
    // cinematic neither takes the camera nor enters cut-scene mode unless cutscene is set.
    CCinematicComponent* Make(CComponentCinematic record, bool withActor = false, bool cutscene = false) {
        // This overrides whatever the record passed in says, so a test chooses cut-scene mode
        // through the argument and not through the record.
        record.noCutscene = !cutscene;
        if (withActor) {
            actor = &AddZoneObject(kActorId);
            actor->SetPosition({1.0f, 2.0f, 3.0f});
            // Only the first animated object is tied to the actor, and a record without objects is
            // allowed. The id is written before the record is kept, so the kept record already
            // names the actor when the cinematic is initialised.
            CContainerTracksAnimatedObject* animated = record.objects.empty() ? nullptr : &record.objects.front();
            if (animated != nullptr) {
                animated->objectId = kActorId;
            }
        }
        // The component is given the address of the kept record. The by-value parameter ends with
        // this call and could not serve the updates that follow.
        CComponentCinematic& kept = Keep(record);
        owner = &AddZoneObject(kCinematicId);
        auto* cinematic = AddComponent<CCinematicComponent>(*owner, CCinematicComponent::kTypeId, &kept);
        owner->Init(zone);
        return cinematic;
    }
    // The zone's objects go; the next case starts in an empty zone.
    void FreshZone() {
        // Only the zone is replaced. The Lua log, the recorded end events and the level's own
        // state carry over to the next case, and owner and actor keep their old addresses until
        // Make assigns them again, actor only when withActor is set.
        level.GetZoneManager()->Clear();
        zone = new CZone;
        zone->SetId(1);
        level.GetZoneManager()->AddZone(zone);
    }
    static std::string Log() {
        lua_State* state = CScriptManager::GetInstance()->GetState();
        lua_getglobal(state, "log");
        // The text is copied into a std::string before the pop, since Lua guarantees the pointer
        // only while the value is on the stack. Exactly one value is pushed and popped on either
        // path, so the stack stays balanced.
        std::string text = lua_isstring(state, -1) ? lua_tostring(state, -1) : "(none)";
        lua_pop(state, 1);
        return text;
    }
    // Updates with the elapsed time and tells what the events logged meanwhile.
    static std::string Step(CCinematicComponent& cinematic, int elapsedMs) {
        const std::string before = Log();
        cinematic.Update(elapsedMs);
        // Cutting off the old length works because the event scripts only append. It also lets
        // several cases share one log without clearing it; a script that shortened the log would
        // make substr throw.
        return Log().substr(before.size());
    }

    tests::EventLog ends;
    CGameObject* owner = nullptr;
    CGameObject* actor = nullptr;
};

// Event i is logged as the letter 'a' + i, so times {0, 400, 900} give a, b and c. Track 0 exists
// even when no times are given, which lets a caller add its own events to it.
CComponentCinematic EventsAt(const std::vector<int32_t>& times, int32_t duration, float speed, bool loop) {
    CComponentCinematic record;
    record.duration = duration;
    record.speed = speed;
    record.loop = loop;
    record.scriptTracks.resize(1);
    for (size_t i = 0; i < times.size(); ++i) {
        record.scriptTracks[0].events.push_back(LogEvent(times[i], i, static_cast<char>('a' + i)));
    }
    return record;
}

TEST_F(CCinematicComponentTest, ScriptEventsFireOnceTheClockHasPassedThem) {
    struct Case {
        const char* name;
        float speed;
        bool loop;
        // Each step pairs with the entry of fired at the same index, so the two lists need equal
        // lengths. In the first case the clock reads 0, 16, 400, 401 and 1001: an event fires only
        // when the clock is beyond its time, so the one at 400 waits for 401.
        std::vector<int> steps;
        std::vector<std::string> fired;
    };
    // Events at 0, 400 and 900 of a 1000 ms cinematic.
    const Case cases[] = {
        {"at 0 on the first advancing update", 1.0f, false, {0, 16, 384, 1, 600}, {"", "a", "", "b", "c"}},
        {"a loop fires every event again each pass", 1.0f, true, {500, 500, 500, 500}, {"ab", "c", "ab", "c"}},
        {"backwards from Duration fires all below the first clock value", -1.0f, false, {16, 500}, {"abc", ""}},
    };
    for (const Case& c : cases) {
        CCinematicComponent* cinematic = Make(EventsAt({0, 400, 900}, 1000, c.speed, c.loop));
        cinematic->SetPlaying(true, true);
        // A backwards cinematic starts at its duration. Its first step of 16 puts the clock at
        // 984, which is above 0, 400 and 900, so all three fire together and the step to 484 has
        // nothing left to fire.
        EXPECT_EQ(cinematic->GetTime(), c.speed < 0.0f ? 1000 : 0) << c.name;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_EQ(Step(*cinematic, c.steps[i]), c.fired[i]) << c.name << " step " << i;
        }
        FreshZone();
    }
}

TEST_F(CCinematicComponentTest, ASlowSpeedCarriesTheFractionOfAMillisecond) {
    // The duration of 0 keeps the end out of the way, so only the accumulation of small steps is
    // measured.
    CCinematicComponent* cinematic = Make(EventsAt({}, 0, 0.02f, false));
    cinematic->SetPlaying(true, true);
    for (int frame = 0; frame < 100; ++frame) {
        cinematic->Update(16);
    }
    // 0.32 ms a frame: 32 ms after 100 frames (a truncated step would never move).
    EXPECT_NEAR(cinematic->GetTime(), 32, 1);
}

TEST_F(CCinematicComponentTest, WithoutTracksACinematicEndsAfterItsDurationWithOneEndEvent) {
    CComponentCinematic record;
    record.duration = 100;
    record.speed = 1.0f;
    CCinematicComponent* cinematic = Make(record);
    cinematic->SetPlaying(true, true);
    EXPECT_TRUE(cinematic->IsPlaying());
    cinematic->Update(99);
    EXPECT_TRUE(ends.ids.empty());
    // The clock goes from 99 to exactly 100, and reaching the duration is enough to end. The
    // further update of 50 shows that a finished cinematic does not announce its end again.
    cinematic->Update(1);
    cinematic->Update(50);
    ASSERT_EQ(ends.ids, std::vector<int32_t>{EVENT_CINEMATIC_END});
    EXPECT_EQ(ends.As<EvCinematicEnd>(0).objectId, kCinematicId);
    // A time of -1 marks a cinematic that is not running, which keeps it distinct from one
    // standing at 0.
    EXPECT_EQ(cinematic->GetTime(), -1);
    EXPECT_FALSE(cinematic->IsPlaying());
}

TEST_F(CCinematicComponentTest, TheCutSceneModeEndsWithTheCinematicUnlessKept) {
    struct Case {
        bool keep;
        bool skipped;
        int32_t letterboxAfter;
    };
    // The last two cases differ only in the skip request: keeping the cut-scene holds the
    // letterbox closed after a normal end, but a skip opens it even so.
    for (const Case& c : {Case{false, false, 0}, Case{true, false, CLevel::kLetterboxClosedMs}, Case{true, true, 0}}) {
        CComponentCinematic record;
        record.duration = 100;
        record.speed = 1.0f;
        record.skippable = true;
        CCinematicComponent* cinematic = Make(record, false, true);
        cinematic->SetPlaying(true, true);
        cinematic->SetKeepCutscene(c.keep);
        // A skippable cinematic without a skip script reports the plain mode; the skip test
        // further down sets a script and gets the other mode.
        EXPECT_EQ(level.GetSkipMode(), CCinematicComponent::SKIP_PLAIN);
        EXPECT_EQ(level.GetLetterbox().target, CLevel::kLetterboxClosedMs);
        level.SetSkipRequest(c.skipped ? 1 : 0);
        // This one update also reaches the duration of 100, so in the third case the skip and the
        // natural end fall together and the skip decides the letterbox.
        cinematic->Update(100);
        EXPECT_EQ(level.GetLetterbox().target, c.letterboxAfter) << c.keep << c.skipped;
        // Make cleared the flag for this test, so a true value here was set in the course of
        // playing.
        EXPECT_TRUE(cinematic->GetNoCutscene()) << "a later start stays out of the cut-scene mode";
        // The level outlives FreshZone, so a request or a kept cut-scene has to be undone here or
        // it would reach into the next case.
        level.SetSkipRequest(0);
        level.SkipCutscene();
        FreshZone();
    }
}

TEST_F(CCinematicComponentTest, ADurationOfZeroNeverEndsByItself) {
    // The duration is left at the record's default, which this test relies on being 0.
    CComponentCinematic record;
    record.speed = 1.0f;
    CCinematicComponent* cinematic = Make(record);
    cinematic->SetPlaying(true, true);
    for (int i = 0; i < 10; ++i) {
        cinematic->Update(1000);
    }
    EXPECT_EQ(cinematic->GetTime(), 10000);
    EXPECT_TRUE(ends.ids.empty());
}

CContainerTrackPosEvent PosKey(float x, int32_t time) {
    CContainerTrackPosEvent key;
    key.x = x;
    key.time = time;
    return key;
}

CContainerTrackRotEvent RotKey(float z, int32_t time) {
    CContainerTrackRotEvent key;
    key.z = z;
    key.time = time;
    return key;
}

TEST_F(CCinematicComponentTest, PositionTracksAverageOverEveryTrackOfTheObject) {
    CComponentCinematic record;
    record.speed = 1.0f;
    record.objects.resize(1);
    // The second track stays without events on purpose: it adds nothing to the sum but still
    // counts in the divisor.
    record.objects[0].positionTracks.resize(2);
    record.objects[0].positionTracks[0].events = {PosKey(10.0f, 1000)};
    CCinematicComponent* cinematic = Make(record, true);
    cinematic->SetPlaying(true, true);
    cinematic->Update(500);
    // From (0,0,0) at 0 to 10 at 1000: 5 at 500, halved by the empty second track, on top of the start.
    EXPECT_FLOAT_EQ(actor->GetPosition().X, 1.0f + 2.5f);
    EXPECT_FLOAT_EQ(actor->GetPosition().Y, 2.0f);
    // The clock is now at 2500, well past the key at 1000. The held value 10 is still halved by
    // the two tracks, which gives 5 on top of the start at 1.
    cinematic->Update(2000);
    EXPECT_FLOAT_EQ(actor->GetPosition().X, 1.0f + 5.0f) << "after the last key its value holds";
}

TEST_F(CCinematicComponentTest, RotationKeysTurnOnTopOfTheStartRotationAndLeaveThePosition) {
    CComponentCinematic record;
    record.speed = 1.0f;
    record.objects.resize(1);
    record.objects[0].rotationTracks.resize(1);
    record.objects[0].rotationTracks[0].events = {RotKey(0.0f, 0), RotKey(90.0f, 1000)};
    CCinematicComponent* cinematic = Make(record, true);
    // This turn comes after Make and must not show in the result: the expected angle is 45
    // degrees, where counting these 30 would give 75.
    actor->SetRotation(0.0f, 0.0f, 30.0f);
    cinematic->GetObjects();
    // The start rotation was read when the list was built (no turn then).
    cinematic->SetPlaying(true, true);
    cinematic->Update(500);
    quaternion turned;
    actor->GetRotationQuat(turned);
    // 45 degrees about z: w = cos(22.5 degrees).
    EXPECT_NEAR(std::fabs(turned.W), std::cos(22.5f * 3.14159265f / 180.0f), 1e-4f);
    // Absolute values are compared because a quaternion and its negation describe the same
    // rotation, so either sign is correct.
    EXPECT_NEAR(std::fabs(turned.Z), std::sin(22.5f * 3.14159265f / 180.0f), 1e-4f);
    EXPECT_EQ(actor->GetPosition(), vector3df(1.0f, 2.0f, 3.0f));
}

TEST_F(CCinematicComponentTest, TheIgnoredStringsAndSecondIntsOfKeysChangeNothing) {
    // The same events and keys twice: plain, then with every field playback ignores filled in.
    struct Frame {
        std::string fired;
        vector3df position;
        quaternion rotation;
    };
    std::vector<Frame> plays[2];
    for (const bool filled : {false, true}) {
        CComponentCinematic record = EventsAt({0, 300}, 1000, 1.0f, false);
        record.objects.resize(1);
        CContainerTracksAnimatedObject& object = record.objects[0];
        object.positionTracks.resize(1);
        object.positionTracks[0].events = {PosKey(0.0f, 0), PosKey(10.0f, 1000)};
        object.rotationTracks.resize(1);
        object.rotationTracks[0].events = {RotKey(0.0f, 0), RotKey(90.0f, 1000)};
        if (filled) {
            for (CContainerTrackCinematicScriptEvent& event : record.scriptTracks[0].events) {
                // 500 differs from both event times, so if playback took it for the time, the
                // event at 0 would not fire in the first step and the two plays would differ.
                event.kept = 500;
            }
            object.positionTracks[0].kept = "track";
            for (CContainerTrackPosEvent& key : object.positionTracks[0].events) {
                key.kept = -1;
            }
            object.rotationTracks[0].kept = "track";
            for (CContainerTrackRotEvent& key : object.rotationTracks[0].events) {
                key.kept = "x";
                key.keptInt = 2000;
            }
        }
        CCinematicComponent* cinematic = Make(record, true);
        cinematic->SetPlaying(true, true);
        // The clock reads 16, 400, 700 and 1100, so the frames cover both events, a point between
        // the keys, and the step that passes the duration of 1000.
        for (const int step : {16, 384, 300, 400}) {
            Frame frame;
            frame.fired = Step(*cinematic, step);
            frame.position = actor->GetPosition();
            actor->GetRotationQuat(frame.rotation);
            plays[filled ? 1 : 0].push_back(frame);
        }
        FreshZone();
    }
    // The loop below indexes both plays by the first one's size, so a mismatch has to stop the
    // test here.
    ASSERT_EQ(plays[0].size(), plays[1].size());
    EXPECT_EQ(plays[0][0].fired, "a");
    EXPECT_EQ(plays[0][1].fired, "b");
    for (size_t i = 0; i < plays[0].size(); ++i) {
        EXPECT_EQ(plays[1][i].fired, plays[0][i].fired) << "step " << i;
        EXPECT_EQ(plays[1][i].position, plays[0][i].position) << "step " << i;
        EXPECT_NEAR(plays[1][i].rotation.W, plays[0][i].rotation.W, 1e-6f) << "step " << i;
        EXPECT_NEAR(plays[1][i].rotation.Z, plays[0][i].rotation.Z, 1e-6f) << "step " << i;
    }
    // Without this check the two plays could agree simply because nothing moved. At 700 of 1000
    // the track stands at 7, added to the start at 1.
    EXPECT_FLOAT_EQ(plays[0][2].position.X, 1.0f + 7.0f) << "the keys moved the object";
}

TEST_F(CCinematicComponentTest, ScaleTracksMultiplyFromOneAtTimeZero) {
    CComponentCinematic record;
    record.speed = 1.0f;
    record.objects.resize(1);
    record.objects[0].scaleTracks.resize(2);
    CContainerTrackAnimatedScaleEvent key;
    key.x = key.y = key.z = 3.0f;
    key.time = 1000;
    record.objects[0].scaleTracks[0].events = {key};
    // The first track holds its own copy of the key, so the same variable can be refilled. A
    // single key at time 0 makes the second track a constant 2.
    key.x = key.y = key.z = 2.0f;
    key.time = 0;
    record.objects[0].scaleTracks[1].events = {key};
    CCinematicComponent* cinematic = Make(record, true);
    cinematic->SetPlaying(true, true);
    cinematic->Update(500);
    // 1 -> 3 at half way is 2, times the constant 2 of the second track.
    EXPECT_FLOAT_EQ(actor->GetScale().X, 4.0f);
}

TEST_F(CCinematicComponentTest, AnActorDeletedWhilePlayingIsSkipped) {
    CComponentCinematic record;
    record.speed = 1.0f;
    record.objects.resize(1);
    record.objects[0].positionTracks.resize(1);
    record.objects[0].positionTracks[0].events = {PosKey(10.0f, 1000)};
    CCinematicComponent* cinematic = Make(record, true);
    cinematic->SetPlaying(true, true);
    cinematic->Update(100);
    // The actor leaves the zone, and the pending removal is applied, before its memory is freed;
    // the other order would leave the zone listing a dead object. The cinematic is not told, and
    // has to cope in the next update.
    zone->RemoveObject(actor);
    zone->ApplyPendingObjects();
    delete actor;
    actor = nullptr;
    cinematic->Update(100);
    // With a duration of 0 the cinematic is still playing here, so this stop is what produces the
    // single end event.
    cinematic->SetPlaying(false, true);
    EXPECT_EQ(ends.ids.size(), 1u);
}

TEST_F(CCinematicComponentTest, MessageTwentyFiveWhilePlayingFinishesWithOneEndEvent) {
    CComponentCinematic record;
    record.duration = 1000;
    record.speed = 1.0f;
    CCinematicComponent* cinematic = Make(record);
    cinematic->SetPlaying(true, true);
    cinematic->Update(100);
    owner->SendMessage(CCinematicComponent::kMessageDeactivated, nullptr);
    // The second message finds the cinematic already finished and must not add another end event,
    // nor may the update after it.
    owner->SendMessage(CCinematicComponent::kMessageDeactivated, nullptr);
    cinematic->Update(100);
    EXPECT_EQ(ends.ids.size(), 1u);
    EXPECT_EQ(cinematic->GetTime(), -1);
}

TEST_F(CCinematicComponentTest, ASkipStopsTheEventThreadsRunsTheDefaultAndWakesTheWaiter) {
    CComponentCinematic record = EventsAt({}, 5000, 1.0f, false);
    record.scriptTracks[0].events.push_back(LogEvent(0, 0, 'x'));
    // The text replaces the one LogEvent made, so 'x' is never logged. The long Wait leaves the
    // thread suspended when the skip comes, and 'late;' would show that it had survived.
    record.scriptTracks[0].events[0].text =
        "function Obj7_0_0_OnScriptEvent() log = log .. 'start;' Wait(100000) log = log .. 'late;' end";
    record.skippable = true;
    record.skipScript = "function Obj7_Default() log = log .. 'default;' end";
    CCinematicComponent* cinematic = Make(record);
    EXPECT_EQ(cinematic->GetSkipMode(), CCinematicComponent::SKIP_WITH_SCRIPT);
    CScriptManager& scripts = *CScriptManager::GetInstance();
    // The waiter is started before playback so that it is already waiting when the end event for
    // id 7 arrives.
    const std::string waiterText = "function Waiter() WaitForEvent('CinematicEnd_7') log = log .. 'woken;' end";
    scripts.LoadChunk(waiterText.c_str(), waiterText.size(), "waiter", true);
    const ScriptRef waiter = scripts.GetFunctionRef("Waiter");
    scripts.StartThread(waiter.Get(), 0, nullptr, -1);
    global.Update();

    cinematic->SetPlaying(true, true);
    cinematic->Update(16);
    EXPECT_EQ(Log(), "start;");
    level.SetSkipRequest(1);
    cinematic->Update(16);
    // 200000 is more than the 100000 the event script waits for, so a thread still alive would
    // resume here. The clock has reached at most 32 of 5000, so the end can only come from the
    // skip.
    scripts.Update(200000);
    EXPECT_EQ(Log(), "start;default;woken;") << "the event thread was stopped";
    EXPECT_EQ(ends.ids.size(), 1u);
    // The skip request is still set during this update, yet a cinematic that has ended does not
    // end a second time.
    cinematic->Update(16);
    EXPECT_EQ(ends.ids.size(), 1u);
}

} // namespace
