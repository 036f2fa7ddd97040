// The game's animator classes: thin classes over the engine's animators that the animation component builds its
// layers and blend nodes from.
#include "Anim/CustomSceneNodeAnimatorAdditive.h"
#include "Anim/CustomSceneNodeAnimatorBlender.h"
#include "Anim/CustomSceneNodeAnimatorMixer.h"
#include "Anim/CustomSceneNodeAnimatorSet.h"
#include "Render/CustomAnimationTreeCookie.h"
#include "Render/CustomSceneNodeNullAnimatorSet.h"
#include "Render/CustomTimelineController.h"

#include "tests/src/Anim/AnimatedObjectData.h"
#include "tests/src/Objects/ComponentWorldFixture.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vantor::Ptr;

// A node the channels find by its UID.
class CustomAnimatorTestNode : public vantor::scene::CEmptySceneNode {
public:
    explicit CustomAnimatorTestNode(const char* uid) : CEmptySceneNode(0), m_uid(uid) {}
    // The pointer leads into the node's own copy of the string, so it stays valid as long as the
    // node lives.
    const char* getUID() const override { return m_uid.c_str(); }

private:
    std::string m_uid;
};

class CustomAnimatorTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        // The base set-up runs first, and the file has to be written before the database opens it.
        // The set is compiled once its only database has been added.
        ComponentWorldTest::SetUp();
        WriteData("bone.bdae", tools::WriteAnimationDatabase(tests::ClipAnimation({{"walk", 0, 2000}})));
        set = new vantor::collada::CAnimationSet;
        set->addAnimationDatabase(vantor::collada::CColladaDatabase("bone.bdae"));
        set->compile();
    }
    void TearDown() override {
        set = nullptr;
        ComponentWorldTest::TearDown();
    }

    Ptr<vantor::collada::CAnimationSet> set;
};

TEST_F(CustomAnimatorTest, OnlyTheAdditiveNodeStartsAdditive) {
    const Ptr<CustomSceneNodeAnimatorAdditive> additive(new CustomSceneNodeAnimatorAdditive);
    const Ptr<CustomSceneNodeAnimatorBlender> blend(new CustomSceneNodeAnimatorBlender);
    const Ptr<CustomSceneNodeAnimatorMixer> mixer(new CustomSceneNodeAnimatorMixer);
    EXPECT_TRUE(additive->getBlender().isAdditive());
    EXPECT_FALSE(blend->getBlender().isAdditive());
    EXPECT_FALSE(mixer->getBlender().isAdditive());
}

TEST_F(CustomAnimatorTest, AChildAnimatorLivesAsLongAsItsBlenderOrItsLayerHoldsIt) {
    Ptr<CustomSceneNodeAnimatorBlender> blender(new CustomSceneNodeAnimatorBlender);
    Ptr<CustomSceneNodeAnimatorSet> layer(new CustomSceneNodeAnimatorSet(set));
    blender->addAnimator(layer);
    EXPECT_EQ(blender->getBlender().getWeight(0), 0.0f);
    // A plain pointer is used so that watching does not add to the count: 2 for the layer pointer
    // and the blender, 1 once the layer pointer is cleared. When the blender goes as well the
    // child is deleted, so watched must not be read after the last line.
    const CustomSceneNodeAnimatorSet* watched = layer.get();
    EXPECT_EQ(watched->getReferenceCount(), 2);
    layer = nullptr;
    EXPECT_EQ(watched->getReferenceCount(), 1);
    EXPECT_EQ(blender->getAnimator(0).get(), watched);
    blender = nullptr;
}

TEST_F(CustomAnimatorTest, TheTreeCookieBindsTheRootAnimatorsChannelsToTheNode) {
    const Ptr<vantor::scene::ISceneNode> root(new vantor::scene::CEmptySceneNode(0));
    auto* bone = new CustomAnimatorTestNode("bone");
    root->addChild(Ptr<vantor::scene::ISceneNode>(bone));
    const Ptr<CustomSceneNodeAnimatorSet> animator(new CustomSceneNodeAnimatorSet(set));
    const Ptr<CustomAnimationTreeCookie> cookie(new CustomAnimationTreeCookie(animator));
    EXPECT_EQ(cookie->getTarget(0), nullptr);
    cookie->BindTargets(root);
    EXPECT_EQ(cookie->getTarget(0), bone);

    // A null layer holds the pose it captured.
    const Ptr<CustomSceneNodeNullAnimatorSet> held(new CustomSceneNodeNullAnimatorSet(set));
    held->bindTargets(root.get(), cookie);
    held->EnsureTrackBlendingBuffer();
    bone->setPosition({4, 5, 6});
    // The snapshot comes after the binding because it is read from the bound nodes. The bone is
    // then moved away, so getting (4, 5, 6) back shows that animate writes the captured pose and
    // not the clip's.
    held->takeSnapShot();
    bone->setPosition({0, 0, 0});
    held->animate(0.0f, cookie);
    EXPECT_EQ(bone->getPosition(), vantor::core::vector3df(4, 5, 6));
}

// Two nodes named and identified "bone" and "hand", each moved by one track from (0, 0, 0) at 0 ms to (10, 20, 30) at
// 1000 ms, bound through the tree cookie of a mixer whose first input plays 0 ms and whose second plays 1000 ms.
class MixerGlueTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        tools::SAnimationDescription animation = tests::ClipAnimation({{"walk", 0, 2000}});
        // The hand's track is a copy of the bone's with another name and target. Both nodes would
        // move alike, so a difference between them comes from the mask.
        tools::STrackDescription handTrack = animation.tracks.front();
        handTrack.name = "hand-position";
        handTrack.target = "hand";
        animation.tracks.push_back(handTrack);
        WriteData("hand.bdae", tools::WriteAnimationDatabase(animation));
        set = new vantor::collada::CAnimationSet;
        set->addAnimationDatabase(vantor::collada::CColladaDatabase("hand.bdae"));
        set->compile();

        root = new vantor::scene::CEmptySceneNode(0);
        bone = new CustomAnimatorTestNode("bone");
        hand = new CustomAnimatorTestNode("hand");
        bone->setName("bone");
        hand->setName("hand");
        root->addChild(Ptr<vantor::scene::ISceneNode>(bone));
        root->addChild(Ptr<vantor::scene::ISceneNode>(hand));
        mixer = new CustomSceneNodeAnimatorMixer;
        for (int input = 0; input < 2; ++input) {
            const Ptr<CustomSceneNodeAnimatorSet> animator(new CustomSceneNodeAnimatorSet(set));
            animator->setTimelineController(Ptr<CustomTimelineController>(new CustomTimelineController(input)));
            mixer->addAnimator(animator);
        }
        // The cookie is made once both inputs are in the mixer, then bound to the nodes, and only
        // then does the mixer bind its targets through it.
        cookie = new CustomAnimationTreeCookie(mixer);
        cookie->BindTargets(root);
        mixer->bindTargets(root.get(), cookie);
        for (uint32_t input = 0; input < 2; ++input) {
            const auto& timeline = mixer->getAnimator(input)->getTimelineController();
            // The range is set first so that 1000 lies inside it. The two inputs then stand at
            // different moments of the same clip, which tells their poses apart.
            timeline->setRange(0.0f, 2000.0f, false);
            timeline->setTime(input == 0 ? 0.0f : 1000.0f);
        }
    }
    void TearDown() override {
        // Unbinding uses the nodes and the cookie, so it comes before either is released. The
        // plain pointers bone and hand belong to root and must not be used once root is cleared.
        mixer->unbindTargets(root.get(), cookie);
        cookie = nullptr;
        mixer = nullptr;
        root = nullptr;
        set = nullptr;
        ComponentWorldTest::TearDown();
    }

    // The weight the mixer's node mask gives the node's channel.
    float WeightOf(const vantor::scene::ISceneNode* node) const {
        // The test does not rely on the order of the channels but looks up the one that drives the
        // node. The -1 after a failure matches none of the expected weights, so the caller's
        // comparison fails as well.
        for (uint32_t channel = 0; channel < cookie->getChannelCount(); ++channel) {
            if (cookie->getTarget(channel) == node) {
                return mixer->getTrackWeights()->getWeight(channel);
            }
        }
        ADD_FAILURE() << "no channel of the node";
        return -1.0f;
    }

    Ptr<vantor::collada::CAnimationSet> set;
    Ptr<vantor::scene::ISceneNode> root;
    CustomAnimatorTestNode* bone = nullptr;
    CustomAnimatorTestNode* hand = nullptr;
    Ptr<CustomSceneNodeAnimatorMixer> mixer;
    Ptr<CustomAnimationTreeCookie> cookie;
};

TEST_F(MixerGlueTest, ANodeMaskWeighsTheNamedNodesOrEverythingButThem) {
    struct Case {
        bool include;
        std::vector<std::string> names;
        float bone;
        float hand;
    };
    // An include list gives its nodes 1 and the others 0, an exclude list does the reverse, so an
    // empty list gives 0 or 1 throughout. Names match without regard to case, and unknown names
    // are ignored. The cases share one mixer, so each mask must fully replace the one before: bone
    // is 1 in the second case and 0 in the third.
    const Case cases[] = {
        {true, {}, 0.0f, 0.0f},
        {true, {"BONE"}, 1.0f, 0.0f},
        {true, {"nowhere", "hand"}, 0.0f, 1.0f},
        {false, {}, 1.0f, 1.0f},
        {false, {"bone", "nowhere"}, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        mixer->SetNodeMask(root.get(), c.names, c.include, false);
        ASSERT_NE(mixer->getTrackWeights(), nullptr);
        EXPECT_EQ(WeightOf(bone), c.bone) << c.include << " " << c.names.size();
        EXPECT_EQ(WeightOf(hand), c.hand) << c.include << " " << c.names.size();
    }
}

TEST_F(MixerGlueTest, TheMaskDecidesWhichInputMovesEachNode) {
    mixer->setWeight(0, 1.0f);
    mixer->setWeight(1, 1.0f);
    // The mask weight is the second input's share of a node. The hand has 1 and takes the pose at
    // 1000 ms, while the bone has 0 and keeps the first input's pose at 0 ms, although both inputs
    // have weight 1.
    mixer->SetNodeMask(root.get(), {"hand"}, true, false);
    mixer->animate(0.0f, Ptr<vantor::collada::CAnimationTreeCookie>(cookie));
    EXPECT_EQ(bone->getPosition(), vantor::core::vector3df(0, 0, 0));
    EXPECT_EQ(hand->getPosition(), vantor::core::vector3df(10, 20, 30));
}

TEST_F(MixerGlueTest, LockPlaysBothInputsFullyAndAdditivelyUntilReleased) {
    mixer->setWeight(0, 1.0f);
    EXPECT_EQ(mixer->getBlender().getNonZeroCount(), 1);
    // An exclude list without names weighs both nodes 1, so the lock is what makes the difference
    // here. It raises the second input from 0 to 1 by itself, which takes the number of active
    // inputs from 1 to 2.
    mixer->SetNodeMask(root.get(), {}, false, true);
    EXPECT_EQ(mixer->GetLockMode(), CustomSceneNodeAnimatorMixer::kLockAdditive);
    EXPECT_TRUE(mixer->getBlender().isAdditive());
    EXPECT_EQ(mixer->getBlender().getWeight(0), 1.0f);
    EXPECT_EQ(mixer->getBlender().getWeight(1), 1.0f);
    EXPECT_EQ(mixer->getBlender().getNonZeroCount(), 2);

    mixer->SetNodeMask(root.get(), {}, false, false);
    EXPECT_EQ(mixer->GetLockMode(), CustomSceneNodeAnimatorMixer::kLockNone);
    EXPECT_FALSE(mixer->getBlender().isAdditive());
    EXPECT_EQ(mixer->getBlender().getNonZeroCount(), 2) << "releasing the lock leaves the weights";
}

TEST_F(MixerGlueTest, SettingTheSameSetAgainReplacesTheFilterWithAFullOne) {
    mixer->SetAnimationSet(set);
    EXPECT_EQ(mixer->getAnimationSet().get(), set.get());
    const Ptr<vantor::collada::detail::CAnimationFilter> first = mixer->GetFilter();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->getChannelCount(), 2u);
    // Disabling the old filter marks it: had the mixer kept or copied it, the channels would read
    // as disabled below. The pointer first holds a reference too, so the final count of 1 is the
    // test's own.
    first->disableAll();

    mixer->SetAnimationSet(set);
    const Ptr<vantor::collada::detail::CAnimationFilter>& second = mixer->GetFilter();
    EXPECT_NE(second.get(), first.get());
    EXPECT_TRUE(second->isTargetEnabled(0));
    EXPECT_TRUE(second->isTargetEnabled(1));
    EXPECT_EQ(first->getReferenceCount(), 1) << "the mixer let go of the old filter";
}

TEST_F(MixerGlueTest, ALayerFilterReplacesTheMixersFilter) {
    const Ptr<vantor::collada::detail::CAnimationFilter> first(
        new vantor::collada::detail::CAnimationFilter(*mixer, vantor::collada::detail::CAnimationFilter::EIS_NONE));
    SetTrackBlenderFilter(*mixer, first);
    EXPECT_EQ(mixer->GetFilter().get(), first.get());
    // One reference is the test's and one the mixer's. Passing null takes the filter away from the
    // mixer and brings the count back to 1.
    EXPECT_EQ(first->getReferenceCount(), 2);
    SetTrackBlenderFilter(*mixer, nullptr);
    EXPECT_EQ(first->getReferenceCount(), 1);
}

TEST(CustomTimelineControllerTest, KeepsItsCreatorsNumberAndAZeroWord) {
    const Ptr<CustomTimelineController> timeline(new CustomTimelineController(7));
    EXPECT_EQ(timeline->GetNumber(), 7u);
    EXPECT_EQ(timeline->GetWord(), 0u);
    EXPECT_TRUE(timeline->isLooping()) << "otherwise the engine's controller";
}

} // namespace
