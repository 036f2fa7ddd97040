#include "vantor/scene/ISceneNode.h"

#include "tests/support/MathExpectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using vantor::Ptr;
using vantor::core::quaternion;
using vantor::core::vector3df;
using namespace vantor::scene;

using vesk::test::expectNear;

namespace {

class TestNode : public ISceneNode {
public:
    explicit TestNode(const char* name, const vector3df& position = vector3df(0, 0, 0),
                      const quaternion& rotation = quaternion(), const vector3df& scale = vector3df(1, 1, 1))
        : ISceneNode(7, position, rotation, scale) {
        setName(name);
    }
    void onVisibilityChanged(bool visible) override { visibilityChanges.push_back(visible); }

    std::vector<bool> visibilityChanges;
};

Ptr<TestNode> makeNode(const char* name, const vector3df& position = vector3df(0, 0, 0)) {
    return Ptr<TestNode>(new TestNode(name, position));
}

std::vector<std::string> childNames(const ISceneNode& node) {
    std::vector<std::string> names;
    for (const ISceneNode* child = node.getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        names.emplace_back(child->getName());
    }
    return names;
}

TEST(ISceneNode, IdentityNodeEndsConstructionWithTheIdentityFlags) {
    const Ptr<TestNode> node = makeNode("n");
    EXPECT_EQ(node->getFlags(),
              0x8u | 0x10u | 0x100u | 0x400u | 0x1000u | 0x2000u | 0x8000u | 0x10000u | 0x20000u | 0x40000u | 0x80000u);
    EXPECT_EQ(node->getType(), makeTypeCode('u', 'n', 'k', 'n'));
    EXPECT_EQ(node->getID(), 7);
    EXPECT_TRUE(node->getAbsoluteTransformation().isIdentity());
}

TEST(ISceneNode, MovedNodeBuildsItsRelativeMatrixFromScaleRotationAndPosition) {
    const quaternion quarterTurn(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f));
    const Ptr<TestNode> node(new TestNode("n", vector3df(1, 2, 3), quarterTurn, vector3df(2, 2, 2)));
    EXPECT_EQ(node->getFlags() & (ESNF_RELATIVE_IDENTITY | ESNF_ABSOLUTE_IDENTITY | 0xE0u), 0u);
    expectNear(node->getAbsoluteTransformation().transformVect(vector3df(1, 0, 0)), vector3df(1, 4, 3));
}

TEST(ISceneNode, SettersMarkChangesAndOnlyTheRebuildRestoresIdentity) {
    const Ptr<TestNode> node = makeNode("n", vector3df(1, 0, 0));
    EXPECT_EQ(node->getFlags() & ESNF_POSITION_IDENTITY, 0u);
    node->setPosition(vector3df(0, 0, 0));
    EXPECT_NE(node->getFlags() & ESNF_POSITION_IDENTITY, 0u);
    EXPECT_EQ(node->getFlags() & ESNF_RELATIVE_IDENTITY, 0u);
    EXPECT_NE(node->getFlags() & (ESNF_POSITION_CHANGED | ESNF_TRANSFORM_CHANGED), 0u);
    EXPECT_TRUE(node->getRelativeTransformation().isIdentity());
    EXPECT_NE(node->getFlags() & ESNF_RELATIVE_IDENTITY, 0u);

    node->setScale(vector3df(1, 2, 1));
    EXPECT_EQ(node->getFlags() & (ESNF_SCALE_IDENTITY | ESNF_RELATIVE_IDENTITY), 0u);
    EXPECT_EQ(node->getRelativeTransformation()[5], 2.0f);
}

TEST(ISceneNode, UpdateWithoutPendingChangesDoesNothing) {
    const Ptr<TestNode> parent = makeNode("parent", vector3df(1, 0, 0));
    const Ptr<TestNode> child = makeNode("child", vector3df(0, 1, 0));
    parent->addChild(child);
    parent->updateAbsolutePositionTree(true);
    EXPECT_EQ(parent->getFlags() & ESNF_TRANSFORM_CHANGED, 0u);
    EXPECT_EQ(child->getFlags() & ESNF_TRANSFORM_CHANGED, 0u);
    expectNear(child->getAbsolutePosition(), vector3df(1, 1, 0));
    EXPECT_FALSE(child->updateAbsolutePosition());
}

TEST(ISceneNode, ChildFollowsItsParentInTheRecursiveUpdate) {
    const Ptr<TestNode> parent = makeNode("parent");
    const Ptr<TestNode> child = makeNode("child", vector3df(0, 1, 0));
    parent->addChild(child);
    parent->updateAbsolutePositionTree(true);
    parent->setPosition(vector3df(5, 0, 0));
    parent->updateAbsolutePositionTree(true);
    expectNear(child->getAbsolutePosition(), vector3df(5, 1, 0));
}

TEST(ISceneNode, HiddenNodeThatSkipsWhileHiddenKeepsItsPendingChange) {
    const Ptr<TestNode> parent = makeNode("parent");
    const Ptr<TestNode> child = makeNode("child", vector3df(0, 1, 0));
    parent->addChild(child);
    parent->updateAbsolutePositionTree(true);

    child->setVisible(false);
    child->setPosition(vector3df(0, 2, 0));
    parent->updateAbsolutePositionTree(true);
    expectNear(child->getAbsolutePosition(), vector3df(0, 1, 0));
    EXPECT_NE(child->getFlags() & ESNF_TRANSFORM_CHANGED, 0u);

    child->setVisible(true);
    parent->updateAbsolutePositionTree(true);
    expectNear(child->getAbsolutePosition(), vector3df(0, 2, 0));
}

TEST(ISceneNode, AddChildMovesANodeFromItsPreviousParent) {
    const Ptr<TestNode> first = makeNode("first");
    const Ptr<TestNode> second = makeNode("second");
    const Ptr<TestNode> a = makeNode("a");
    const Ptr<TestNode> b = makeNode("b");
    first->addChild(a);
    first->addChild(b);
    second->addChild(makeNode("c"));
    second->addChild(a);
    EXPECT_EQ(childNames(*first), (std::vector<std::string>{"b"}));
    EXPECT_EQ(childNames(*second), (std::vector<std::string>{"c", "a"}));
    EXPECT_EQ(a->getParent(), second.get());
    EXPECT_EQ(a->getReferenceCount(), 2); // the test and the new parent
}

TEST(ISceneNode, AddingTheNodeItselfOrAnAncestorIsIgnored) {
    const Ptr<TestNode> root = makeNode("root");
    const Ptr<TestNode> middle = makeNode("middle");
    const Ptr<TestNode> leaf = makeNode("leaf");
    root->addChild(middle);
    middle->addChild(leaf);
    leaf->addChild(leaf);
    leaf->addChild(root);
    leaf->addChild(middle);
    EXPECT_EQ(leaf->getFirstChild(), nullptr);
    EXPECT_EQ(middle->getParent(), root.get());
    EXPECT_EQ(root->getParent(), nullptr);
}

TEST(ISceneNode, RemovingReleasesTheParentsReference) {
    const Ptr<TestNode> parent = makeNode("parent");
    const Ptr<TestNode> child = makeNode("child");
    const Ptr<TestNode> stranger = makeNode("stranger");
    parent->addChild(child);
    EXPECT_FALSE(parent->removeChild(stranger));
    EXPECT_TRUE(parent->removeChild(child));
    EXPECT_FALSE(parent->removeChild(child));
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getReferenceCount(), 1);

    parent->addChild(child);
    child->remove();
    EXPECT_EQ(parent->getFirstChild(), nullptr);

    parent->addChild(makeNode("x"));
    parent->addChild(makeNode("y"));
    parent->removeAll();
    EXPECT_EQ(parent->getFirstChild(), nullptr);
}

TEST(ISceneNode, ChildOfAHiddenParentIsNotEffectivelyVisible) {
    const Ptr<TestNode> parent = makeNode("parent");
    const Ptr<TestNode> child = makeNode("child");
    const Ptr<TestNode> grandChild = makeNode("grandChild");
    child->addChild(grandChild);
    parent->setVisible(false);
    parent->addChild(child);
    EXPECT_FALSE(child->isVisible());
    EXPECT_FALSE(grandChild->isVisible());
    EXPECT_EQ(child->visibilityChanges, (std::vector<bool>{false}));
    EXPECT_EQ(grandChild->visibilityChanges, (std::vector<bool>{false}));
}

TEST(ISceneNode, CullingTypeGoesIntoTheTwoLowFlagBits) {
    const Ptr<TestNode> node = makeNode("n");
    node->setAutomaticCulling(nullptr, EAC_FRUSTUM_SPHERE);
    EXPECT_EQ(node->getAutomaticCulling(), EAC_FRUSTUM_SPHERE);
    node->setAutomaticCulling(nullptr, EAC_FRUSTUM_BOX_3);
    EXPECT_EQ(node->getAutomaticCulling(), EAC_OFF);
    EXPECT_NE(node->getFlags() & 0x4u, 0u);
}

TEST(ISceneNode, WalkVisitsPreOrderAndStaysInTheSubtree) {
    const Ptr<TestNode> root = makeNode("root");
    const Ptr<TestNode> a = makeNode("a");
    const Ptr<TestNode> b = makeNode("b");
    root->addChild(a);
    root->addChild(b);
    a->addChild(makeNode("a1"));
    a->addChild(makeNode("a2"));
    b->addChild(makeNode("b1"));

    std::vector<std::string> visited;
    std::vector<std::string> left;
    root->walkSubtree(
        [&](ISceneNode& node) {
            visited.emplace_back(node.getName());
            return EWalk::Continue;
        },
        [&](ISceneNode& node) { left.emplace_back(node.getName()); });
    EXPECT_EQ(visited, (std::vector<std::string>{"root", "a", "a1", "a2", "b", "b1"}));
    EXPECT_EQ(left, (std::vector<std::string>{"a1", "a2", "a", "b1", "b", "root"}));

    visited.clear();
    a->walkSubtree([&](ISceneNode& node) {
        visited.emplace_back(node.getName());
        return node.getName() == std::string("a") ? EWalk::Continue : EWalk::SkipChildren;
    });
    EXPECT_EQ(visited, (std::vector<std::string>{"a", "a1", "a2"}));
}

} // namespace
