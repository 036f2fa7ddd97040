#include "vantor/scene/CLODSceneNode.h"

#include "vantor/os/Timer.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/SRenderTree.h"
#include "vantor/video/CNullDriver.h"

#include "tests/vantor/scene/SceneTestNodes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vantor::Ptr;
using vantor::core::aabbox3df;
using vantor::core::vector3df;
using vantor::scene::CLODSceneNode;
using vantor::scene::ICameraSceneNode;
using vantor::scene::ILODSelector;
using vesk::test::FixedLODSelector;
using vesk::test::TestSceneNode;

// Three levels: the root (representative R, kept node K) with children A and B (representatives Ra and Rb,
// A keeps KA), and A's child A1 (representative Ra1).
class LODTreeTest : public ::testing::Test {
protected:
    // rebuildChildren comes last, because the child list is made from the tree as it stands at
    // that moment. The reference a is used up before the root gets its second child, so it does
    // not matter whether adding one moves the first.
    void SetUp() override {
        vantor::scene::SLodNode& root = node->getTree();
        root.representative = make("R", 0);
        root.keptNodes.push_back(make("K", 1));
        vantor::scene::SLodNode& a = root.addChild();
        a.representative = make("Ra", 2);
        a.keptNodes.push_back(make("KA", 3));
        a.addChild().representative = make("Ra1", 4);
        root.addChild().representative = make("Rb", 5);
        manager->getRootSceneNode()->addChild(node);
        manager->setActiveCamera(camera);
        node->rebuildChildren();
    }

    // Nodes stand 10 apart with boxes reaching 1 to each side, so no two boxes overlap and a
    // combined box reveals which nodes went into it.
    Ptr<TestSceneNode> make(const char* name, float x) {
        Ptr<TestSceneNode> made = vesk::test::makeTestNode(name, vector3df(x * 10, 0, 0));
        made->updateAbsolutePosition();
        made->setFlags(made->getFlags() | vantor::scene::ESNF_BOX_STALE);
        return made;
    }

    // The names of the visible children, in child order.
    std::string visible() const {
        // Looks at each child's own flag, which is what the level switch changes.
        std::string names;
        for (auto* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
            if ((child->getFlags() & vantor::scene::ESNF_VISIBLE) != 0) {
                names += std::string(names.empty() ? "" : " ") + child->getName();
            }
        }
        return names;
    }

    // The tick is needed: within one frame the node keeps its earlier choice, and a new selector
    // level would go unnoticed.
    void showLevel(uint32_t level) {
        selector->level = level;
        vantor::os::Timer::tick();
        node->onAnimate(0);
    }

    Ptr<vantor::video::IVideoDriver> driver{new vantor::video::CNullDriver(nullptr, {64, 64})};
    Ptr<vesk::test::RecordingSceneManager> manager{
        new vesk::test::RecordingSceneManager(driver.get(), new vantor::scene::CSceneGraphCuller)};
    Ptr<vantor::scene::CCameraSceneNode> camera{
        new vantor::scene::CCameraSceneNode(1, vector3df(0, 0, 50), vector3df(0, 0, 0), false)};
    Ptr<FixedLODSelector> selector{new FixedLODSelector};
    Ptr<CLODSceneNode> node{new CLODSceneNode(selector, 9)};
};

TEST_F(LODTreeTest, ChildrenAreTheTreeDepthFirstAndTheBoxIsTheRootsAtFirst) {
    std::string all;
    for (auto* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        all += std::string(all.empty() ? "" : " ") + child->getName();
    }
    // Each tree node contributes its representative, then its kept nodes, then its branches, which
    // puts K before Ra.
    EXPECT_EQ(all, "R K Ra KA Ra1 Rb");
    EXPECT_EQ(node->getBoundingBox(), aabbox3df(vector3df(-1, -1, -1), vector3df(1, 1, 1)));
    EXPECT_EQ(node->getCurrentLevel(), ILODSelector::kNoLevel);
    EXPECT_EQ(node->getType(), vantor::scene::makeTypeCode('l', 'o', 'd', '_'));
}

TEST_F(LODTreeTest, EachLevelShowsItsNodesAndTheirBox) {
    // Level 2 is the coarsest here: the root's representative stands for the whole tree.
    showLevel(2);
    EXPECT_EQ(visible(), "R");
    showLevel(1);
    EXPECT_EQ(visible(), "K Ra Rb");
    // K at 10, Ra at 20 and Rb at 50 are visible, so the box runs from 10 - 1 to 50 + 1.
    EXPECT_EQ(node->getBoundingBox(), aabbox3df(vector3df(9, -1, -1), vector3df(51, 1, 1)));
    showLevel(0);
    // One level finer opens A into KA and Ra1. B has neither kept nodes nor children, so nothing
    // takes the place of Rb.
    EXPECT_EQ(visible(), "K KA Ra1");
    EXPECT_EQ(node->getCurrentLevel(), 0u);

    // Registration without culling shows the whole tree until the level changes again.
    node->onRegisterSceneNode(nullptr);
    EXPECT_EQ(visible(), "R K Ra KA Ra1 Rb");
    showLevel(0);
    // The level was already 0, so nothing is switched and the whole tree stays shown; a change to
    // level 2 hides nodes again.
    EXPECT_EQ(visible(), "R K Ra KA Ra1 Rb");
    showLevel(2);
    EXPECT_EQ(visible(), "R");
}

TEST_F(LODTreeTest, ChoosesOncePerFrameAndLevelZeroWithoutCamera) {
    showLevel(2);
    node->onAnimate(0);
    node->onAnimate(0);
    // The call in showLevel asked the selector once; the two further calls in the same frame reuse
    // that answer.
    EXPECT_EQ(selector->calls, 1);
    manager->setActiveCamera(nullptr);
    vantor::os::Timer::tick();
    node->onAnimate(0);
    // The tick allows a new choice, but without a camera the selector is not asked and level 0 is
    // taken directly.
    EXPECT_EQ(selector->calls, 1);
    EXPECT_EQ(node->getCurrentLevel(), 0u);
}

TEST_F(LODTreeTest, RenderTreeGroupsKeptNodesAndBranches) {
    // An entry obtained with take() goes back through giveBack() at the end, once nothing reads
    // the tree any more.
    vantor::scene::SRenderTree* entry = vantor::scene::SRenderTree::take();
    node->buildRenderTree(entry);
    // In this tree, entries with flag 2 hold a representative followed by its group, and the group
    // itself has flag 1. The same pattern repeats in the branches.
    EXPECT_EQ(entry->flag, 2u);
    // The representative's own entry, then the group of kept nodes and branches.
    ASSERT_NE(entry->firstEntry, nullptr);
    EXPECT_EQ(entry->firstEntry->firstEntry->node->getName(), std::string("R"));
    const vantor::scene::SRenderTree* group = entry->firstEntry->nextEntry;
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->flag, 1u);
    EXPECT_EQ(group->firstEntry->firstEntry->node->getName(), std::string("K"));
    const vantor::scene::SRenderTree* branchA = group->firstEntry->nextEntry;
    EXPECT_EQ(branchA->flag, 2u);
    EXPECT_EQ(branchA->firstEntry->firstEntry->node->getName(), std::string("Ra"));
    EXPECT_EQ(branchA->nextEntry->flag, 2u);
    // The group ends after K, A and B, so the grandchild A1 must not appear beside them.
    EXPECT_EQ(branchA->nextEntry->nextEntry, nullptr);
    vantor::scene::SRenderTree::giveBack(entry);
}

} // namespace
