// Animator sets playing libraries on a node tree, the weighted blender over them and the synchronized blender that
// plays its sets at one phase.
#include "vantor/collada/CAnimationBlender.h"
#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/CNoTimelineController.h"
#include "vantor/collada/CSceneNodeAnimatorBlender.h"
#include "vantor/collada/CSceneNodeAnimatorSet.h"
#include "vantor/collada/CSceneNodeAnimatorSynchronizedBlender.h"
#include "vantor/collada/detail/CBlendingBuffer.h"

#include "tests/vantor/collada/AnimatorFixture.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace vantor::collada;
using tests::ConstantPosition;
using tests::PositionXTrack;
using vantor::Ptr;
using vantor::core::vector3df;

void ExpectNear(const vector3df& actual, const vector3df& expected) {
    EXPECT_NEAR(actual.X, expected.X, 1e-4f);
    EXPECT_NEAR(actual.Y, expected.Y, 1e-4f);
    EXPECT_NEAR(actual.Z, expected.Z, 1e-4f);
}

// Three libraries holding "a" still at (100, 0), (3, 0) and (0, 6), a set over them and one animator set per
// library under a blender.
class AnimatorBlenderTest : public tests::AnimatorTest {
protected:
    void SetUp() override {
        AnimatorTest::SetUp();
        AddLibrary("still0.bdae", tests::AnimationOf({ConstantPosition("a", 100)}));
        AddLibrary("still1.bdae", tests::AnimationOf({ConstantPosition("a", 3)}));
        AddLibrary("still2.bdae", tests::AnimationOf({ConstantPosition("a", 0, 6)}));
        set = CompileSet();
        ASSERT_EQ(set->getChannelCount(), 1u);
        blender = new CSceneNodeAnimatorBlender;
        for (int32_t library = 0; library < 3; ++library) {
            children[library] = SetAnimator(set, library);
            blender->addAnimator(children[library]);
        }
    }
    void TearDown() override {
        blender = nullptr;
        children = {};
        set = nullptr;
        AnimatorTest::TearDown();
    }
    void Weigh(std::array<float, 3> weights) {
        for (uint32_t i = 0; i < 3; ++i) {
            blender->setWeight(i, weights[i]);
        }
    }
    float TimeOf(int child) const { return children[child]->getTimelineController()->getTime(); }

    Ptr<CAnimationSet> set;
    std::array<Ptr<CSceneNodeAnimatorSet>, 3> children;
    Ptr<CSceneNodeAnimatorBlender> blender;
};

TEST_F(AnimatorBlenderTest, WeightedChildrenBlendByNormalisedWeights) {
    root->addAnimator(blender);
    Weigh({0.0f, 0.3f, 0.6f});
    blender->animateNode(root.get(), 100.0f);
    // Children 2 and 3 at 1/3 and 2/3; the first is never called, so its time stays.
    ExpectNear(Position("a"), {1, 4, 0});
    EXPECT_EQ(TimeOf(0), 0.0f);
    EXPECT_EQ(TimeOf(1), 100.0f);
    EXPECT_EQ(TimeOf(2), 100.0f);
    EXPECT_NEAR(blender->getBlender().getNormalizedWeights()[0], 1.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(blender->getBlender().getNormalizedWeights()[1], 2.0f / 3.0f, 1e-6f);

    // A single weight passes its child through unscaled.
    Weigh({0.0f, 0.0f, 0.2f});
    blender->animateNode(root.get(), 100.0f);
    ExpectNear(Position("a"), {0, 6, 0});
    EXPECT_EQ(TimeOf(1), 100.0f);
}

TEST_F(AnimatorBlenderTest, AllWeightsZeroWriteNothingAndStopTheParent) {
    root->addAnimator(blender);
    Place("a", {7, 7, 7});
    blender->animateNode(root.get(), 100.0f);
    EXPECT_TRUE(Logged(CAnimationBlender::kAllWeightsNullMessage, vantor::ELL_ERROR));
    ExpectNear(Position("a"), {7, 7, 7});

    // Into a record, the empty blender answers that it produced nothing, and a parent blends nothing either.
    const Ptr<CSceneNodeAnimatorBlender> parent(new CSceneNodeAnimatorBlender);
    parent->addAnimator(blender);
    parent->addAnimator(SetAnimator(set, 1));
    parent->setWeight(0, 1.0f);
    parent->setWeight(1, 1.0f);
    root->removeAnimator(blender);
    root->addAnimator(parent);
    parent->animateNode(root.get(), 100.0f);
    ExpectNear(Position("a"), {7, 7, 7});
}

TEST_F(AnimatorBlenderTest, FactoryMakesAnimatorsByKind) {
    CColladaFactory& factory = *CColladaFactory::getDefault();
    EXPECT_NE(dynamic_cast<CSceneNodeAnimatorSet*>(factory.createAnimator(libraries[0], set, 0).get()), nullptr);
    EXPECT_NE(dynamic_cast<CSceneNodeAnimatorBlender*>(factory.createAnimator(libraries[0], set, 2).get()), nullptr);
    EXPECT_NE(dynamic_cast<CSceneNodeAnimatorSynchronizedBlender*>(factory.createAnimator(libraries[0], set, 3).get()),
              nullptr);
    EXPECT_EQ(factory.createAnimator(libraries[0], set, 5), nullptr);
}

// One library whose "a" moves along x by 10 per 100 ms, keys every 100 ms.
class AnimatorSetTest : public tests::AnimatorTest {
protected:
    tools::SAnimationDescription Ramp(bool sharedKeys) {
        std::vector<int32_t> times;
        std::vector<float> xs;
        for (int32_t key = 0; key <= 10; ++key) {
            times.push_back(100 * key);
            xs.push_back(10.0f * static_cast<float>(key));
        }
        tools::SAnimationDescription animation = tests::AnimationOf({PositionXTrack("a", times, xs)});
        animation.wholeAnimation = {"all", 0, 1000};
        animation.sharedKeys = sharedKeys;
        return animation;
    }
    // The x of "a" after the set plays at the time.
    float XAt(CSceneNodeAnimatorSet& animator, float timeMs) {
        animator.getTimelineController()->setTime(timeMs);
        animator.animateNode(root.get(), 0.0f);
        return Position("a").X;
    }
};

TEST_F(AnimatorSetTest, SamplingModesAndSharedKeys) {
    AddLibrary("shared.bdae", Ramp(true));
    const Ptr<CSceneNodeAnimatorSet> animator = SetAnimator(CompileSet(), 0);
    root->addAnimator(animator);
    struct Case {
        int32_t mode;
        float time;
        float x;
    };
    for (const Case& c :
         {Case{ISceneNodeAnimator::kInterpolate, 450, 45}, Case{ISceneNodeAnimator::kStep, 480, 40},
          Case{ISceneNodeAnimator::kSnapToKeys, 480, 50}, Case{ISceneNodeAnimator::kSnapToKeys, 420, 40},
          Case{ISceneNodeAnimator::kSnapToKeys, 450, 45}}) {
        animator->setSamplingMode(c.mode);
        EXPECT_FLOAT_EQ(XAt(*animator, c.time), c.x) << "mode " << c.mode << " at " << c.time;
    }
    // The one search of the frame left its key in the first hint.
    EXPECT_EQ(animator->getKeyHints()[0], 4);
}

TEST_F(AnimatorSetTest, KeysFoundFromHintsMatchEveryTime) {
    AddLibrary("ramp.bdae", Ramp(false));
    const Ptr<CSceneNodeAnimatorSet> animator = SetAnimator(CompileSet(), 0);
    root->addAnimator(animator);
    // Forwards, backwards and jumps: hints never change the value found.
    for (const float time : {0.0f, 130.0f, 870.0f, 860.0f, 20.0f, 1000.0f, 999.0f, 555.0f}) {
        EXPECT_NEAR(XAt(*animator, time), time / 10.0f, 1e-3f) << time;
    }
}

TEST_F(AnimatorSetTest, NullControllerPlaysWithTheNoTimelineController) {
    AddLibrary("ramp.bdae", Ramp(false));
    const Ptr<CSceneNodeAnimatorSet> animator = SetAnimator(CompileSet(), 0);
    animator->setTimelineController(nullptr);
    EXPECT_NE(dynamic_cast<CNoTimelineController*>(animator->getTimelineController().get()), nullptr);
    EXPECT_FLOAT_EQ(animator->getAnimationLength(), 1000.0f);
    root->addAnimator(animator);
    // The no-timeline controller takes an absolute time.
    animator->animateNode(root.get(), 250.0f);
    EXPECT_NEAR(Position("a").X, 25.0f, 1e-4f);
}

TEST_F(AnimatorSetTest, AdditiveSamplingWritesTheChangeSinceTheReference) {
    AddLibrary("ramp.bdae", Ramp(false));
    tools::SAnimationDescription difference = Ramp(false);
    difference.storedAsDifference = true;
    AddLibrary("difference.bdae", difference);
    const Ptr<CAnimationSet> set = CompileSet();
    const Ptr<CSceneNodeAnimatorSet> animator = SetAnimator(set, 0);
    root->addAnimator(animator);
    const Ptr<CAnimationTreeCookie> cookie = animator->getTreeCookie();
    cookie->rebuildLists();
    vantor::collada::detail::CBlendingBuffer record(cookie, 1);
    const auto x = [&] { return reinterpret_cast<const float*>(record.getValueAddress(0, 0))[0]; };

    animator->setAdditiveSampling(true);
    animator->setAdditiveReferenceTime(200.0f);
    animator->applyAnimationValuesAt(0.0f, 700.0f, cookie, {&record, 0});
    EXPECT_NEAR(x(), 50.0f, 1e-4f);
    // A library stored as differences is written as it stands.
    animator->setAnimation(1);
    EXPECT_TRUE(animator->isStoredAsDifference());
    animator->applyAnimationValuesAt(0.0f, 700.0f, cookie, {&record, 0});
    EXPECT_NEAR(x(), 70.0f, 1e-4f);
}

// The change an override routine receives, kept in its shared data.
void KeepChange(const CAnimationTrackEx*, void*, const animation_track::CApplicatorInfo*, uint8_t, const void* value,
                void* sharedData) {
    *static_cast<vector3df*>(sharedData) = *static_cast<const vector3df*>(value);
}

TEST_F(AnimatorSetTest, MaskedOverrideAcrossTheLoopEndGetsBothParts) {
    AddLibrary("ramp.bdae", Ramp(false));
    const Ptr<CSceneNodeAnimatorSet> animator = SetAnimator(CompileSet(), 0);
    root->addAnimator(animator);
    const Ptr<CAnimationTreeCookie> cookie = animator->getTreeCookie();
    vector3df change(-1, -1, -1);
    const Ptr<vantor::collada::detail::CAnimationFilter> covered(new vantor::collada::detail::CAnimationFilter(
        cookie.get(), vantor::collada::detail::CAnimationFilter::EIS_NONE));
    const Ptr<CAnimationChannelOverride> channelOverride(new CAnimationChannelOverride(covered, &change));
    // Every component takes the change.
    channelOverride->setRoutine(0, &KeepChange, 0x15);
    cookie->setOverride(channelOverride);
    Place("a", {5, 5, 5});

    animator->getTimelineController()->setTime(900.0f);
    animator->animateNode(root.get(), 200.0f);
    // 900 -> end (+10) then start -> 100 (+10); the covered channel is not written by the set.
    EXPECT_NEAR(animator->getTimelineController()->getTime(), 100.0f, 1e-3f);
    ExpectNear(change, {20, 0, 0});
    ExpectNear(Position("a"), {5, 5, 5});

    // Inside the range: the plain change over the step.
    animator->animateNode(root.get(), 300.0f);
    ExpectNear(change, {30, 0, 0});
}

// Two libraries of 1000 and 500 ms whose "a" x is the time / 100, under a synchronized blender.
class SynchronizedBlenderTest : public tests::AnimatorTest {
protected:
    void SetUp() override {
        AnimatorTest::SetUp();
        tools::SAnimationDescription slow = tests::AnimationOf({PositionXTrack("a", {0, 1000}, {0, 10})});
        slow.wholeAnimation = {"all", 0, 1000};
        tools::SAnimationDescription fast = tests::AnimationOf({PositionXTrack("a", {0, 500}, {0, 5})});
        fast.wholeAnimation = {"all", 0, 500};
        AddLibrary("slow.bdae", slow);
        AddLibrary("fast.bdae", fast);
        set = CompileSet();
        blender = new CSceneNodeAnimatorSynchronizedBlender(set);
        blender->addAnimatorSet(SetAnimator(set, 0));
        blender->addAnimatorSet(SetAnimator(set, 1));
        blender->getTimelineController()->setRange(0.0f, 1000.0f, true);
        root->addAnimator(blender);
    }
    void TearDown() override {
        blender = nullptr;
        set = nullptr;
        AnimatorTest::TearDown();
    }

    Ptr<CAnimationSet> set;
    Ptr<CSceneNodeAnimatorSynchronizedBlender> blender;
};

TEST_F(SynchronizedBlenderTest, SetsPlayAtTheMastersPhase) {
    // At phase 0.5 the 1000 ms set plays at 500 and the 500 ms set at 250.
    blender->getBlender().setWeight(0, 1.0f);
    blender->animateNode(root.get(), 500.0f);
    EXPECT_NEAR(Position("a").X, 5.0f, 1e-4f);
    blender->getBlender().setWeight(0, 0.0f);
    blender->getBlender().setWeight(1, 1.0f);
    blender->animateNode(root.get(), 0.0f);
    EXPECT_NEAR(Position("a").X, 2.5f, 1e-4f);
    blender->getBlender().setWeight(0, 1.0f);
    blender->animateNode(root.get(), 0.0f);
    EXPECT_NEAR(Position("a").X, 3.75f, 1e-4f);
}

TEST_F(SynchronizedBlenderTest, PhaseIsMeasuredFromTheMastersStart) {
    vantor::scene::ITimelineController& master = *blender->getTimelineController();
    master.setRange(200.0f, 1200.0f, true);
    master.setTime(700.0f);
    EXPECT_FLOAT_EQ(blender->getPhase(), 0.5f);
    // An empty master range has phase 0 rather than a division by zero.
    master.setRange(300.0f, 300.0f, true);
    EXPECT_EQ(blender->getPhase(), 0.0f);
    blender->getBlender().setWeight(1, 1.0f);
    blender->animateNode(root.get(), 0.0f);
    EXPECT_NEAR(Position("a").X, 0.0f, 1e-4f);
}

TEST_F(SynchronizedBlenderTest, AllWeightsZeroIsReported) {
    Place("a", {7, 0, 0});
    blender->animateNode(root.get(), 100.0f);
    EXPECT_TRUE(Logged(CAnimationBlender::kAllWeightsNullMessage, vantor::ELL_ERROR));
    EXPECT_EQ(Position("a").X, 7.0f);
}

} // namespace
