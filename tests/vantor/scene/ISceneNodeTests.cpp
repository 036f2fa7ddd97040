/*
 * Checks the behaviour scene nodes share: transforms and their lazy updates, the child list,
 * visibility, animators, searches, attributes, cloning and the render tree. Small trees are built
 * with makeNode and observed through flags, reference counts and event logs kept by test nodes,
 * animators and a recording culler. World matrices are brought up to date by
 * updateAbsolutePositionTree, so tests call it between a change and a comparison of world
 * positions. Some tests attach the tree to a scene manager, because visibility and notifications
 * work differently with one.
 */
#include "vantor/scene/ISceneNode.h"

#include "vantor/io/CAttributes.h"
#include "vantor/io/SAttributeReadWriteOptions.h"
#include "vantor/scene/CEmptySceneNode.h"
#include "vantor/scene/CSceneManagerRootNode.h"
#include "vantor/scene/SRenderTree.h"

#include "tests/support/MathExpectations.h"
#include "tests/vantor/scene/SceneTestNodes.h"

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

using TestNode = vesk::test::TestSceneNode;
using vesk::test::RecordingCuller;

Ptr<TestNode> makeNode(const char* name, const vector3df& position = vector3df(0, 0, 0)) {
    return Ptr<TestNode>(new TestNode(name, position));
}

// Notes its calls; may remove itself or another animator from its node while it runs.
class TestAnimator : public ISceneNodeAnimator {
public:
    // The log is held by reference and shared with clones, so it must be declared before the nodes
    // that own the animators: destroying a node still writes a detach entry.
    TestAnimator(const char* name, std::vector<std::string>& log) : m_name(name), m_log(log) {}
    void animateNode(ISceneNode* node, float elapsedMs) override {
        // Logged before the removal below, so an animator that removes itself shows its run first
        // and its detachment second.
        m_log.push_back(m_name + " " + std::to_string(static_cast<int>(elapsedMs)));
        if (removeOnAnimate != nullptr) {
            node->removeAnimator(removeOnAnimate);
        }
    }
    void animateAbsolute(float timeMs) override { m_log.push_back(m_name + " at " + std::to_string(int(timeMs))); }
    // The clone writes to the same log but does not take over removeOnAnimate.
    Ptr<ISceneNodeAnimator> createClone() override { return Ptr<ISceneNodeAnimator>(new TestAnimator("clone", m_log)); }
    void onAttach(ISceneNode*) override { m_log.push_back(m_name + " attached"); }
    void onDetach(ISceneNode*) override { m_log.push_back(m_name + " detached"); }

    ISceneNodeAnimator* removeOnAnimate = nullptr;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

// Follows the sibling links, so the names come out in list order and tests can check positions as
// well as membership.
std::vector<std::string> childNames(const ISceneNode& node) {
    std::vector<std::string> names;
    for (const ISceneNode* child = node.getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        names.emplace_back(child->getName());
    }
    return names;
}

TEST(ISceneNode, IdentityNodeEndsConstructionWithTheIdentityFlags) {
    const Ptr<TestNode> node = makeNode("n");
    // The whole flag word is compared, not single bits, so any change to the flags a fresh node
    // starts with shows up here.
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
    // Scale comes first, then rotation, then translation: (1, 0, 0) grows to (2, 0, 0), turns
    // about z to (0, 2, 0) and moves by (1, 2, 3) to (1, 4, 3).
    expectNear(node->getAbsoluteTransformation().transformVect(vector3df(1, 0, 0)), vector3df(1, 4, 3));
}

TEST(ISceneNode, SettersMarkChangesAndOnlyTheRebuildRestoresIdentity) {
    const Ptr<TestNode> node = makeNode("n", vector3df(1, 0, 0));
    EXPECT_EQ(node->getFlags() & ESNF_POSITION_IDENTITY, 0u);
    // Setting the zero position restores the position's own identity bit at once. The bit for the
    // whole relative matrix stays clear until getRelativeTransformation rebuilds the matrix,
    // because until then the stored one is out of date.
    node->setPosition(vector3df(0, 0, 0));
    EXPECT_NE(node->getFlags() & ESNF_POSITION_IDENTITY, 0u);
    EXPECT_EQ(node->getFlags() & ESNF_RELATIVE_IDENTITY, 0u);
    EXPECT_NE(node->getFlags() & (ESNF_POSITION_CHANGED | ESNF_TRANSFORM_CHANGED), 0u);
    EXPECT_TRUE(node->getRelativeTransformation().isIdentity());
    EXPECT_NE(node->getFlags() & ESNF_RELATIVE_IDENTITY, 0u);

    node->setScale(vector3df(1, 2, 1));
    EXPECT_EQ(node->getFlags() & (ESNF_SCALE_IDENTITY | ESNF_RELATIVE_IDENTITY), 0u);
    // Element 5 is the second diagonal entry of the 4 x 4 matrix, which holds the y scale here.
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
    // The false result tells that nothing was pending: the tree update above has already cleared
    // the change flags of both nodes.
    EXPECT_FALSE(child->updateAbsolutePosition());
}

TEST(ISceneNode, ChildFollowsItsParentInTheRecursiveUpdate) {
    const Ptr<TestNode> parent = makeNode("parent");
    const Ptr<TestNode> child = makeNode("child", vector3df(0, 1, 0));
    parent->addChild(child);
    parent->updateAbsolutePositionTree(true);
    // Only the parent is marked as changed, yet the child's world matrix has to be recomputed from
    // it: (5, 0, 0) + (0, 1, 0) = (5, 1, 0).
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
    // The move happens while the child is hidden, so the next update passes it over and the world
    // position stays at (0, 1, 0). The change flag must survive that update, or the new position
    // would be lost when the child is shown again.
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
    // Adding a node that already has a parent takes it out of the old list first and appends it at
    // the end of the new one. The reference count shows that the old parent's reference was
    // released.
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
    // Each of these three calls would close a loop in the tree, and a walk along children and
    // parents would then never end. The calls leave the tree as it was, without an error result.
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
    // A second removal finds no such child and answers false, so the parent's reference is
    // released just once; the count of 1 below is the test's own pointer.
    EXPECT_FALSE(parent->removeChild(child));
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getReferenceCount(), 1);

    parent->addChild(child);
    child->remove();
    EXPECT_EQ(parent->getFirstChild(), nullptr);

    // The parent holds the only lasting references to x and y, so removeAll is what lets go of
    // them.
    parent->addChild(makeNode("x"));
    parent->addChild(makeNode("y"));
    parent->removeAll();
    EXPECT_EQ(parent->getFirstChild(), nullptr);
}

TEST(ISceneNode, ChildOfAHiddenParentIsNotEffectivelyVisible) {
    const Ptr<TestNode> parent = makeNode("parent");
    const Ptr<TestNode> child = makeNode("child");
    const Ptr<TestNode> grandChild = makeNode("grandChild");
    // The grandchild joins while everything is still visible. When the child later joins the
    // hidden parent, the change travels down the subtree, and each node is told exactly once.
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
    // This type reads back as EAC_OFF because the getter looks at the two low bits only; its trace
    // is bit 0x4.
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
    // The first callback runs before a node's children and the second after them, so the two lists
    // are the pre-order and the post-order of the same walk.
    root->walkSubtree(
        [&](ISceneNode& node) {
            visited.emplace_back(node.getName());
            return EWalk::Continue;
        },
        [&](ISceneNode& node) { left.emplace_back(node.getName()); });
    EXPECT_EQ(visited, (std::vector<std::string>{"root", "a", "a1", "a2", "b", "b1"}));
    EXPECT_EQ(left, (std::vector<std::string>{"a1", "a2", "a", "b1", "b", "root"}));

    visited.clear();
    // Starting at a, the walk must not move on to a's sibling b, although the two are linked. The
    // second callback can be left out.
    a->walkSubtree([&](ISceneNode& node) {
        visited.emplace_back(node.getName());
        return node.getName() == std::string("a") ? EWalk::Continue : EWalk::SkipChildren;
    });
    EXPECT_EQ(visited, (std::vector<std::string>{"a", "a1", "a2"}));
}

TEST(ISceneNode, AnimatorsRunInOrderAndMayRemoveThemselvesOrOthers) {
    std::vector<std::string> log;
    const Ptr<TestNode> node = makeNode("n");
    const Ptr<TestAnimator> first(new TestAnimator("a", log));
    const Ptr<TestAnimator> second(new TestAnimator("b", log));
    const Ptr<TestAnimator> third(new TestAnimator("c", log));
    node->addAnimator(first);
    node->addAnimator(second);
    node->addAnimator(third);
    // A null animator is ignored: the count after the run below is 1, with only the second
    // animator left.
    node->addAnimator(nullptr);
    first->removeOnAnimate = first.get();  // removes itself
    second->removeOnAnimate = third.get(); // removes the one after it
    log.clear();
    // The first animator runs and drops out, the second runs and removes the third, which
    // therefore never runs. The loop has to cope with its list shrinking both at the current entry
    // and after it.
    node->onAnimate(16.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"a 16", "a detached", "b 16", "c detached"}));
    EXPECT_EQ(node->getAnimators().size(), 1u);

    second->removeOnAnimate = nullptr;
    log.clear();
    // Without ESNF_ANIMATED both animation calls skip the animators, but the list is kept, so
    // setting the bit again is enough to resume.
    node->setFlags(node->getFlags() & ~ESNF_ANIMATED);
    node->onAnimate(16.0f);
    node->onAnimateAbsolute(100.0f);
    EXPECT_TRUE(log.empty());
    node->setFlags(node->getFlags() | ESNF_ANIMATED);
    node->onAnimateAbsolute(100.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"b at 100"}));
}

TEST(ISceneNode, LastReferenceDetachesAndReleasesTheAnimators) {
    std::vector<std::string> log;
    Ptr<TestNode> node = makeNode("n");
    const Ptr<TestAnimator> animator(new TestAnimator("a", log));
    node->addAnimator(animator);
    // One reference belongs to the test and one to the node, and the second must go when the node
    // dies. The detach call has to come while the animator still exists, which the log entry
    // confirms.
    EXPECT_EQ(animator->getReferenceCount(), 2);
    node.reset();
    EXPECT_EQ(log.back(), "a detached");
    EXPECT_EQ(animator->getReferenceCount(), 1);
}

TEST(ISceneNode, RemovedNodeTakesItsRelativeMatrixAsItsWorldMatrix) {
    const Ptr<TestNode> parent = makeNode("parent", vector3df(10, 0, 0));
    const Ptr<TestNode> child = makeNode("child", vector3df(0, 1, 0));
    const Ptr<TestNode> other = makeNode("other", vector3df(0, 0, 5));
    parent->addChild(child);
    parent->updateAbsolutePositionTree(true);
    expectNear(child->getAbsolutePosition(), vector3df(10, 1, 0));

    // Once removed, the child has no parent matrix to multiply with, so its own update turns (10,
    // 1, 0) back into (0, 1, 0). Under the new parent at (0, 0, 5) it becomes (0, 1, 5).
    parent->removeChild(child);
    child->updateAbsolutePositionTree(true);
    expectNear(child->getAbsolutePosition(), vector3df(0, 1, 0));

    other->addChild(child);
    other->updateAbsolutePositionTree(true);
    expectNear(child->getAbsolutePosition(), vector3df(0, 1, 5));
}

TEST(ISceneNode, SetAbsoluteTransformationRecoversScaledComponents) {
    const Ptr<TestNode> parent = makeNode("parent", vector3df(1, 2, 3));
    const Ptr<TestNode> child = makeNode("child");
    parent->addChild(child);
    parent->updateAbsolutePositionTree(true);

    vantor::core::matrix4 world;
    world.setRotationFromQuaternion(vesk::test::axisAngle(vector3df(0, 1, 0), 90.0f));
    for (int i = 0; i < 3; ++i) {
        // Elements 0 to 2 and 8 to 10 are the first and third basis vectors, so stretching them
        // puts a scale of 2 on x and 3 on z, while y keeps 1.
        world[i] *= 2.0f; // x scaled by 2
        world[8 + i] *= 3.0f;
    }
    world.setTranslation(vector3df(5, 5, 5));
    child->setAbsoluteTransformation(world);
    // The parent only translates by (1, 2, 3), so the local position is (5, 5, 5) - (1, 2, 3) =
    // (4, 3, 2).
    expectNear(child->getPosition(), vector3df(4, 3, 2));
    expectNear(child->getScale(), vector3df(2, 1, 3));
    const quaternion expected = vesk::test::axisAngle(vector3df(0, 1, 0), 90.0f);
    // A quaternion and its negative stand for the same rotation, so the size of the dot product is
    // compared, not its sign.
    EXPECT_NEAR(std::fabs(child->getRotation().dotProduct(expected)), 1.0f, 1e-5f);
    EXPECT_EQ(child->getAbsoluteTransformation(), world);
    // A new world matrix makes the cached world box out of date, and this flag asks for it to be
    // computed again.
    EXPECT_NE(child->getFlags() & ESNF_BOX_STALE, 0u);

    // setTransformFromMatrix stores exactly the given matrix as the relative one.
    child->setTransformFromMatrix(world);
    EXPECT_EQ(child->getRelativeTransformation(), world);
    expectNear(child->getScale(), vector3df(2, 1, 3));
}

TEST(ISceneNode, TransformedBoxIsExactAndCachedUntilTheMatrixChanges) {
    const Ptr<TestNode> node(new TestNode("n", vector3df(10, 0, 0), vesk::test::axisAngle(vector3df(0, 0, 1), 45.0f)));
    node->box = {{-1, -1, -1}, {1, 1, 1}};
    const vantor::core::aabbox3df box = node->getTransformedBoundingBox();
    // A square of half width 1 turned by 45 degrees reaches sqrt(2) along x and y, so the greatest
    // x is 10 + 1.414 = 11.414.
    EXPECT_NEAR(box.MaxEdge.X, 10 + std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(box.MinEdge.Y, -std::sqrt(2.0f), 1e-5f);
    EXPECT_EQ(node->getFlags() & ESNF_BOX_STALE, 0u);
    // The node cannot notice a change of its local box alone, so the old world box is still
    // returned. Only a new world matrix, made by the move and update below, brings in the new box.
    node->box = {{0, 0, 0}, {0, 0, 0}};
    EXPECT_EQ(node->getTransformedBoundingBox(), box); // cached
    node->setPosition(vector3df(0, 0, 0));
    node->updateAbsolutePositionTree(false);
    EXPECT_EQ(node->getTransformedBoundingBox(), (vantor::core::aabbox3df({0, 0, 0}, {0, 0, 0})));
}

TEST(ISceneNode, SearchesAreCaseInsensitiveAndStayInTheSubtree) {
    const Ptr<TestNode> root = makeNode("root");
    const Ptr<TestNode> a = makeNode("Alpha");
    const Ptr<vantor::scene::CEmptySceneNode> empty(new vantor::scene::CEmptySceneNode(3));
    root->addChild(a);
    a->addChild(empty);
    root->addChild(makeNode("beta"));
    EXPECT_EQ(root->getSceneNodeFromName("ALPHA"), a);
    // The search covers the start node and what lies below it; beta is a sibling of Alpha and so
    // is not found.
    EXPECT_EQ(a->getSceneNodeFromName("beta"), nullptr);
    // ESNT_ANY matches the first node visited, which is the start node itself.
    EXPECT_EQ(root->getSceneNodeFromType(ESNT_ANY), root);
    EXPECT_EQ(root->getSceneNodeFromType(vantor::scene::ESNT_EMPTY), empty);
    std::vector<Ptr<ISceneNode>> found;
    // The return value and the list differ: 4 is the number of nodes in the subtree, while only
    // the three of unknown type are added, starting with the root.
    EXPECT_EQ(root->collectSceneNodes(ESNT_UNKNOWN, found), 4u);
    EXPECT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], root);
}

TEST(ISceneNode, VisibilityWithAManagerReachesDescendantsAndTheCuller) {
    const Ptr<RecordingCuller> culler(new RecordingCuller);
    const Ptr<vesk::test::RecordingSceneManager> manager(new vesk::test::RecordingSceneManager(nullptr, culler.get()));
    culler->events.clear(); // the root joining its manager
    const Ptr<TestNode> parent = makeNode("parent");
    const Ptr<TestNode> child = makeNode("child");
    parent->addChild(child);
    // Without a manager only the node's own bit changes.
    parent->setVisible(false);
    EXPECT_TRUE(child->isVisible());
    parent->setVisible(true);

    manager->getRootSceneNode()->addChild(parent);
    EXPECT_EQ(child->getSceneManager(), manager.get());
    // The culler hears of the joining subtree through its top node alone; there is no entry for
    // the child.
    EXPECT_EQ(culler->events, (std::vector<std::string>{"joined parent", "changed Scene Manager Root parent"}));
    culler->events.clear();
    parent->setVisible(false);
    EXPECT_FALSE(child->isVisible());
    // A single entry shows that hiding and showing the parent earlier, without a manager, did not
    // reach the child. The culler again gets one event for the top of the hidden subtree, not one
    // per node.
    EXPECT_EQ(child->visibilityChanges, (std::vector<bool>{false}));
    EXPECT_EQ(culler->events, (std::vector<std::string>{"visibility parent"}));

    // A child joining a hidden parent is hidden too, and the culler hears of it.
    culler->events.clear();
    const Ptr<TestNode> late = makeNode("late");
    parent->addChild(late);
    EXPECT_FALSE(late->isVisible());
    EXPECT_EQ(culler->events, (std::vector<std::string>{"joined late", "changed parent late", "visibility parent"}));
    manager->getRootSceneNode()->removeAll();
}

TEST(ISceneNode, AttributesRoundTrip) {
    const Ptr<TestNode> node(
        new TestNode("first", vector3df(1, 2, 3), quaternion(0, 0, 0.6f, 0.8f), vector3df(2, 2, 2)));
    node->setAutomaticCulling(nullptr, EAC_FRUSTUM_BOX);
    node->setIsDebugObject(true);
    node->setCameraOffset(4.5f);
    node->setRenderingLayer(9);
    const Ptr<vantor::io::CAttributes> attributes(new vantor::io::CAttributes);
    // With this value the camera offset and the rendering layer are written as well; with 1,
    // further down, both are left out.
    vantor::io::SAttributeReadWriteOptions drawOrder{2};
    node->serializeAttributes(attributes.get(), &drawOrder);
    EXPECT_EQ(attributes->getString("Type"), "unkn");
    EXPECT_EQ(std::string(attributes->getEnum("AutomaticCulling")), "frustum_box");
    EXPECT_TRUE(attributes->contains("Rendering Layer"));

    const Ptr<TestNode> copy = makeNode("second");
    copy->deserializeAttributes(attributes.get(), &drawOrder);
    EXPECT_STREQ(copy->getName(), "first");
    EXPECT_EQ(copy->getID(), 7);
    EXPECT_EQ(copy->getPosition(), vector3df(1, 2, 3));
    EXPECT_EQ(copy->getRotation(), quaternion(0, 0, 0.6f, 0.8f));
    EXPECT_EQ(copy->getAutomaticCulling(), EAC_FRUSTUM_BOX);
    EXPECT_TRUE(copy->isDebugObject());
    EXPECT_EQ(copy->getCameraOffset(), 4.5f);
    EXPECT_EQ(copy->getRenderingLayer(), 9);
    // The world position is right without an explicit update call in the test, unlike after plain
    // setters elsewhere.
    expectNear(copy->getAbsolutePosition(), vector3df(1, 2, 3));

    const Ptr<vantor::io::CAttributes> plain(new vantor::io::CAttributes);
    vantor::io::SAttributeReadWriteOptions other{1};
    node->serializeAttributes(plain.get(), &other);
    EXPECT_FALSE(plain->contains("Camera Offset"));
    EXPECT_FALSE(plain->contains("Rendering Layer"));
}

TEST(ISceneNode, EulerRotationAndUnknownCullingNamesAreRead) {
    const Ptr<vantor::io::CAttributes> attributes(new vantor::io::CAttributes);
    // A rotation stored as a three-component vector is read as Euler angles in degrees: 90 about x
    // gives sin 45 = cos 45 = 0.7071 in X and W.
    attributes->addVector3D("Rotation", vector3df(90, 0, 0));
    const char* const names[] = {"nonsense", nullptr};
    attributes->addEnum("AutomaticCulling", "nonsense", names);
    const Ptr<TestNode> node = makeNode("n");
    // Starts from a type other than EAC_OFF, so that the clearing by the unknown name can be seen.
    node->setAutomaticCulling(nullptr, EAC_BOX);
    node->deserializeAttributes(attributes.get(), nullptr);
    EXPECT_NEAR(node->getRotation().X, 0.7071068f, 1e-6f);
    EXPECT_NEAR(node->getRotation().W, 0.7071068f, 1e-6f);
    // An unknown culling name clears the culling bits and nothing else.
    EXPECT_EQ(node->getAutomaticCulling(), EAC_OFF);
    EXPECT_NE(node->getFlags() & ESNF_VISIBLE, 0u);
}

TEST(ISceneNode, CloneCopiesStateChildrenAndAnimators) {
    std::vector<std::string> log;
    const Ptr<TestNode> source(new TestNode("source", vector3df(1, 0, 0)));
    source->addChild(makeNode("child"));
    source->addAnimator(Ptr<ISceneNodeAnimator>(new TestAnimator("a", log)));
    const Ptr<RecordingCuller> culler(new RecordingCuller);
    const Ptr<vesk::test::RecordingSceneManager> manager(new vesk::test::RecordingSceneManager(nullptr, culler.get()));
    manager->getRootSceneNode()->addChild(source);

    // The source sits in a manager's tree but the copy belongs to none until it is added
    // somewhere. The flags still match as a whole, and the child and the animator are cloned along
    // with the node.
    const Ptr<ISceneNode> copy = source->clone();
    EXPECT_EQ(copy->getFlags(), source->getFlags());
    EXPECT_EQ(copy->getSceneManager(), nullptr);
    EXPECT_STREQ(copy->getFirstChild()->getName(), "child");
    EXPECT_EQ(copy->getAnimators().size(), 1u);
}

TEST(ISceneNode, NodesOutOfTheTreeForgetTheirManager) {
    const Ptr<RecordingCuller> culler(new RecordingCuller);
    Ptr<vesk::test::RecordingSceneManager> manager(new vesk::test::RecordingSceneManager(nullptr, culler.get()));
    const Ptr<TestNode> kept = makeNode("kept");
    const Ptr<TestNode> child = makeNode("child");
    kept->addChild(child);
    const Ptr<TestNode> staying = makeNode("staying");
    manager->getRootSceneNode()->addChild(kept);
    manager->getRootSceneNode()->addChild(staying);
    // Leaving the tree must clear the manager in the whole removed subtree, not only in its top
    // node, or the child would later point to a destroyed manager.
    kept->remove();
    EXPECT_EQ(kept->getSceneManager(), nullptr);
    EXPECT_EQ(child->getSceneManager(), nullptr);
    // Nodes that outlive their manager can still change and die safely.
    manager.reset();
    EXPECT_EQ(staying->getSceneManager(), nullptr);
    kept->setVisible(false);
    kept->removeAll();
    staying->addAnimator(Ptr<ISceneNodeAnimator>());
}

TEST(CEmptySceneNode, BoxTypeAndClonesOfTheRoot) {
    const Ptr<vantor::scene::CEmptySceneNode> empty(new vantor::scene::CEmptySceneNode(4));
    EXPECT_EQ(empty->getBoundingBox(), (vantor::core::aabbox3df({-1, -1, -1}, {1, 1, 1})));
    EXPECT_EQ(empty->getType(), makeTypeCode('e', 'm', 't', 'y'));
    const Ptr<vantor::scene::CSceneManagerRootNode> root(new vantor::scene::CSceneManagerRootNode);
    EXPECT_EQ(root->getType(), makeTypeCode('s', 'm', 'g', 'r'));
    // The copy is a plain empty node, so cloning a manager's root does not produce a second root.
    const Ptr<ISceneNode> copy = root->clone();
    EXPECT_EQ(copy->getType(), makeTypeCode('e', 'm', 't', 'y'));
}

TEST(SRenderTree, NodesFillGroupsFromThePoolAndGiveThemBack) {
    // The pool is shared by the whole process, so the test measures differences from this count
    // instead of expecting zero.
    const uint32_t before = SRenderTree::getEntriesInUse();
    const Ptr<TestNode> root = makeNode("root");
    const Ptr<TestNode> a = makeNode("a");
    root->addChild(a);
    root->addChild(makeNode("b"));
    a->addChild(makeNode("a1"));

    SRenderTree* tree = SRenderTree::take();
    // A flag of 1 marks a group and 0 a leaf that names a node. Entries of one group are chained
    // by nextEntry, and firstEntry leads into a group.
    root->buildRenderTree(tree);
    EXPECT_EQ(tree->flag, 1u);
    // root's leaf, then a group per child, each starting with that child's leaf.
    const SRenderTree* leaf = tree->firstEntry;
    EXPECT_EQ(leaf->flag, 0u);
    EXPECT_EQ(leaf->node, root.get());
    const SRenderTree* groupA = leaf->nextEntry;
    EXPECT_EQ(groupA->flag, 1u);
    EXPECT_EQ(groupA->firstEntry->node, a.get());
    EXPECT_EQ(groupA->firstEntry->nextEntry->firstEntry->node->getName(), std::string("a1"));
    EXPECT_EQ(groupA->nextEntry->firstEntry->node->getName(), std::string("b"));
    EXPECT_EQ(groupA->nextEntry->nextEntry, nullptr);
    // Each of the four nodes takes two entries, one group and one leaf, which makes 8 including
    // the group from take().
    EXPECT_EQ(SRenderTree::getEntriesInUse() - before, 8u);
    SRenderTree::giveBack(tree);
    EXPECT_EQ(SRenderTree::getEntriesInUse(), before);

    // Many trees at once make the pool grow by doubling blocks; all come back.
    std::vector<SRenderTree*> trees;
    // 100 trees of 8 entries keep 800 in use at once. Giving back the top entry of a tree returns
    // everything below it.
    for (int i = 0; i < 100; ++i) {
        trees.push_back(SRenderTree::take());
        root->buildRenderTree(trees.back());
    }
    for (SRenderTree* entry : trees) {
        SRenderTree::giveBack(entry);
    }
    EXPECT_EQ(SRenderTree::getEntriesInUse(), before);
}

} // namespace
