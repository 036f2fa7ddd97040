/*
 * Small scenes are run through the frustum culler, and the nodes it accepts are compared with what
 * the geometry predicts. The fixture's test nodes share one list that fills up as nodes are
 * registered; cull() updates the tree's positions, empties that list and starts the manager's
 * cull. The tests then read the list as names or pointers, and some also read the visited, tested
 * and culled counters. One test feeds hand-made planes straight to SViewFrustum, and the last one
 * compares random scenes with testing the leaf boxes one by one.
 */
#include "vantor/scene/CSceneGraphCuller.h"

#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/video/CNullDriver.h"

#include "tests/vantor/scene/SceneTestNodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

using vantor::Ptr;
using vantor::core::aabbox3df;
using vantor::core::vector3df;
using namespace vantor::scene;
using vesk::test::TestSceneNode;

namespace {

// A node part whose culling kind is a full integer, as lights and collada meshes keep it.
class TestPartNode : public TestSceneNode {
public:
    TestPartNode(const char* name, uint32_t kind) : TestSceneNode(name), m_kind(kind) {}
    E_CULLING_TYPE getAutomaticCulling(const void*) const override { return static_cast<E_CULLING_TYPE>(m_kind); }

private:
    uint32_t m_kind;
};

// A scene manager with a camera at the origin looking down -Z (near 1, far 100, 90 degrees wide and high).
class CullerFixture : public ::testing::Test {
protected:
    CullerFixture()
        : culler(new CSceneGraphCuller), manager(new vesk::test::RecordingSceneManager(nullptr, culler.get())),
          camera(new CCameraSceneNode(-1, {0, 0, 0}, {0, 0, -1})) {
        // This is pi / 2 radians. With aspect 1 the side, top and bottom planes lie as far from
        // the axis as the depth: at z = -10 they are 10 away from it.
        camera->setFovy(1.5707964f);
        camera->setAspect(1.0f);
        camera->setZFar(100.0f);
        manager->getRootSceneNode()->addChild(camera);
        camera->setAspect(1.0f);
        camera->setVisible(false); // the camera itself takes no part in the culls below
        manager->setActiveCamera(camera);
        camera->updateAbsolutePositionTree(false);
        camera->recalculateViewMatrix();
    }
    // Nodes hold the raw address of registered, which is destroyed first because it is declared
    // last. Emptying the tree here detaches them while the list still exists.
    ~CullerFixture() override { manager->getRootSceneNode()->removeAll(); }

    Ptr<TestSceneNode> add(ISceneNode* parent, const char* name, const aabbox3df& box, E_CULLING_TYPE kind) {
        const Ptr<TestSceneNode> node(new TestSceneNode(name));
        node->box = box;
        node->registered = &registered;
        node->setAutomaticCulling(nullptr, kind);
        parent->addChild(node);
        return node;
    }
    // Positions are updated first because the tests attach nodes without doing so, and the list is
    // emptied so that it holds this cull alone. A null root starts at the scene's root node.
    void cull(ISceneNode* root = nullptr) {
        manager->getRootSceneNode()->updateAbsolutePositionTree(true);
        registered.clear();
        manager->cullAndRegister(root);
    }
    std::set<std::string> registeredNames() const {
        std::set<std::string> names;
        for (const ISceneNode* node : registered) {
            names.insert(node->getName());
        }
        return names;
    }

    Ptr<CSceneGraphCuller> culler;
    Ptr<vesk::test::RecordingSceneManager> manager;
    Ptr<CCameraSceneNode> camera;
    std::vector<ISceneNode*> registered;
};

// At depths 9 to 11 the side planes are 9 to 11 from the axis, so a box reaching 1 to either side
// is well inside.
const aabbox3df kAhead({-1, -1, -11}, {1, 1, -9});
const aabbox3df kBehind({-1, -1, 9}, {1, 1, 11});

TEST_F(CullerFixture, UnculledRootIsNotTestedAndItsChildrenAre) {
    ISceneNode* root = manager->getRootSceneNode();
    add(root, "ahead", kAhead, EAC_FRUSTUM_BOX);
    add(root, "behind", kBehind, EAC_FRUSTUM_BOX);
    add(root, "unculled", kBehind, EAC_OFF);
    cull();
    // The root hands no culling parts, so only its children register.
    EXPECT_EQ(registeredNames(), (std::set<std::string>{"ahead", "unculled"}));
    EXPECT_EQ(culler->getVisitedCount(), 5u); // root, camera, three nodes
    EXPECT_EQ(culler->getTestedCount(), 2u);
    EXPECT_EQ(culler->getCulledCount(), 1u);
    EXPECT_EQ(manager->getTestedCount(), 2u);
}

TEST_F(CullerFixture, GroupInsideRegistersItsWholeVisibleSubtreeWithOneTest) {
    for (const E_CULLING_TYPE kind : {EAC_BOX, EAC_FRUSTUM_BOX}) {
        SCOPED_TRACE(kind);
        ISceneNode* root = manager->getRootSceneNode();
        root->removeAll();
        // At the group's nearest depth, 20, the planes are 20 from the axis, so a box reaching 5
        // is completely inside. That lets the culler accept the visible nodes below without
        // testing their boxes.
        const Ptr<TestSceneNode> group = add(root, "group", {{-5, -5, -40}, {5, 5, -20}}, kind);
        add(group.get(), "inside", {{-1, -1, -31}, {1, 1, -29}}, EAC_FRUSTUM_BOX);
        // This child breaks the rule that a group's box encloses its children. It registers all
        // the same, which proves that its own box was not tested.
        add(group.get(), "outside", kBehind, EAC_FRUSTUM_BOX);
        const Ptr<TestSceneNode> hidden = add(group.get(), "hidden", kAhead, EAC_FRUSTUM_BOX);
        add(hidden.get(), "belowHidden", kAhead, EAC_FRUSTUM_BOX);
        hidden->setVisible(false);
        root->setAutomaticCulling(nullptr, EAC_OFF);
        cull(group.get());
        EXPECT_EQ(registeredNames(), (std::set<std::string>{"group", "inside", "outside"}));
        EXPECT_EQ(culler->getTestedCount(), 1u);
        EXPECT_EQ(culler->getVisitedCount(), 1u);
    }
}

TEST_F(CullerFixture, InvisibleNodesHideTheirSubtrees) {
    ISceneNode* root = manager->getRootSceneNode();
    const Ptr<TestSceneNode> middle = add(root, "middle", {{-50, -50, -100}, {50, 50, 0}}, EAC_OFF);
    const Ptr<TestSceneNode> below = add(middle.get(), "below", kAhead, EAC_FRUSTUM_BOX);
    middle->setVisible(false);
    below->setVisible(true);
    cull();
    EXPECT_EQ(registeredNames(), (std::set<std::string>{}));
}

TEST_F(CullerFixture, NodePartKindsFourAndSix) {
    ISceneNode* root = manager->getRootSceneNode();
    root->setVisible(true);
    const Ptr<TestPartNode> four(new TestPartNode("four", EAC_FRUSTUM_BOX_3));
    const Ptr<TestPartNode> six(new TestPartNode("six", EAC_ALWAYS_CULLED));
    for (const Ptr<TestPartNode>& node : {four, six}) {
        // Both boxes lie behind the camera, so four is accepted in spite of its box, and six is
        // refused without adding to the culled counter.
        node->box = kBehind;
        node->registered = &registered;
        root->addChild(node);
    }
    cull();
    // Kind 4 is accepted with a test counted; kind 6 is rejected without one.
    EXPECT_EQ(registeredNames(), (std::set<std::string>{"four"}));
    EXPECT_EQ(culler->getTestedCount(), 1u);
    EXPECT_EQ(culler->getCulledCount(), 0u);
}

TEST_F(CullerFixture, KindFiveTestsOnlyFarAndSidePlanes) {
    ISceneNode* root = manager->getRootSceneNode();
    const Ptr<TestPartNode> five(new TestPartNode("five", EAC_FRUSTUM_FAR_SIDES));
    // At depths 9 to 11 the top plane is at y = 9 to 11, while this box starts at y = 30. A test
    // that included the top plane would reject it.
    five->box = {{-1, 30, -11}, {1, 32, -9}}; // above the top plane, within the sides
    five->registered = &registered;
    root->addChild(five);
    cull();
    EXPECT_EQ(registeredNames(), (std::set<std::string>{"five"}));
}

TEST_F(CullerFixture, EmptyBoxesAreNeverInside) {
    ISceneNode* root = manager->getRootSceneNode();
    add(root, "emptyBox", aabbox3df::empty(), EAC_BOX);
    add(root, "emptyFrustum", aabbox3df::empty(), EAC_FRUSTUM_BOX);
    cull();
    EXPECT_EQ(registeredNames(), (std::set<std::string>{}));
    // Both kinds count an empty box as culled, so a node whose box was never filled disappears
    // instead of being drawn everywhere.
    EXPECT_EQ(culler->getCulledCount(), 2u);
}

TEST(SViewFrustum, BoxesTouchingAPlaneAreNotRejected) {
    // The box 0 <= x, y, z <= 10 as a frustum: outward normals, camera at the origin.
    SViewFrustum frustum;
    // The four numbers are a normal and a distance d, and a point p is inside when normal * p + d
    // <= 0. Here z = 12 gives 12 - 10 = 2, which is outside.
    frustum.planes[SViewFrustum::VF_FAR] = {0, 0, 1, -10};
    frustum.planes[SViewFrustum::VF_NEAR] = {0, 0, -1, 0};
    frustum.planes[SViewFrustum::VF_LEFT] = {-1, 0, 0, 0};
    frustum.planes[SViewFrustum::VF_RIGHT] = {1, 0, 0, -10};
    frustum.planes[SViewFrustum::VF_BOTTOM] = {0, -1, 0, 0};
    frustum.planes[SViewFrustum::VF_TOP] = {0, 1, 0, -10};
    frustum.boundingBox = {{0, 0, 0}, {10, 10, 10}};
    // The box's near face gives 10 - 10 = 0, which still counts as inside, and its far face gives
    // 1, so it is CROSSING. Flattened to z = 10 it is INSIDE; starting at 10.5 it gives at least
    // 0.5 and is OUTSIDE.
    EXPECT_EQ(frustum.intersectsEx({{2, 2, 10}, {3, 3, 11}}), SViewFrustum::CROSSING);
    EXPECT_EQ(frustum.intersectsEx({{2, 2, 10}, {3, 3, 10}}), SViewFrustum::INSIDE);
    EXPECT_EQ(frustum.intersectsEx({{2, 2, 10.5f}, {3, 3, 11}}), SViewFrustum::OUTSIDE);
    EXPECT_EQ(frustum.intersectsExWithoutBoxTest3({{2, 9, 2}, {3, 12, 3}}), SViewFrustum::INSIDE); // no top test
    EXPECT_EQ(frustum.intersectsBoundingBox({{0, 0, 0}, {10, 10, 10}}), SViewFrustum::INSIDE);
    EXPECT_EQ(frustum.intersectsBoundingBox({{9, 9, 9}, {11, 11, 11}}), SViewFrustum::CROSSING);
    EXPECT_EQ(frustum.intersectsBoundingBox(aabbox3df::empty()), SViewFrustum::OUTSIDE);
}

TEST_F(CullerFixture, ListOfRootsSumsTheCounters) {
    ISceneNode* root = manager->getRootSceneNode();
    const Ptr<TestSceneNode> first = add(root, "first", kAhead, EAC_FRUSTUM_BOX);
    const Ptr<TestSceneNode> second = add(root, "second", {{-5, -5, -40}, {5, 5, -20}}, EAC_OFF);
    add(second.get(), "a", kBehind, EAC_FRUSTUM_BOX);
    add(second.get(), "b", kAhead, EAC_FRUSTUM_BOX);
    manager->getRootSceneNode()->updateAbsolutePositionTree(true);
    manager->cullAndRegisterList({first.get(), second.get()});
    // The counters add up over both roots: one visit for first and three for second, a and b.
    // second has EAC_OFF and is not tested, which leaves three tests, and a, behind the camera, is
    // the one culled.
    EXPECT_EQ(culler->getVisitedCount(), 4u);
    EXPECT_EQ(culler->getTestedCount(), 3u);
    EXPECT_EQ(culler->getCulledCount(), 1u);
    // Without an active camera nothing is culled.
    manager->setActiveCamera(nullptr);
    registered.clear();
    manager->cullAndRegister(nullptr);
    EXPECT_TRUE(registered.empty());
}

// Random scenes of groups whose boxes enclose their children, random cameras: the culler registers exactly
// the visible leaves that a test of every leaf box against the frustum accepts.
TEST_F(CullerFixture, RandomScenesAgreeWithTestingEveryBox) {
    // The fixed seed repeats the scenes from run to run. Another standard library may draw other
    // numbers from it, but the comparison below does not depend on particular values.
    std::mt19937 engine(12345);
    const auto uniform = [&engine](float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(engine);
    };
    ISceneNode* root = manager->getRootSceneNode();
    int leafCount = 0;
    for (int scene = 0; scene < 8; ++scene) {
        root->removeAll();
        manager->getRootSceneNode()->addChild(camera);
        manager->setActiveCamera(camera); // adding it anew took it out of service
        std::vector<TestSceneNode*> leaves;
        for (int region = 0; region < 6; ++region) {
            const Ptr<TestSceneNode> regionNode = add(root, "region", aabbox3df::empty(), EAC_FRUSTUM_BOX);
            regionNode->setVisible(uniform(0, 1) > 0.1f);
            aabbox3df regionBox = aabbox3df::empty();
            for (int cluster = 0; cluster < 5; ++cluster) {
                const Ptr<TestSceneNode> clusterNode =
                    add(regionNode.get(), "cluster", aabbox3df::empty(), EAC_FRUSTUM_BOX);
                const vector3df centre(uniform(-150, 150), uniform(-150, 150), uniform(-150, 150));
                aabbox3df clusterBox = aabbox3df::empty();
                for (int leaf = 0; leaf < 50; ++leaf) {
                    const Ptr<TestSceneNode> leafNode(new TestSceneNode(
                        "leaf", centre + vector3df(uniform(-20, 20), uniform(-20, 20), uniform(-20, 20)),
                        vantor::core::quaternion(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1), uniform(-1, 1))
                            .normalize(),
                        vector3df(uniform(0.2f, 3), uniform(0.2f, 3), uniform(0.2f, 3))));
                    leafNode->registered = &registered;
                    leafNode->setAutomaticCulling(nullptr, EAC_FRUSTUM_BOX);
                    leafNode->setVisible(uniform(0, 1) > 0.05f);
                    clusterNode->addChild(leafNode);
                    // The leaf's world box is read just below, so its absolute transform has to be
                    // current by then. The groups are given no transform, which lets these world
                    // corners serve as the groups' own boxes.
                    leafNode->updateAbsolutePositionTree(false);
                    clusterBox.addInternalPoint(leafNode->getTransformedBoundingBox().MinEdge);
                    clusterBox.addInternalPoint(leafNode->getTransformedBoundingBox().MaxEdge);
                    leaves.push_back(leafNode.get());
                }
                clusterNode->box = clusterBox;
                clusterNode->setVisible(uniform(0, 1) > 0.05f);
                regionBox.addInternalPoint(clusterBox.MinEdge);
                regionBox.addInternalPoint(clusterBox.MaxEdge);
            }
            regionNode->box = regionBox;
        }
        for (int view = 0; view < 5; ++view) {
            camera->setPosition({uniform(-100, 100), uniform(-100, 100), uniform(-100, 100)});
            camera->setTarget({uniform(-100, 100), uniform(-100, 100), uniform(-100, 100)});
            camera->setFovy(uniform(0.3f, 2.0f));
            camera->setZFar(uniform(50, 400));
            camera->updateAbsolutePositionTree(false);
            camera->recalculateViewMatrix();
            cull();

            std::set<const ISceneNode*> expected;
            for (TestSceneNode* leaf : leaves) {
                // For the two sides to agree, isVisible() has to be false for a leaf below a
                // hidden region or cluster too, since the culler drops such subtrees whole.
                if (leaf->isVisible() &&
                    camera->getViewFrustum().intersectsEx(leaf->getTransformedBoundingBox()) != SViewFrustum::OUTSIDE) {
                    expected.insert(leaf);
                }
            }
            std::set<const ISceneNode*> actual;
            for (const ISceneNode* node : registered) {
                if (std::string(node->getName()) == "leaf") {
                    actual.insert(node);
                }
            }
            ASSERT_EQ(actual, expected) << "scene " << scene << " view " << view;
            // The set drops repeats and the list does not, so equal sizes mean that no node, group
            // or leaf, was registered twice.
            EXPECT_EQ(std::set<const ISceneNode*>(registered.begin(), registered.end()).size(), registered.size());
            leafCount += static_cast<int>(expected.size());
        }
    }
    // Two empty sets also agree, so this guards against cameras that see nothing. A scene has 6 *
    // 5 * 50 = 1500 leaves and is looked at from 5 views.
    EXPECT_GT(leafCount, 100); // the cameras saw something
}

} // namespace
