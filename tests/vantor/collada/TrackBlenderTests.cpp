// The track blender: two children blended per channel by the second child's weight times each channel's track
// weight, each child evaluating only the channels it is needed for.
#include "vantor/collada/CAnimationTrackWeights.h"
#include "vantor/collada/CSceneNodeAnimatorBlender.h"
#include "vantor/collada/CSceneNodeAnimatorSet.h"
#include "vantor/collada/CSceneNodeAnimatorTrackBlender.h"
#include "vantor/collada/detail/CBlendingBuffer.h"

#include "tests/vantor/collada/AnimatorFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace vantor::collada;
using tests::ConstantPosition;
using vantor::Ptr;

// "a" and "b" at x = 0 in the first library and x = 10 in the second; one animator set on each under a track
// blender.
class TrackBlenderTest : public tests::AnimatorTest {
protected:
    void SetUp() override {
        AnimatorTest::SetUp();
        AddLibrary("first.bdae", tests::AnimationOf({ConstantPosition("a", 0), ConstantPosition("b", 0)}));
        AddLibrary("second.bdae", tests::AnimationOf({ConstantPosition("a", 10), ConstantPosition("b", 10)}));
        set = CompileSet();
        blender = new CSceneNodeAnimatorTrackBlender;
        first = SetAnimator(set, 0);
        second = SetAnimator(set, 1);
        blender->addAnimator(first);
        blender->addAnimator(second);
        root->addAnimator(blender);
        weights = new CAnimationTrackWeights(*blender);
        blender->setTrackWeights(weights);
        a = ChannelOf(*set, "a");
        b = ChannelOf(*set, "b");
    }
    void TearDown() override {
        weights = nullptr;
        blender = nullptr;
        first = second = nullptr;
        set = nullptr;
        AnimatorTest::TearDown();
    }
    // Both nodes at x = -1, then one step.
    void Step(float w0, float w1, float trackA, float trackB) {
        Place("a", {-1, 0, 0});
        Place("b", {-1, 0, 0});
        blender->setWeight(0, w0);
        blender->setWeight(1, w1);
        weights->SetTrackWeight(a, trackA);
        weights->SetTrackWeight(b, trackB);
        blender->animateNode(root.get(), 100.0f);
    }

    Ptr<CAnimationSet> set;
    Ptr<CSceneNodeAnimatorSet> first;
    Ptr<CSceneNodeAnimatorSet> second;
    Ptr<CSceneNodeAnimatorTrackBlender> blender;
    Ptr<CAnimationTrackWeights> weights;
    uint32_t a = 0;
    uint32_t b = 0;
};

TEST_F(TrackBlenderTest, ChannelsMoveTowardsTheSecondChildByTheirTrackWeight) {
    struct Case {
        float w0, w1, trackA, trackB;
        float expectedA, expectedB;
    };
    for (const Case& c : {
             Case{1, 0, 1, 1, 0, 0},         // the first child alone
             Case{0, 0.5f, 1, 1, 5, 5},      // half-way, w0 ignored
             Case{1, 1, 0.25f, 1, 2.5f, 10}, // 0.75 / 0.25, and copied from the second child
             Case{1, 1, 0, 0.5f, 0, 5},      // copied from the first child
         }) {
        Step(c.w0, c.w1, c.trackA, c.trackB);
        EXPECT_NEAR(Position("a").X, c.expectedA, 1e-4f) << c.w0 << " " << c.w1 << " " << c.trackA;
        EXPECT_NEAR(Position("b").X, c.expectedB, 1e-4f) << c.w0 << " " << c.w1 << " " << c.trackB;
    }
    // The first child alone played with the caller's step; afterwards both children move.
    EXPECT_EQ(first->getTimelineController()->getTime(), 400.0f);
    EXPECT_EQ(second->getTimelineController()->getTime(), 300.0f);
}

TEST_F(TrackBlenderTest, AdditiveChannelNeededByNeitherChildIsNotWritten) {
    blender->getBlender().setAdditive(true);
    Step(0, 0.7f, 0, 1);
    // "a": no first child (w0 = 0) and no second (factor 0); "b" only from the second child, copied.
    EXPECT_EQ(Position("a").X, -1.0f);
    EXPECT_NEAR(Position("b").X, 10.0f, 1e-4f);
}

TEST_F(TrackBlenderTest, WrongChildCountIsReportedAndChangesNothing) {
    blender->addAnimator(SetAnimator(set, 0));
    Step(1, 1, 1, 1);
    EXPECT_TRUE(Logged(CSceneNodeAnimatorTrackBlender::kCannotEvaluateMessage, vantor::ELL_ERROR));
    EXPECT_EQ(Position("a").X, -1.0f);
    EXPECT_EQ(Position("b").X, -1.0f);
}

TEST_F(TrackBlenderTest, FailingChildAbortsWithTheEntryFilterBack) {
    // A second child that produces nothing: a blender whose weights are all 0.
    const Ptr<CSceneNodeAnimatorBlender> empty(new CSceneNodeAnimatorBlender);
    empty->addAnimator(SetAnimator(set, 1));
    const Ptr<CSceneNodeAnimatorTrackBlender> failing(new CSceneNodeAnimatorTrackBlender);
    failing->addAnimator(first);
    failing->addAnimator(empty);
    failing->setWeight(0, 1.0f);
    failing->setWeight(1, 0.5f);
    root->removeAnimator(blender);
    root->addAnimator(failing);
    const Ptr<CAnimationTreeCookie> cookie = failing->getTreeCookie();
    cookie->rebuildLists();
    const Ptr<vantor::collada::detail::CAnimationFilter> entry(new vantor::collada::detail::CAnimationFilter(
        cookie.get(), vantor::collada::detail::CAnimationFilter::EIS_ALL));
    cookie->setFilter(entry);
    vantor::collada::detail::CBlendingBuffer record(cookie, 1);
    EXPECT_TRUE(failing->applyAnimationValues(100.0f, cookie, {&record, 0}));
    EXPECT_EQ(cookie->getFilter(), entry);
}

} // namespace
