/*
 * Holds the nodes of a level-of-detail tree as direct children and switches their visibility to
 * match the chosen level. onAnimate starts updateLevel, which asks the selector and walks the tree
 * with show. A level change rebuilds the box from the nodes shown, and the next choice measures
 * that box. Render tree entries follow the tree itself, not the visibility.
 */
#include "vantor/scene/CLODSceneNode.h"

#include "vantor/os/Timer.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/scene/SRenderTree.h"

namespace vantor::scene {

namespace {

void extend(core::aabbox3df& box, const core::aabbox3df& other) {
    if (!other.isEmpty()) {
        box.addInternalPoint(other.MinEdge);
        box.addInternalPoint(other.MaxEdge);
    }
}

void addBranch(ISceneNode& parent, const SLodNode& tree) {
    if (tree.representative) {
        parent.addChild(tree.representative);
    }
    for (const Ptr<ISceneNode>& kept : tree.keptNodes) {
        parent.addChild(kept);
    }
    for (const std::unique_ptr<SLodNode>& child : tree.children) {
        addBranch(parent, *child);
    }
}

void buildTreeEntry(SRenderTree* entry, const SLodNode& tree) {
    entry->flag = 2;
    if (tree.representative) {
        // take may return null; this entry is then left out and the rest goes on.
        if (SRenderTree* representative = SRenderTree::take()) {
            tree.representative->buildRenderTree(representative);
            entry->append(representative);
        }
    }
    SRenderTree* group = SRenderTree::take();
    // Without a group there is nothing to hang the kept nodes and children on, so this branch ends
    // here.
    if (group == nullptr) {
        return;
    }
    group->flag = 1;
    entry->append(group);
    for (const Ptr<ISceneNode>& kept : tree.keptNodes) {
        if (SRenderTree* keptEntry = SRenderTree::take()) {
            kept->buildRenderTree(keptEntry);
            group->append(keptEntry);
        }
    }
    for (const std::unique_ptr<SLodNode>& child : tree.children) {
        if (SRenderTree* childEntry = SRenderTree::take()) {
            buildTreeEntry(childEntry, *child);
            group->append(childEntry);
        }
    }
}

} // namespace

CLODSceneNode::CLODSceneNode(const Ptr<ILODSelector>& selector, int32_t id)
    : ISceneNode(id, core::vector3df(0.0f, 0.0f, 0.0f), core::quaternion(), core::vector3df(1.0f, 1.0f, 1.0f)),
      m_selector(selector) {}

void CLODSceneNode::rebuildChildren() {
    // Clearing first keeps a second call from adding the nodes twice; the tree's own references
    // keep the kept nodes alive meanwhile.
    removeAll();
    addBranch(*this, m_tree);
    m_box = m_tree.representative ? m_tree.representative->getTransformedBoundingBox() : core::aabbox3df::empty();
}

void CLODSceneNode::updateLevel() {
    const uint32_t frame = os::Timer::getFrameCounter();
    if (m_frameStamp == frame) {
        return;
    }
    m_frameStamp = frame;
    CSceneManager* manager = getSceneManager();
    ICameraSceneNode* camera = manager != nullptr ? manager->getActiveCamera().get() : nullptr;
    // The negative cut-off switches off the cut-off test of the distance selector.
    const uint32_t level = camera != nullptr && m_selector ? m_selector->selectLevel(camera, m_box, m_level, -1.0f) : 0;
    if (level == m_level) {
        return;
    }
    // Emptied before show runs, because showNode can only grow the box.
    m_box = core::aabbox3df::empty();
    for (ISceneNode* child = getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        child->setVisible(false);
    }
    const uint32_t levelCount = m_selector ? m_selector->getLevelCount() : 1;
    // Depth counts down from the root, so the root stands for the coarsest level. With three
    // levels and level 1 chosen, the root at depth 2 shows its kept nodes, and its children at
    // depth 1 show their representatives.
    show(m_tree, static_cast<int32_t>(levelCount) - 1, static_cast<int32_t>(level));
    m_level = level;
}

void CLODSceneNode::showNode(ISceneNode& node) {
    node.setVisible(true);
    extend(m_box, node.getTransformedBoundingBox());
}

void CLODSceneNode::show(SLodNode& tree, int32_t depth, int32_t level) {
    if (depth == level) {
        if (tree.representative) {
            showNode(*tree.representative);
        }
        // The representative stands in for the whole branch, so the kept nodes and children below
        // it stay hidden.
        return;
    }
    for (const Ptr<ISceneNode>& kept : tree.keptNodes) {
        showNode(*kept);
    }
    for (const std::unique_ptr<SLodNode>& child : tree.children) {
        show(*child, depth - 1, level);
    }
}

bool CLODSceneNode::onRegisterSceneNode(const void* /*context*/) {
    for (ISceneNode* child = getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        child->setVisible(true);
    }
    return true;
}

void CLODSceneNode::onAnimate(float elapsedMs) {
    // Visibility is settled before the base class animates.
    updateLevel();
    ISceneNode::onAnimate(elapsedMs);
}

void CLODSceneNode::buildRenderTree(SRenderTree* entry) {
    buildTreeEntry(entry, m_tree);
}

} // namespace vantor::scene
