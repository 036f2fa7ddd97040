/*
 * Checks walks over a small scene node tree: the general traversal with a visitor, collecting and
 * searching by name or id, the animation passes and the transform pass. The tests build the same
 * WalkTree and start most walks at its inner node root, so that a walk straying to the parent or
 * sibling shows in the results. Returned counts include nodes that were reached but then skipped,
 * so they are compared with separate records of what really ran: a visitor's name lists, the
 * shared animation log, or flags and positions.
 */
#include "vantor/scene/CSceneManagerRootNode.h"
#include "vantor/scene/ISceneNode.h"

#include "tests/vantor/scene/SceneTestNodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vantor::Ptr;
using namespace vantor::scene;

namespace {

// Notes the nodes whose animation steps run, in the order they run.
class WalkLogNode : public vesk::test::TestSceneNode {
public:
    WalkLogNode(const char* name, std::vector<std::string>& log) : TestSceneNode(name), m_log(log) {}
    // The prefix tells the passes apart in the shared log: animateSubtree leads to "animate"
    // entries, tickVisibleSubtree to "tick" entries.
    void onAnimate(float) override { m_log.push_back(std::string("animate ") + getName()); }
    void onAnimateAbsolute(float) override { m_log.push_back(std::string("tick ") + getName()); }

private:
    std::vector<std::string>& m_log;
};

// root -> first -> grandchild; root -> second. Each node also has a sibling "other" under a parent "top",
// so that a walk from root shows it never reaches outside root's subtree.
struct WalkTree {
    // Must stay declared before the nodes: their initializers call make, which binds a reference
    // to this vector, and members are destroyed in reverse order, so the log outlives the tree's
    // own references to the nodes.
    std::vector<std::string> log;
    Ptr<WalkLogNode> top = make("top");
    Ptr<WalkLogNode> root = make("root");
    Ptr<WalkLogNode> other = make("other");
    Ptr<WalkLogNode> first = make("first");
    Ptr<WalkLogNode> grandchild = make("grandchild");
    Ptr<WalkLogNode> second = make("second");

    WalkTree() {
        top->addChild(root);
        top->addChild(other);
        root->addChild(first);
        first->addChild(grandchild);
        root->addChild(second);
        // Each test starts with an empty log, whatever linking the nodes caused.
        log.clear();
    }
    Ptr<WalkLogNode> make(const char* name) { return Ptr<WalkLogNode>(new WalkLogNode(name, log)); }
    static std::vector<std::string> names(const std::vector<Ptr<ISceneNode>>& nodes) {
        std::vector<std::string> out;
        for (const Ptr<ISceneNode>& node : nodes) {
            out.emplace_back(node->getName());
        }
        return out;
    }
};

// Visitor for traverseSubtree. It has no base class, so the walk depends on the names and
// signatures of visit and leave.
struct NameRecorder {
    std::vector<std::string> visited;
    std::vector<std::string> left;
    const char* skipChildrenOf = "";
    EWalk visit(ISceneNode& node) {
        // Recorded before the decision, so a node whose children are skipped still appears in
        // visited.
        visited.emplace_back(node.getName());
        return visited.back() == skipChildrenOf ? EWalk::SkipChildren : EWalk::Continue;
    }
    void leave(ISceneNode& node) { left.emplace_back(node.getName()); }
};

TEST(SubtreeWalk, VisitsExactlyTheSubtreeInPreOrderAndKeepsTheLinks) {
    WalkTree tree;
    NameRecorder recorder;
    EXPECT_EQ(traverseSubtree(*tree.root, recorder), 4u);
    EXPECT_EQ(recorder.visited, (std::vector<std::string>{"root", "first", "grandchild", "second"}));
    // A node is left only after its children: grandchild before first, and the start node last.
    EXPECT_EQ(recorder.left, (std::vector<std::string>{"grandchild", "first", "second", "root"}));
    EXPECT_EQ(tree.root->getNextSibling(), tree.other.get());
    EXPECT_EQ(tree.other->getPreviousSibling(), tree.root.get());

    // A node whose children are skipped has no leaving step.
    NameRecorder skipping;
    skipping.skipChildrenOf = "first";
    // Three are root, first and second; first itself still counts, only grandchild drops out.
    EXPECT_EQ(traverseSubtree(*tree.root, skipping), 3u);
    EXPECT_EQ(skipping.left, (std::vector<std::string>{"second", "root"}));

    std::vector<Ptr<ISceneNode>> all;
    EXPECT_EQ(tree.root->collectSceneNodes(ESNT_ANY, all), 4u);
    EXPECT_EQ(WalkTree::names(all), (std::vector<std::string>{"root", "first", "grandchild", "second"}));
    EXPECT_EQ(tree.grandchild->getReferenceCount(), 3); // the parent, the tree and the list

    // A node in no child list is walked the same way and stays unlinked.
    tree.root->remove();
    // The tree's own Ptr keeps root alive after its removal from top.
    NameRecorder alone;
    EXPECT_EQ(traverseSubtree(*tree.root, alone), 4u);
    EXPECT_EQ(tree.root->getNextSibling(), nullptr);
    EXPECT_EQ(tree.root->getPreviousSibling(), nullptr);
}

TEST(SubtreeWalk, SearchesMissReachEveryNodeAndFindByCaseOrId) {
    WalkTree tree;
    // Two nodes share the id, so the start node and the walk order decide which one is found.
    tree.second->setID(42);
    tree.other->setID(42);
    EXPECT_EQ(tree.root->getSceneNodeFromName("nobody"), nullptr);
    // Matches "grandchild": the name search ignores case.
    EXPECT_EQ(tree.root->getSceneNodeFromName("GrandChild"), tree.grandchild);
    // The node exists, but as root's sibling it is out of reach.
    EXPECT_EQ(tree.root->getSceneNodeFromName("other"), nullptr);

    const Ptr<vesk::test::RecordingSceneManager> manager(new vesk::test::RecordingSceneManager(nullptr, nullptr));
    EXPECT_EQ(manager->getSceneNodeFromId(42, tree.root.get()), tree.second);
    EXPECT_EQ(manager->getSceneNodeFromId(42, tree.top.get()), tree.second); // first in walk order
    EXPECT_EQ(manager->getSceneNodeFromId(43, tree.top.get()), nullptr);
    manager->getRootSceneNode()->addChild(tree.top);
    // Without a start node the search covers what hangs under the manager's root node.
    EXPECT_EQ(manager->getSceneNodeFromId(42), tree.second);
}

TEST(SubtreeWalk, AnimationPassesSkipHiddenSubtreesByTheirFlags) {
    WalkTree tree;
    // An invisible start node that skips while hidden: reached, nothing called.
    tree.root->setVisible(false);
    EXPECT_EQ(tree.root->animateSubtree(16.0f), 1u);
    EXPECT_TRUE(tree.log.empty());

    // Without the skip flag an invisible node is still animated with its subtree (without a scene manager its
    // children keep their parent-visible bit); the visible-animator pass skips it and its subtree.
    tree.root->setFlags(tree.root->getFlags() & ~ESNF_SKIP_WHILE_HIDDEN);
    EXPECT_EQ(tree.root->animateSubtree(16.0f), 4u);
    EXPECT_EQ(tree.log,
              (std::vector<std::string>{"animate root", "animate first", "animate grandchild", "animate second"}));
    tree.log.clear();
    // Root is still hidden: it counts as reached, but neither it nor its children tick.
    EXPECT_EQ(tree.root->tickVisibleSubtree(100.0f), 1u);
    EXPECT_TRUE(tree.log.empty());

    tree.root->setVisible(true);
    tree.first->setVisible(false);
    // Root, first and second are reached; the hidden first does not tick, and grandchild below it
    // is never reached.
    EXPECT_EQ(tree.root->tickVisibleSubtree(100.0f), 3u);
    EXPECT_EQ(tree.log, (std::vector<std::string>{"tick root", "tick second"}));
}

TEST(SubtreeWalk, TransformPassSkipsUnanimatedSubtreesAndClearsTheChangeFlag) {
    WalkTree tree;
    tree.first->setFlags(tree.first->getFlags() & ~ESNF_ANIMATED);
    tree.root->setPosition({1, 0, 0});
    // Set by hand on both nodes of the branch, so that a pass entering it would show by clearing
    // the flags.
    tree.first->setFlags(tree.first->getFlags() | ESNF_TRANSFORM_CHANGED);
    tree.grandchild->setFlags(tree.grandchild->getFlags() | ESNF_TRANSFORM_CHANGED);
    EXPECT_EQ(tree.root->updateAbsolutePositionTree(true), 3u); // root, first (skipped), second
    EXPECT_EQ(tree.second->getAbsolutePosition(), vantor::core::vector3df(1, 0, 0));
    // Had the pass entered first, grandchild would have taken over root's offset and stand at (1,
    // 0, 0).
    EXPECT_EQ(tree.grandchild->getAbsolutePosition(), vantor::core::vector3df(0, 0, 0));
    for (ISceneNode* entered :
         {static_cast<ISceneNode*>(tree.root.get()), static_cast<ISceneNode*>(tree.second.get())}) {
        EXPECT_EQ(entered->getFlags() & ESNF_TRANSFORM_CHANGED, 0u) << entered->getName();
    }
    EXPECT_NE(tree.first->getFlags() & ESNF_TRANSFORM_CHANGED, 0u);
    EXPECT_NE(tree.grandchild->getFlags() & ESNF_TRANSFORM_CHANGED, 0u);

    tree.root->setPosition({2, 0, 0});
    // The animation pass also updates transforms. Although first still lacks ESNF_ANIMATED, this
    // pass goes through it, so all four nodes count and the flags left on first and grandchild are
    // cleared too.
    EXPECT_EQ(tree.root->animateSubtree(16.0f), 4u);
    EXPECT_EQ(tree.second->getAbsolutePosition(), vantor::core::vector3df(2, 0, 0));
    for (ISceneNode* node :
         {static_cast<ISceneNode*>(tree.root.get()), static_cast<ISceneNode*>(tree.first.get()),
          static_cast<ISceneNode*>(tree.grandchild.get()), static_cast<ISceneNode*>(tree.second.get())}) {
        EXPECT_EQ(node->getFlags() & ESNF_TRANSFORM_CHANGED, 0u) << node->getName();
    }
}

} // namespace
