// The animation component plays clips of its scene database on a layer in whole milliseconds, applies the pose
// at the time it sets, tells its listeners of ended clips and events, obeys the state set's triggers and saves
// layer 0's clip.
#include "Anim/CAnimationComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Data/CDataStream.h"
#include "Level/CGameObjectPool.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentAnimated.h"
#include "Player/CHealthComponent.h"
#include "Render/CustomTimelineController.h"

#include "tests/src/Anim/AnimatedObjectData.h"
#include "tests/src/Player/HealthTestWorld.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include "vantor/collada/CTimelineController.h"
#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// A node the animation's channels find by its UID.
class AnimationTestBone : public vantor::scene::CEmptySceneNode {
public:
    explicit AnimationTestBone(const char* uid) : CEmptySceneNode(0), m_uid(uid) {}
    // The returned pointer leads into the node's own string, so it stays valid for as long as the
    // node lives.
    const char* getUID() const override { return m_uid.c_str(); }

private:
    std::string m_uid;
};

// Records the messages of the animation component: ends as {clip, layer}, events by name.
class ClipListener : public IComponent {
public:
    // The caller picks the type id, so that listeners added to the same object can be told apart.
    ClipListener(CGameObject* owner, int32_t typeId) : IComponent(owner), m_typeId(typeId) {}
    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return m_typeId; }
    // The message number decides what the parameter points at, so each branch casts to the type
    // that belongs to its message. The values are copied out, because the tests read them long
    // after the call has returned.
    void OnMessage(int message, void* parameter) override {
        if (message == CAnimationComponent::kMessageClipEnded) {
            const auto* end = static_cast<const SClipEndInfo*>(parameter);
            ends.push_back({end->clip, end->layer});
        } else if (message == CAnimationComponent::kMessageTrackEvent) {
            events.emplace_back(static_cast<const STrackEventInfo*>(parameter)->name);
        } else if (message == CAnimationComponent::kMessageStaticPose) {
            staticPose.push_back(*static_cast<const int*>(parameter));
        }
        // The reaction runs after the message has been recorded, so a reaction that hands the
        // owner back to its pool still leaves the record complete.
        if (react) {
            react(message);
        }
    }

    std::vector<std::pair<int, int>> ends;
    std::vector<std::string> events;
    std::vector<int> staticPose;
    // Empty unless a test sets it; an empty function converts to false, and the listener then just
    // records.
    std::function<void(int)> react;

private:
    int32_t m_typeId;
};

using Ends = std::vector<std::pair<int, int>>;

// Each test makes its objects through Animated(), which writes a database for them, hangs the bone
// under the object, connects a listener and runs Init. The health world underneath supplies the
// health data and the player that the trigger test needs.
class AnimationComponentTest : public tests::HealthWorldTest {
protected:
    // The animation file is left for Animated() to fill in, as it names each database itself.
    static CComponentAnimated Data(bool loop = false, const char* defaultClip = "") {
        CComponentAnimated data = tests::AnimatedData("", defaultClip, loop);
        return data;
    }

    // An object playing the clips (stored bounds) of a new database with the data's options; its node has the
    // child "bone" that the database's one track moves.
    CAnimationComponent& Animated(const std::vector<tests::SClipBounds>& clips, CComponentAnimated data = Data(),
                                  const std::vector<tools::SEventKeyDescription>& events = {}) {
        // The counter gives each call its own file (anim1.bdae, anim2.bdae and so on), so a second
        // object in the same test does not overwrite the database of the first.
        const std::string file = "anim" + std::to_string(++files) + ".bdae";
        WriteData(file, tools::WriteAnimationDatabase(tests::ClipAnimation(clips, events)));
        data.animationFile = file.c_str();
        CGameObject& object = MakeObject();
        // The bone has to hang under the object before Init runs, because Init already applies the
        // first pose to it.
        bone = new AnimationTestBone("bone");
        object.GetSceneNode()->addChild(vantor::Ptr<vantor::scene::ISceneNode>(bone));
        auto* animation = AddComponent<CAnimationComponent>(object, COMPONENT_ANIMATED, &Keep(data));
        // Clip ends, track events and the owner's messages are subscribed to separately, hence the
        // three registrations. They come before Init so that whatever Init reports is heard as
        // well; a test that wants later messages alone clears the lists first.
        listener = new ClipListener(&object, 60);
        object.AddComponent(listener);
        object.AddMessageListener(listener);
        animation->AddEndListener(listener);
        animation->AddTrackEventListener(listener);
        object.Init(nullptr);
        return *animation;
    }
    int files = 0;
    // This and the listener belong to the object made last. A test that makes a second object has
    // to finish checking the first one before it calls Animated() again.
    AnimationTestBone* bone = nullptr;
    ClipListener* listener = nullptr;
};

// Stored clip bounds, the start they snap to and the length they give.
struct SClipCase {
    int32_t start, end;
    int32_t snappedStart, length;
};

// Names the clips c0, c1 and so on in the order of the cases, so the index of a case is also the
// index of its clip.
std::vector<tests::SClipBounds> ClipsOf(const std::vector<SClipCase>& cases) {
    std::vector<tests::SClipBounds> clips;
    for (const SClipCase& c : cases) {
        clips.push_back({"c" + std::to_string(clips.size()), c.start, c.end});
    }
    return clips;
}

constexpr int32_t kMinMs = std::numeric_limits<int32_t>::min();
constexpr int32_t kMaxMs = std::numeric_limits<int32_t>::max();

// Bounds are outside data: those at the ends of the 32-bit range snap and measure without overflowing, and a
// clip that ends before it starts has no length.
const std::vector<SClipCase> kExtremeClips = {
    {kMinMs, kMaxMs, kMinMs, kMaxMs},      {kMaxMs, kMaxMs, kMaxMs, 0},   {kMaxMs, kMinMs, kMaxMs, 0},
    {kMinMs, kMinMs, kMinMs, 0},           {-1000, kMaxMs, -999, kMaxMs}, {0, kMinMs, 0, 0},
    {2147483520, kMaxMs, 2147483520, 127},
};

// The end is kept as stored and the length runs from the snapped start. Bounds of 50 and 100 start
// at 66, which is a correction of +16 and a length of 100 - 66 = 34; bounds of 1000 and 2000 start
// at 999, a correction of -1 and a length of 1001.
TEST_F(AnimationComponentTest, ClipBoundsSnapTheStoredStartToAFrame) {
    std::vector<SClipCase> cases = {
        {1000, 2000, 999, 1001}, {0, 1000, 0, 1000},   {33, 100, 33, 67},
        {50, 100, 66, 34},       {100, 200, 100, 100}, {170, 300, 166, 134},
    };
    // From the lowest to the highest value the true length would be 2^32 - 1, which no int32_t
    // holds, so it is capped at kMaxMs. 2147483520 is 2^31 - 128, the largest float below 2^31; it
    // stays as it is and leaves a length of 127.
    cases.insert(cases.end(), kExtremeClips.begin(), kExtremeClips.end());
    CAnimationComponent& animation = Animated(ClipsOf(cases));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // PlayClip takes the layer first and the clip second, while Play takes the clip first and
        // the layer second; swapped arguments still compile.
        animation.PlayClip(0, static_cast<int>(i), 0);
        ASSERT_NE(animation.GetLayer(0), nullptr);
        EXPECT_EQ(animation.GetLayer(0)->start, cases[i].snappedStart);
        EXPECT_EQ(animation.GetLayer(0)->startCorrection, cases[i].snappedStart - cases[i].start);
        EXPECT_EQ(animation.GetLayer(0)->end, cases[i].end);
        // GetLength asks by layer and GetClipDuration by clip, and both have to give the length
        // measured from the snapped start.
        EXPECT_EQ(animation.GetLength(0), cases[i].length);
        EXPECT_EQ(animation.GetClipDuration(static_cast<int>(i)), cases[i].length);
    }
}

// The extreme bounds also play, forwards and backwards, looping or not, and seek anywhere (the suite runs under
// the undefined-behaviour sanitizer).
TEST_F(AnimationComponentTest, ClipBoundsAtTheEndsOfTheRangePlayWithoutOverflow) {
    CAnimationComponent& animation = Animated(ClipsOf(kExtremeClips));
    const int count = static_cast<int>(kExtremeClips.size());
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        for (const float speed : {1.0f, -1.0f}) {
            for (const bool loop : {false, true}) {
                animation.Play(count - 1 - i, 0); // another clip first, so the bounds are read again
                animation.Play(i, 0);
                // Speed and loop are set after Play, because starting a different clip puts the
                // speed back to 1.
                animation.SetSpeed(speed);
                animation.SetLoop(loop);
                animation.Update(100);
                // A step far longer than the shortest clip with a length, 127 ms, so a looping
                // layer has to wrap over many rounds in one update.
                animation.Update(1000000);
                // Seeking to the ends of the range and then stepping by 1 ms would overflow if the
                // step were simply added to the time in 32 bits.
                animation.SeekLayer(0, kMaxMs, false);
                animation.Update(1);
                animation.SeekLayer(0, kMinMs, false);
                animation.Update(1);
                // Just the upper bound is checked here, since the time reached differs with
                // direction and looping; the arithmetic itself is left to the sanitizer.
                EXPECT_LE(animation.GetTime(0), kExtremeClips[static_cast<size_t>(i)].length);
            }
        }
    }
}

TEST_F(AnimationComponentTest, TheSameClipRestartsKeepingItsSpeedAndAnotherResetsIt) {
    CAnimationComponent& animation = Animated({{"walk", 0, 1000}, {"run", 0, 500}});
    // Init has already started clip 0, so no Play is needed: 100 ms at speed 2 gives the time 200.
    animation.SetSpeed(2.0f);
    animation.Update(100);
    EXPECT_EQ(animation.GetTime(0), 200);
    animation.Play(0, 0);
    EXPECT_EQ(animation.GetTime(0), 0);
    EXPECT_EQ(animation.GetLayerSpeed(0), 2.0f);
    EXPECT_EQ(animation.GetLength(0), 1000);
    animation.PlayByName("run", 0);
    EXPECT_EQ(animation.GetCurrentClip(), 1);
    EXPECT_EQ(animation.GetLayerSpeed(0), 1.0f);
    EXPECT_EQ(animation.GetLength(0), 500);
    // Names compare exactly; bad layer and clip indices do nothing.
    EXPECT_EQ(animation.FindClip("RUN"), -1);
    // Clips 0 and 1 exist and so does layer 0; clip 2, layer 1 and layer -1 are out of range.
    // "run" must still be the current clip afterwards.
    animation.PlayClip(0, 2, 0);
    animation.PlayClip(1, 0, 0);
    animation.PlayClip(-1, 0, 0);
    EXPECT_EQ(animation.GetCurrentClip(), 1);
    EXPECT_EQ(animation.GetLength(7), 0);
}

TEST_F(AnimationComponentTest, StepsAdvanceByTheTruncatedSpeedAndBackwardsMirrorThePosition) {
    CAnimationComponent& animation = Animated({{"walk", 1000, 2000}});
    animation.SetSpeed(1.5f);
    std::vector<int32_t> times;
    for (int i = 0; i < 3; ++i) {
        // Each step is 10 * 1.5 = 15 whole milliseconds, and the steps add up to 15, 30 and 45.
        animation.Update(10);
        times.push_back(animation.GetTime(0));
    }
    EXPECT_EQ(times, (std::vector<int32_t>{15, 30, 45}));
    // The layer's time counts from the snapped start of the clip, not from the stored 1000, so at
    // time 45 the timeline stands at 999 + 45 = 1044.
    EXPECT_FLOAT_EQ(animation.GetLayer(0)->timeline->getTime(), 999.0f + 45.0f);
    EXPECT_NE(dynamic_cast<CustomTimelineController*>(animation.GetLayer(0)->timeline), nullptr);

    animation.Play(0, 0);
    animation.SetSpeed(-1.0f);
    animation.Update(250);
    EXPECT_EQ(animation.GetTime(0), 250) << "the same times as forward";
    // The layer's time counts up in both directions; only the timeline is mirrored, measured back
    // from the clip's end: 2000 - 250 = 1750.
    EXPECT_FLOAT_EQ(animation.GetLayer(0)->timeline->getTime(), 2000.0f - 250.0f);
}

TEST_F(AnimationComponentTest, TheLayerAppliesThePoseAtTheTimeItSets) {
    CAnimationComponent& animation = Animated({{"walk", 0, 2000}});
    EXPECT_EQ(bone->getPosition(), vantor::core::vector3df(0, 0, 0)) << "Init applies the first pose";
    animation.Update(500);
    // The track moves the bone by (1, 2, 3) in 100 ms, so the position shows the time that was
    // applied: 500 ms gives (5, 10, 15).
    EXPECT_EQ(bone->getPosition(), vantor::core::vector3df(5, 10, 15));
    animation.SeekLayer(0, 1500, false);
    // A step of 0 applies the pose at the time just sought without moving past it.
    animation.Update(0);
    EXPECT_EQ(bone->getPosition(), vantor::core::vector3df(15, 30, 45));
}

TEST_F(AnimationComponentTest, AClipThatDoesNotLoopEndsOnceAtItsLastMillisecond) {
    CAnimationComponent& animation = Animated({{"open", 0, 1000}});
    // 990 + 20 = 1010 lies beyond the length of 1000, so the time is held at 999, one less than
    // the length. Later updates find the end already reached and do not report it again.
    animation.SeekLayer(0, 990, false);
    animation.Update(20);
    EXPECT_EQ(animation.GetTime(0), 999);
    EXPECT_TRUE(animation.HasLayerReachedEnd(0));
    EXPECT_TRUE(animation.IsFinished());
    animation.Update(20);
    animation.Update(20);
    EXPECT_EQ(listener->ends, (Ends{{0, 0}}));
    // Restarting clears the reached end, so the same clip can report again. The single step of
    // 1000 ms lands exactly on the length, which already counts as the end.
    animation.Play(0, 0);
    EXPECT_FALSE(animation.IsFinished());
    animation.Update(1000);
    EXPECT_EQ(listener->ends, (Ends{{0, 0}, {0, 0}}));
}

TEST_F(AnimationComponentTest, ALoopingClipWrapsAndItsEventsAreReportedAcrossTheWrap) {
    CAnimationComponent& animation =
        Animated({{"idle", 0, 1000}}, Data(true), {{5, {"early"}}, {500, {"middle"}}, {995, {"late", "later"}}});
    // 990 + 20 = 1010 wraps to 10. The sweep has two parts, 990 to the end and the start to 10, so
    // the key at 995 gives its two names in their stored order before the key at 5 follows.
    animation.SeekLayer(0, 990, false);
    animation.Update(20);
    EXPECT_EQ(animation.GetTime(0), 10);
    EXPECT_TRUE(animation.HasLayerReachedEnd(0)) << "wrapped, but not finished";
    EXPECT_FALSE(animation.IsFinished());
    EXPECT_TRUE(listener->ends.empty());
    EXPECT_EQ(listener->events, (std::vector<std::string>{"late", "later", "early"}));
    // From 10 to 510, which passes the key at 500.
    animation.Update(500);
    EXPECT_EQ(listener->events.back(), "middle");
}

TEST_F(AnimationComponentTest, PlayingBackwardsReportsTheEventsTheClipPositionSweeps) {
    CAnimationComponent& animation =
        Animated({{"rewind", 0, 1000}}, Data(true), {{20, {"first"}}, {900, {"back"}}, {980, {"last"}}});
    animation.SetSpeed(-1.0f);
    // At speed -1 the time 50 means the position 1000 - 50 = 950. The next 100 ms take it down to
    // 850, past the key at 900 but not the one at 980.
    animation.SeekLayer(0, 50, false);
    animation.Update(100);
    EXPECT_EQ(listener->events, (std::vector<std::string>{"back"}));
    // From position 50 back past the start to 950: the wrap reports (start, 50), then (950, end).
    listener->events.clear();
    animation.SeekLayer(0, 950, false);
    animation.Update(100);
    EXPECT_EQ(animation.GetTime(0), 50);
    EXPECT_EQ(listener->events, (std::vector<std::string>{"first", "last"}));
}

TEST_F(AnimationComponentTest, EmptyAndPausedLayersAreReportedAsTheirRulesSay) {
    CAnimationComponent& empty = Animated({{"none", 0, 0}});
    // Clears what Init may already have reported, so that the three ends below come from the three
    // updates.
    listener->ends.clear();
    for (int i = 0; i < 3; ++i) {
        empty.Update(10);
    }
    EXPECT_EQ(listener->ends, (Ends{{0, 0}, {0, 0}, {0, 0}})) << "layer 0 of length 0 ends every update";

    // From here on the listener is the one of this second object, with an empty list of ends.
    CAnimationComponent& paused = Animated({{"walk", 0, 100}});
    paused.PauseLayer(0, true);
    paused.Update(500);
    EXPECT_EQ(paused.GetTime(0), 0);
    paused.PauseLayer(0, false);
    paused.Update(500);
    EXPECT_EQ(listener->ends, (Ends{{0, 0}}));
}

TEST_F(AnimationComponentTest, AStoppedComponentKeepsItsTimesButStillAppliesThePose) {
    CAnimationComponent& animation = Animated({{"walk", 0, 1000}});
    animation.Update(400);
    animation.SetStopped(true);
    // 2000 ms would run well past the end if the stopped component advanced, yet the time stays at
    // 400 and no end is reported.
    animation.Update(2000);
    EXPECT_EQ(animation.GetTime(0), 400);
    EXPECT_TRUE(listener->ends.empty());
    animation.SeekLayer(0, 800, false);
    // The pose is the one at 800 ms, (8, 16, 24): the sought time is applied but the 100 ms are
    // not added.
    animation.Update(100);
    EXPECT_EQ(bone->getPosition(), vantor::core::vector3df(8, 16, 24));
    // OnNodesChanged also lifts the stop. The next 300 ms run from 800 to beyond 1000, so the clip
    // ends without a call of SetStopped(false).
    animation.OnNodesChanged();
    animation.Update(300);
    EXPECT_EQ(listener->ends, (Ends{{0, 0}}));
}

TEST_F(AnimationComponentTest, AStaticPoseHoldsTheMiddleAndTellsTheOwnerOnce) {
    CAnimationComponent& animation = Animated({{"walk", 0, 1000}, {"pose", 0, 1000}});
    // The middle of a 1000 ms clip is 500, and updates do not move it. The owner hears 1 when the
    // static pose begins and 0 when a clip is played without the flag.
    animation.PlayClip(0, 1, CAnimationComponent::kFlagStaticPose);
    animation.Update(10);
    animation.Update(10);
    EXPECT_EQ(animation.GetTime(0), 500);
    EXPECT_EQ(bone->getPosition(), vantor::core::vector3df(5, 10, 15));
    EXPECT_EQ(listener->staticPose, (std::vector<int>{1}));
    animation.Play(0, 0);
    EXPECT_EQ(listener->staticPose, (std::vector<int>{1, 0}));
    animation.Update(100);
    EXPECT_EQ(animation.GetTime(0), 100);
}

TEST_F(AnimationComponentTest, TriggersDamageTheOwnerOrThePlayerAndTrackEventsNameTheClipsEvents) {
    CHealthComponent& playerHealth = MakeHealthy(HealthData());
    MakePlayer(*playerHealth.GetOwner());
    CAnimationComponent& animation = Animated({{"swing", 0, 1000}}, Data(), {{100, {"hit"}}});
    CGameObject& owner = *animation.GetOwner();
    // The owner was initialised inside Animated(), before this component was added, so its own
    // Init has to be called here.
    auto* health = AddComponent<CHealthComponent>(owner, COMPONENT_HEALTH, &Keep(HealthData()));
    health->Init();

    struct SCase {
        int32_t command, value;
        float ownerHealth, playerHealth;
    };
    // Commands are characters, not numbers: '1' hurts the owner, '0' hurts the player and '7'
    // neither. Health carries over from case to case, so the owner's 100 - 25 = 75 stays in the
    // later rows and the player drops to 90 in the second.
    for (const SCase& c : {SCase{'1', 25, 75.0f, 100.0f}, SCase{'0', 10, 75.0f, 90.0f}, SCase{'7', 50, 75.0f, 90.0f}}) {
        CStatesSetComponent::STrackEvent trigger{c.command, c.value, 0};
        animation.OnMessage(CAnimationComponent::kMessageTrigger, &trigger);
        EXPECT_EQ(health->GetHealth(), c.ownerHealth) << c.command;
        EXPECT_EQ(playerHealth.GetHealth(), c.playerHealth) << c.command;
    }
    animation.Update(150);
    EXPECT_EQ(listener->events, (std::vector<std::string>{"hit"}));
}

TEST_F(AnimationComponentTest, SaveStateWritesLayerZerosClipAndLoopOnlyWhenAsked) {
    struct SCase {
        bool saveState;
        bool loop;
        std::string bytes;
    };
    // The first byte tells whether state follows. If it does, the clip index comes in four bytes,
    // highest first, and then one byte for the loop. The lengths are given explicitly because the
    // texts contain zero bytes.
    const std::vector<SCase> cases = {
        {false, true, std::string("\0", 1)},
        {true, true, std::string("\1\0\0\0\1\1", 6)},
        {true, false, std::string("\1\0\0\0\1\0", 6)},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        CComponentAnimated data = Data();
        data.saveState = c.saveState;
        CAnimationComponent& saved = Animated({{"a", 0, 100}, {"b", 0, 100}}, data);
        saved.Play(1, 0);
        saved.SetLoop(c.loop);
        CDataStream stream(16);
        saved.SaveState(stream);
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize())),
                  c.bytes);

        // The second object has the same options, and starts on clip 0 without looping. With
        // saveState off it must stay that way, although the saved object was playing clip 1.
        CAnimationComponent& loaded = Animated({{"a", 0, 100}, {"b", 0, 100}}, data);
        stream.SetPosition(0);
        loaded.LoadState(stream);
        EXPECT_EQ(loaded.GetCurrentClip(), c.saveState ? 1 : 0);
        EXPECT_EQ(loaded.IsLayerLooping(0), c.saveState && c.loop);
    }

    // Without an animation file there are no layers: clip -1 and loop 0.
    CComponentAnimated none;
    none.saveState = true;
    CGameObject& object = MakeObject();
    // The index -1 is written as four 0xff bytes, and reading it back must leave the component
    // without a clip. A component without layers counts as finished.
    auto* bare = AddComponent<CAnimationComponent>(object, COMPONENT_ANIMATED, &Keep(none));
    CDataStream stream(16);
    bare->SaveState(stream);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize())),
              std::string("\1\xff\xff\xff\xff\0", 6));
    stream.SetPosition(0);
    bare->LoadState(stream);
    EXPECT_EQ(bare->GetCurrentClip(), -1);
    EXPECT_TRUE(bare->IsFinished());
}

TEST_F(AnimationComponentTest, AMissingAnimationFileGivesAComponentWithoutLayers) {
    CComponentAnimated data = Data();
    data.animationFile = "missing.bdae";
    CGameObject& object = MakeObject();
    auto* animation = AddComponent<CAnimationComponent>(object, COMPONENT_ANIMATED, &Keep(data));
    object.Init(nullptr);
    // Updating and playing must do nothing here, as there is no layer to work on.
    animation->Update(100);
    animation->Play(0, 0);
    EXPECT_EQ(animation->GetLayerCount(), 0);
    EXPECT_EQ(animation->GetCurrentClip(), -1);
}

TEST_F(AnimationComponentTest, AComponentDestroyedWithListenersAndEventsLeavesNothingBehind) {
    WriteData("tick.bdae", tools::WriteAnimationDatabase(tests::ClipAnimation({{"idle", 0, 1000}}, {{10, {"tick"}}})));
    CGameObject& object = MakeObject();
    // Held by the test and not added to the object, so that the test decides when it is destroyed.
    // SetData, CreateData and Init are therefore called by hand, in that order.
    auto animation = std::make_unique<CAnimationComponent>(&object);
    animation->SetData(&Keep(tests::AnimatedData("tick.bdae", "", true)));
    animation->CreateData(nullptr);
    ClipListener witness(&object, 60);
    animation->AddEndListener(&witness);
    animation->AddTrackEventListener(&witness);
    animation->Init();
    // This reference keeps the events manager alive after the component is gone, so it can be
    // driven once more below.
    const vantor::Ptr<vantor::scene::IEventsManager> manager = animation->GetLayer(0)->eventsManager;
    ASSERT_NE(manager, nullptr);
    animation.reset();
    // The manager outlives the component: it no longer calls back into it.
    manager->onTimeChanged(0.0f, 20.0f, 0.0f, 1000.0f);
    // The sweep from 0 to 20 covers the "tick" key at 10 ms, so a callback still connected would
    // have recorded it.
    EXPECT_TRUE(witness.events.empty());
}

class AnimationPoolTest : public AnimationComponentTest {
protected:
    static constexpr int32_t kDoor = 800;

    void SetUp() override {
        AnimationComponentTest::SetUp();
        // The door's clip lasts 300 ms; the pool tests step it by 200 ms, so the first step stays
        // inside the clip and the second ends it.
        WriteData("door.bdae", tools::WriteAnimationDatabase(tests::ClipAnimation({{"open", 0, 300}})));
        CComponentAnimated door = tests::AnimatedData("door.bdae");
        door.returnToPool = true;
        CObjectLibraryWriter writer;
        writer.AddTemplate(kDoor).Add(door, false);
        library = writer.BuildManager();
        level.SetObjectManager(library.get());
    }
    void TearDown() override {
        // The order matters: the pools go while the library that describes their objects still
        // exists, then the level gets its own library back, and after that the test's library is
        // freed. Otherwise the level would hold a dangling pointer.
        level.DestroyPools();
        level.SetObjectManager(level.GetObjectLibrary());
        library.reset();
        AnimationComponentTest::TearDown();
    }
    // Call this after AcquireObject(kDoor), because the pool that is looked up is used without a
    // null check.
    int32_t InUse() const { return level.FindObjectPool(kDoor)->GetInUseCount(); }

    std::unique_ptr<CGameObjectManager> library;
};

TEST_F(AnimationPoolTest, TheReturnToPoolFlagHandsTheOwnerBackAtItsClipsEndAlsoWhenAListenerPoolsItFirst) {
    for (const bool listenerPools : {false, true}) {
        SCOPED_TRACE(listenerPools);
        CGameObject* door = level.AcquireObject(kDoor);
        ASSERT_NE(door, nullptr);
        auto* animation = dynamic_cast<CAnimationComponent*>(door->GetComponent(COMPONENT_ANIMATED));
        ASSERT_NE(animation, nullptr);
        // The second pass uses another type id, since a door taken from the pool again can still
        // carry the listener of the first pass.
        auto* witness = new ClipListener(door, listenerPools ? 62 : 61);
        door->AddComponent(witness);
        animation->AddEndListener(witness);
        if (listenerPools) {
            // Here the listener returns the door while the end is still being reported, and the
            // flag then asks for the same. The door must be counted out once: the pool ends at 0
            // in use and the end is heard one time.
            witness->react = [door](int message) {
                if (message == CAnimationComponent::kMessageClipEnded) {
                    door->ReturnToPool();
                }
            };
        }
        animation->Play(0, 0);
        animation->Update(200);
        EXPECT_EQ(InUse(), 1);
        animation->Update(200);
        EXPECT_EQ(witness->ends, (Ends{{0, 0}}));
        EXPECT_EQ(InUse(), 0);
    }
}

TEST_F(AnimationPoolTest, TriggerSixtyFourHandsTheOwnerBackToItsPool) {
    CGameObject* door = level.AcquireObject(kDoor);
    ASSERT_NE(door, nullptr);
    // '@' is 64 in ASCII. The door goes back while the message is handled, with no update in
    // between.
    CStatesSetComponent::STrackEvent trigger{'@', 0, 0};
    door->GetComponent(COMPONENT_ANIMATED)->OnMessage(CAnimationComponent::kMessageTrigger, &trigger);
    EXPECT_EQ(InUse(), 0);
}

} // namespace
