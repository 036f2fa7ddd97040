// The named events of an animation's event track, reported as its time moves: between two times, step by step
// across a wrap of the range, by frame or millisecond keys, and looked up by name.
#include "vantor/collada/CAnimationEventsManager.h"

#include "vantor/collada/CTimelineController.h"
#include "vantor/scene/ISceneNode.h"

#include "tests/vantor/collada/AnimationFixture.h"
#include "tests/vantor/collada/TestAnimator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vantor::collada;
using tools::SEventKeyDescription;
using tools::SEventTrackDescription;
using vantor::Ptr;

struct Fired {
    std::vector<std::string> names;
    std::vector<float> delays;

    std::string joined() const {
        std::string text;
        for (const std::string& name : names) {
            text += name;
        }
        return text;
    }
};

void noteEvent(const SAnimationEvent* event, void* userData) {
    auto* fired = static_cast<Fired*>(userData);
    fired->names.emplace_back(event->name);
    fired->delays.push_back(event->delay);
}

// Keys at 100, 200 and 300 ms: "a"; "b" and "c"; "a".
const SEventTrackDescription kMillisecondEvents{kMillisecondTimes, {{100, {"a"}}, {200, {"b", "c"}}, {300, {"a"}}}};

class CAnimationEventsManagerTest : public tests::AnimationTest {
protected:
    // A manager over an animation database holding the event track, reporting to `fired`.
    Ptr<CAnimationEventsManager> Manager(const SEventTrackDescription& events, Fired* fired = nullptr) {
        tools::SAnimationDescription animation = tests::AnimationOf({});
        animation.events = events;
        const std::string name = "events" + std::to_string(m_files++) + ".bdae";
        const CColladaDatabase library = LoadAnimation(animation, name.c_str());
        const TResRef<SEventTrack> track = library.getAnimationData().get(SAnimationData::eventTrack);
        EXPECT_TRUE(track);
        return Ptr<CAnimationEventsManager>(
            new CAnimationEventsManager(library, track, fired != nullptr ? noteEvent : nullptr, fired));
    }

private:
    int m_files = 0;
};

TEST_F(CAnimationEventsManagerTest, FireEventsReportsTheKeysAfterFromUpToTo) {
    struct Case {
        float from, to;
        const char* expected;
    };
    for (const Case& c : {Case{0, 100, "a"}, Case{100, 200, "bc"}, Case{99, 299, "abc"}, Case{0, 1000, "abca"},
                          Case{300, 1000, ""}, Case{150, 160, ""}}) {
        SCOPED_TRACE(::testing::Message() << c.from << ".." << c.to);
        Fired fired;
        Manager(kMillisecondEvents, &fired)->fireEvents(c.from, c.to);
        EXPECT_EQ(fired.joined(), c.expected);
    }
    Fired fired;
    const Ptr<CAnimationEventsManager> manager = Manager(kMillisecondEvents, &fired);
    manager->fireEvents(0, 250);
    EXPECT_EQ(fired.delays, (std::vector<float>{150, 50, 50}));
    EXPECT_EQ(manager->getLastFiredKey(), -1); // not a step
    // Silent without a callback.
    Manager(kMillisecondEvents)->fireEvents(0, 1000);
}

// Steps of a looping range (0 to 400 ms) report every key once per pass, in order, also when a step ends
// exactly on a key, wraps, or spans most of the range.
TEST_F(CAnimationEventsManagerTest, StepsReportEachKeyOncePerPass) {
    Fired fired;
    const Ptr<CAnimationEventsManager> manager = Manager(kMillisecondEvents, &fired);
    const float steps[][2] = {{0, 100}, {100, 200}, {200, 350}, {350, 50}, {50, 380}, {380, 310}};
    for (const auto& step : steps) {
        manager->onTimeChanged(step[0], step[1], 0, 400);
    }
    EXPECT_EQ(fired.joined(), "a"
                              "bc"
                              "a"
                              ""
                              "abca"
                              "abca");
    // A key passed by a wrap reports the time since it, counted through the range's end.
    fired = {};
    manager->onTimeChanged(380, 110, 0, 400);
    EXPECT_EQ(fired.delays, (std::vector<float>{10}));
    // No step, no events.
    fired = {};
    manager->onTimeChanged(110, 110, 0, 400);
    EXPECT_TRUE(fired.names.empty());
}

TEST_F(CAnimationEventsManagerTest, StepsReportFrameKeysWithTheirDelays) {
    Fired fired;
    const Ptr<CAnimationEventsManager> manager =
        Manager({kFrameTimes8, {{0, {"start"}}, {1, {"tick"}}, {2, {"late"}}}}, &fired);
    manager->onTimeChanged(0, 0, 0, 1000);
    EXPECT_TRUE(fired.names.empty());
    manager->onTimeChanged(0, 40, 0, 1000);
    EXPECT_EQ(fired.names, (std::vector<std::string>{"start", "tick"}));
    ASSERT_EQ(fired.delays.size(), 2u);
    EXPECT_FLOAT_EQ(fired.delays[0], 40.0f);
    EXPECT_NEAR(fired.delays[1], 6.67f, 0.01f);
}

TEST_F(CAnimationEventsManagerTest, AWrappingStepReportsTheEndThenTheStart) {
    Fired fired;
    const Ptr<CAnimationEventsManager> manager = Manager(
        {kMillisecondTimes, {{0, {"zero"}}, {20, {"early"}}, {900, {"before"}}, {960, {"late"}}, {1000, {"end"}}}},
        &fired);
    manager->onTimeChanged(950, 30, 0, 1000);
    EXPECT_EQ(fired.names, (std::vector<std::string>{"late", "end", "zero", "early"}));
    EXPECT_EQ(fired.delays, (std::vector<float>{1030 - 960, 1030 - 1000, 30, 10}));
}

TEST_F(CAnimationEventsManagerTest, NamesOfOneKeyComeInStoredOrderAndNoKeyTwice) {
    Fired fired;
    const Ptr<CAnimationEventsManager> manager =
        Manager({kFrameTimes16, {{3, {"land", "dust", "sound"}}, {6, {"next"}}}}, &fired);
    manager->onTimeChanged(0, 100, 0, 1000);
    EXPECT_EQ(fired.names, (std::vector<std::string>{"land", "dust", "sound"}));
    EXPECT_EQ(fired.delays[0], fired.delays[2]);
    // The next step starts where the key lay: it is not reported again.
    fired = {};
    manager->onTimeChanged(100, 150, 0, 1000);
    EXPECT_TRUE(fired.names.empty());
    manager->onTimeChanged(150, 200, 0, 1000);
    EXPECT_EQ(fired.names, (std::vector<std::string>{"next"}));
}

TEST_F(CAnimationEventsManagerTest, AKeyExactlyAtFromIsReportedByASteppedButNotByFireEvents) {
    Fired fired;
    const Ptr<CAnimationEventsManager> manager = Manager(kMillisecondEvents, &fired);
    manager->onTimeChanged(100, 150, 0, 400);
    EXPECT_EQ(fired.joined(), "a");
    fired = {};
    manager->fireEvents(100, 150);
    EXPECT_EQ(fired.joined(), "");
}

TEST_F(CAnimationEventsManagerTest, EventTimesAreTheLastKeyOfTheNameByTimeEncoding) {
    const std::vector<SEventKeyDescription> keys{{3, {"step"}}, {10, {"step", "jump"}}};
    EXPECT_EQ(Manager({kFrameTimes8, keys})->findEventTime("step"), 333); // frame 10, truncated
    EXPECT_EQ(Manager({kFrameTimes16, keys})->findEventTime("step"), 333);
    EXPECT_EQ(Manager({kFrameTimes16, keys})->findEventTime("jump"), 333);
    EXPECT_EQ(Manager({kMillisecondTimes, keys})->findEventTime("step"), 10);
    EXPECT_EQ(Manager({kFrameTimes8, keys})->findEventTime("Step"), -1);
    EXPECT_EQ(Manager({kMillisecondTimes, {}})->findEventTime("step"), -1);

    // An unknown time encoding reports nothing and answers 0.
    Fired fired;
    const Ptr<CAnimationEventsManager> odd = Manager({2, keys}, &fired);
    odd->fireEvents(0, 1000);
    odd->onTimeChanged(0, 1000, 0, 2000);
    EXPECT_TRUE(fired.names.empty());
    EXPECT_EQ(odd->findEventTime("step"), 0);

    // Frame keys compare the time in frames: frame 3 lies at 100 ms.
    Manager({kFrameTimes8, keys}, &fired)->fireEvents(0, 100);
    EXPECT_EQ(fired.names, (std::vector<std::string>{"step"}));
}

TEST_F(CAnimationEventsManagerTest, TheEnginesCallbackLogsAnUnhandledEvent) {
    const SAnimationEvent event{5.0f, "footstep"};
    CAnimationEventsManager::defaultCallback(&event, nullptr);
    ASSERT_GE(log->messages.size(), 2u);
    EXPECT_TRUE(Logged("Warning - Event not handled : See collada::CSceneNodeAnimator::setEventsCallback", 1));
    EXPECT_EQ(log->messages.back().text, "footstep");
    EXPECT_EQ(log->messages.back().level, 1);
}

// The animator makes the manager of its animation's event track with its own callback and hands it to its
// timeline, which tells it of every step; an animation without an event track has no manager.
TEST_F(CAnimationEventsManagerTest, AnAnimatorsTimelineReportsTheEventsItCrosses) {
    tools::SAnimationDescription animation =
        tests::AnimationOf({tests::TrackOf("hero", tests::SamplerKeys(20, {0, 1000}, {0, 1}))});
    animation.wholeAnimation = {"all", 0, 1000};
    animation.events = SEventTrackDescription{kMillisecondTimes, {{250, {"quarter"}}, {1000, {"end"}}}};
    const Ptr<CAnimationSet> set(new CAnimationSet);
    set->addAnimationDatabase(LoadAnimation(animation));
    set->compile();

    Fired fired;
    const Ptr<tests::CTestAnimator> animator(new tests::CTestAnimator(set, noteEvent, &fired));
    ASSERT_NE(animator->getEventsManager(), nullptr);
    const auto* timeline = static_cast<const CTimelineController*>(animator->getTimelineController().get());
    EXPECT_EQ(timeline->getEventsManager(), animator->getEventsManager());
    animator->advanceTime(300);
    animator->advanceTime(800); // wraps at 1000
    EXPECT_EQ(fired.names, (std::vector<std::string>{"quarter", "end"}));

    // A null callback silences the manager, rather than leaving the engine's default.
    const Ptr<tests::CTestAnimator> silent(new tests::CTestAnimator(set));
    silent->advanceTime(600);
    EXPECT_TRUE(log->messages.empty());

    tools::SAnimationDescription quiet =
        tests::AnimationOf({tests::TrackOf("hero", tests::SamplerKeys(20, {0, 1000}, {0, 1}))});
    const Ptr<CAnimationSet> quietSet(new CAnimationSet);
    quietSet->addAnimationDatabase(LoadAnimation(quiet, "quiet.bdae"));
    quietSet->compile();
    EXPECT_EQ(Ptr<tests::CTestAnimator>(new tests::CTestAnimator(quietSet))->getEventsManager(), nullptr);
}

// A callback may drop the last reference to the animator (and with it the timeline, the set and the library)
// in the middle of a report: the manager and the timeline finish their step on references of their own.
TEST_F(CAnimationEventsManagerTest, ACallbackMayDropTheAnimatorMidReport) {
    tools::SAnimationDescription animation =
        tests::AnimationOf({tests::TrackOf("hero", tests::SamplerKeys(20, {0, 1000}, {0, 1}))});
    animation.wholeAnimation = {"all", 0, 1000};
    animation.events = SEventTrackDescription{kMillisecondTimes, {{100, {"drop", "after"}}, {900, {"end"}}}};
    Ptr<CAnimationSet> set(new CAnimationSet);
    set->addAnimationDatabase(LoadAnimation(animation, "dropping.bdae"));
    set->compile();

    struct Holder {
        Ptr<tests::CTestAnimator> animator;
        std::vector<std::string> names;
    } holder;
    const auto dropOnFirst = [](const SAnimationEvent* event, void* userData) {
        auto* held = static_cast<Holder*>(userData);
        held->names.emplace_back(event->name);
        held->animator = nullptr;
    };
    holder.animator = new tests::CTestAnimator(set, dropOnFirst, &holder);
    set = nullptr;
    Ptr<vantor::scene::ITimelineController> timeline = holder.animator->getTimelineController();
    tests::CTestAnimator* animator = holder.animator.get();
    timeline = nullptr;
    animator->advanceTime(950);
    EXPECT_EQ(holder.animator, nullptr);
    EXPECT_EQ(holder.names, (std::vector<std::string>{"drop", "after", "end"}));
    EXPECT_EQ(DatabaseTest::cache->find("dropping.bdae", -1), nullptr); // everything went once the report was over
}

} // namespace
