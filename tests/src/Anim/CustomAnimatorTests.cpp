// The game's animator classes: thin classes over the engine's animators that the animation component builds its
// layers and blend nodes from.
#include "Anim/CustomSceneNodeAnimatorAdditive.h"
#include "Anim/CustomSceneNodeAnimatorBlender.h"
#include "Anim/CustomSceneNodeAnimatorMixer.h"
#include "Anim/CustomSceneNodeAnimatorSet.h"
#include "Render/CustomAnimationTreeCookie.h"
#include "Render/CustomSceneNodeNullAnimatorSet.h"

#include "tests/src/Anim/AnimatedObjectData.h"
#include "tests/src/Objects/ComponentWorldFixture.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vantor::Ptr;

// A node the channels find by its UID.
class CustomAnimatorTestNode : public vantor::scene::CEmptySceneNode {
public:
    explicit CustomAnimatorTestNode(const char* uid) : CEmptySceneNode(0), m_uid(uid) {}
    const char* getUID() const override { return m_uid.c_str(); }

private:
    std::string m_uid;
};

class CustomAnimatorTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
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
    held->takeSnapShot();
    bone->setPosition({0, 0, 0});
    held->animate(0.0f, cookie);
    EXPECT_EQ(bone->getPosition(), vantor::core::vector3df(4, 5, 6));
}

} // namespace
