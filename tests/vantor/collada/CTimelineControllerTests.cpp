// Timeline controllers: a clip-based timeline loops or clamps at the end of its range in either direction and at
// any speed without losing time, tells its events manager of every step and its owner of every end; it selects
// clips by index or by name; the controller of an animator given none places an absolute time in its range.
#include "vantor/collada/CTimelineController.h"

#include "vantor/CObjectFactory.h"
#include "vantor/collada/CNoTimelineController.h"

#include "tests/vantor/collada/AnimationFixture.h"
#include "tests/vantor/collada/TestAnimator.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using namespace vantor::collada;
using vantor::Ptr;
using Step = std::pair<float, float>;

// Notes every step it is told of.
class CStepRecorder : public vantor::scene::IEventsManager {
public:
    void fireEvents(float /*fromMs*/, float /*toMs*/) override {}
    void onTimeChanged(float previousMs, float currentMs, float /*startMs*/, float /*endMs*/) override {
        steps.emplace_back(previousMs, currentMs);
    }
    int32_t findEventTime(const char* /*name*/) const override { return -1; }

    std::vector<Step> steps;
};

void countEnd(vantor::scene::ITimelineController* /*controller*/, void* userData) {
    ++*static_cast<int*>(userData);
}

struct STimeline {
    Ptr<CTimelineController> controller;
    Ptr<CStepRecorder> recorder{new CStepRecorder};
    int ends = 0;

    STimeline(CTimelineController* made, float start, float end, float time) : controller(made) {
        controller->setRange(start, end, false);
        controller->setTime(time);
        controller->setEventsManager(recorder.get());
        controller->setEndCallback(countEnd, &ends);
    }
};

TEST(CTimelineController, StepsLoopOrClampAtTheRangesEndsWithoutLosingTime) {
    struct Case {
        const char* what;
        bool looping;
        float speed;
        float start, end, time;
        std::vector<float> updates;
        std::vector<Step> told;
        int ends;
        float finalTime;
    };
    const Case cases[] = {
        {"looping wraps and plays the rest", true, 1, 0, 1000, 900, {250}, {{900, 0}, {0, 150}}, 1, 150},
        {"clamped stops at the end once",
         false,
         1,
         0,
         1000,
         900,
         {250, 50},
         {{900, 1000}, {1000, 1000}, {1000, 1000}},
         1,
         1000},
        {"backwards wraps to the end", true, -1, 0, 1000, 100, {250}, {{100, 1000}, {1000, 850}}, 1, 850},
        {"clamped backwards stops at the start", false, -1, 0, 1000, 100, {250}, {{100, 0}, {0, 0}}, 1, 0},
        {"speed 2 doubles the step", true, 2, 0, 1000, 0, {100}, {{0, 200}}, 0, 200},
        {"speed 2 keeps the rest of a wrap", true, 2, 0, 1000, 900, {100}, {{900, 0}, {0, 100}}, 1, 100},
        {"speed 0.5 keeps the rest of a wrap", true, 0.5f, 0, 1000, 900, {400}, {{900, 0}, {0, 100}}, 1, 100},
        {"speed 0 never leaves", true, 0, 0, 1000, 900, {250}, {{900, 900}}, 0, 900},
        {"a range of no length wraps to its start", true, 1, 500, 500, 500, {40}, {{500, 500}}, 1, 500},
        // A step from the start that passes the end is told as the whole range, not as no step at all.
        {"a looping step from the start passes the whole range", true, 1, 0, 100, 0, {150}, {{0, 100}, {0, 50}}, 1, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        STimeline timeline(new CTimelineController, c.start, c.end, c.time);
        timeline.controller->setLoop(c.looping);
        timeline.controller->setSpeed(c.speed);
        for (const float elapsed : c.updates) {
            timeline.controller->update(elapsed);
        }
        EXPECT_EQ(timeline.recorder->steps, c.told);
        EXPECT_EQ(timeline.ends, c.ends);
        EXPECT_FLOAT_EQ(timeline.controller->getTime(), c.finalTime);
    }
}

TEST(CTimelineController, AClampedTimelinePlaysAgainOnceItsTimeIsSet) {
    STimeline timeline(new CTimelineController, 0, 1000, 900);
    timeline.controller->setLoop(false);
    timeline.controller->update(250);
    EXPECT_TRUE(timeline.controller->hasReachedEnd());
    timeline.controller->setTime(500);
    EXPECT_FALSE(timeline.controller->hasReachedEnd());
    timeline.controller->update(600);
    EXPECT_EQ(timeline.ends, 2);
    EXPECT_EQ(timeline.controller->getLastStepLength(), 100.0f); // the second pass: the rest past the end
}

TEST(CTimelineController, WillLeaveRangeLooksAlongTheSpeed) {
    STimeline timeline(new CTimelineController, 0, 1000, 900);
    EXPECT_FALSE(timeline.controller->willLeaveRange(100));
    EXPECT_TRUE(timeline.controller->willLeaveRange(101));
    timeline.controller->setSpeed(-1);
    EXPECT_FALSE(timeline.controller->willLeaveRange(900));
    EXPECT_TRUE(timeline.controller->willLeaveRange(901));
    EXPECT_TRUE(timeline.recorder->steps.empty());
}

TEST(CTimelineController, StartsLoopingAtSpeedOneOverAnEmptyRange) {
    Ptr<CTimelineController> made;
    vantor::getObjectFactory()->createTimelineController(made);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getTime(), 0.0f);
    EXPECT_EQ(made->getStart(), 0.0f);
    EXPECT_EQ(made->getEnd(), 0.0f);
    EXPECT_TRUE(made->isLooping());
    EXPECT_EQ(made->getSpeed(), 1.0f);
    EXPECT_EQ(made->getClipCount(), 0);
    EXPECT_STREQ(made->getClipName(0), "");
    EXPECT_EQ(made->getClipIndex("any"), 0); // without clips nothing is looked up
    // Without clips the range is the caller's.
    made->setRange(200, 300, true);
    EXPECT_EQ(made->getCurrentClipStart(), 200.0f);
    EXPECT_EQ(made->getCurrentClipDuration(), 100.0f);
    EXPECT_EQ(made->getTime(), 200.0f);
}

// A controller that gives only what the interface leaves abstract, so every other answer is the base's own.
class CBareTimeline : public vantor::scene::ITimelineController {
public:
    void setCurrentClip(int32_t /*index*/) override {}
    int32_t setCurrentClip(const char* /*name*/) override { return -1; }
    int32_t getClipIndex(const char* /*name*/) const override { return -1; }
    int32_t getClipCount() const override { return 0; }
    float getClipStart(int32_t /*index*/) const override { return 0.0f; }
    float getClipEnd(int32_t /*index*/) const override { return 0.0f; }
    float getClipDuration(int32_t /*index*/) const override { return 0.0f; }
    float getCurrentClipStart() const override { return 0.0f; }
    float getCurrentClipEnd() const override { return 0.0f; }
    float getCurrentClipDuration() const override { return 0.0f; }
    int32_t getCurrentClip() const override { return 0; }
    const char* getClipName(int32_t /*index*/) const override { return ""; }
    void setLoop(bool /*loop*/) override {}
    void setRange(float /*start*/, float /*end*/, bool /*resetTime*/) override {}
};

TEST(ITimelineController, TheBaseAnswersAFixedTimelineThatKeepsAnyTime) {
    Ptr<CBareTimeline> timeline(new CBareTimeline());
    EXPECT_EQ(timeline->CurrentTime, 0.0f);
    EXPECT_EQ(timeline->RangeStart, 0.0f);
    EXPECT_EQ(timeline->RangeEnd, 0.0f);
    EXPECT_EQ(timeline->EndCallback, nullptr);
    EXPECT_EQ(timeline->EndCallbackData, nullptr);
    EXPECT_FALSE(timeline->isLooping());
    timeline->setSpeed(3.0f);
    EXPECT_EQ(timeline->getSpeed(), 1.0f);
    for (const float step : {1e6f, -1e6f, 0.0f}) {
        EXPECT_FALSE(timeline->willLeaveRange(step)) << step;
    }
    timeline->setTime(-50.0f);
    EXPECT_EQ(timeline->CurrentTime, -50.0f);
    timeline->setEndCallback(countEnd, &timeline);
    EXPECT_EQ(timeline->EndCallback, &countEnd);
    EXPECT_EQ(timeline->EndCallbackData, &timeline);
}

class CTimelineClipsTest : public tests::AnimationTest {
protected:
    CColladaDatabase LoadClips() {
        tools::SAnimationDescription animation = tests::AnimationOf({});
        animation.clips = {{"Idle", 0, 500}, {"Run", 500, 1500}};
        return LoadAnimation(animation, "clips.bdae");
    }
};

TEST_F(CTimelineClipsTest, ClipsAreSelectedByIndexOrByNameIgnoringCase) {
    const CColladaDatabase library = LoadClips();
    const Ptr<CTimelineController> controller(new CTimelineController);
    controller->setTime(42);
    controller->setClips(library.getAnimationClips());
    EXPECT_EQ(controller->getClipCount(), 2);
    EXPECT_EQ(controller->getCurrentClip(), 0);
    EXPECT_EQ(controller->getEnd(), 500.0f);
    EXPECT_EQ(controller->getTime(), 0.0f);

    EXPECT_EQ(controller->getClipIndex("RUN"), 1);
    EXPECT_EQ(controller->setCurrentClip("run"), 1);
    EXPECT_STREQ(controller->getClipName(1), "Run");
    EXPECT_EQ(controller->getCurrentClipStart(), 500.0f);
    EXPECT_EQ(controller->getCurrentClipDuration(), 1000.0f);
    EXPECT_EQ(controller->getTime(), 500.0f);

    // A clip of that name is missing: logged once, and nothing changes.
    EXPECT_EQ(controller->setCurrentClip("Walk"), -1);
    EXPECT_EQ(CountLogged("Unknown animation clip: Walk"), 1);
    EXPECT_TRUE(Logged("Unknown animation clip: Walk", 3));
    EXPECT_EQ(controller->getCurrentClip(), 1);
    // A range does not replace a clip's.
    controller->setRange(0, 10, true);
    EXPECT_EQ(controller->getEnd(), 1500.0f);
    EXPECT_EQ(controller->getTime(), 500.0f);
    // An index past the table reads as a clip of no length.
    EXPECT_EQ(controller->getClipDuration(7), 0.0f);
    EXPECT_STREQ(controller->getClipName(7), "");

    // A table without clips: the range becomes 0 to 1 ms, the time stays.
    controller->setTime(300);
    controller->setClips({});
    EXPECT_EQ(controller->getStart(), 0.0f);
    EXPECT_EQ(controller->getEnd(), 1.0f);
    EXPECT_EQ(controller->getTime(), 300.0f);
}

TEST_F(CTimelineClipsTest, AnAnimatorForwardsItsClipsToItsTimeline) {
    const CColladaDatabase library = LoadClips();
    const Ptr<tests::CTestAnimator> animator(new tests::CTestAnimator(nullptr));
    const Ptr<CTimelineController> controller(new CTimelineController);
    controller->setClips(library.getAnimationClips());
    animator->setTimelineController(controller);
    EXPECT_EQ(animator->findClip("idle"), 0);
    EXPECT_EQ(animator->setClipByName("RUN"), 1);
    animator->setClip(0);
    EXPECT_EQ(controller->getCurrentClip(), 0);
    animator->advanceTime(120);
    EXPECT_EQ(controller->getTime(), 120.0f);
    // Without a timeline there is nothing to find.
    animator->setTimelineController(nullptr);
    EXPECT_EQ(controller->getReferenceCount(), 1);
    EXPECT_EQ(animator->findClip("idle"), -1);
    EXPECT_EQ(animator->setClipByName("idle"), -1);
    animator->advanceTime(10);
}

TEST(CNoTimelineController, AnAbsoluteTimeIsWrappedIntoTheRangeFromItsStart) {
    struct Case {
        float start, end, time, expected;
    };
    // 2500 wraps to 500 past the range's start: 700, not 500.
    for (const Case& c : {Case{200, 1200, 2500, 700}, Case{200, 1200, 200, 400}, Case{200, 1200, 999.5f, 1199.5f},
                          Case{200, 1200, -100, 1100}, Case{0, 1000, 1000, 0}, Case{300, 300, 50, 300}}) {
        SCOPED_TRACE(::testing::Message() << c.start << ".." << c.end << " at " << c.time);
        STimeline timeline(new CNoTimelineController, c.start, c.end, c.start);
        timeline.controller->setLoop(false);
        timeline.controller->update(c.time);
        EXPECT_FLOAT_EQ(timeline.controller->getTime(), c.expected);
        // Neither the events manager nor the owner hears of it, and the end mark is cleared.
        EXPECT_TRUE(timeline.recorder->steps.empty());
        EXPECT_EQ(timeline.ends, 0);
        EXPECT_FALSE(timeline.controller->hasReachedEnd());
    }
}

} // namespace
