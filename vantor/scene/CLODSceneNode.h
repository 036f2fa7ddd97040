#pragma once

#include "vantor/scene/ILODSelector.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/scene/SLodNode.h"

namespace vantor::scene {

constexpr uint32_t ESNT_LOD = makeTypeCode('l', 'o', 'd', '_');

// Shows, among its children, the nodes that make up the level of a level-of-detail tree that its selector
// chooses, at most once per engine frame. The owner fills the tree and then calls rebuildChildren; the
// node itself draws nothing.
class CLODSceneNode : public ISceneNode {
public:
    CLODSceneNode(const Ptr<ILODSelector>& selector, int32_t id);

    SLodNode& getTree() { return m_tree; }
    const Ptr<ILODSelector>& getSelector() const { return m_selector; }
    // The level shown; ILODSelector::kNoLevel before the first choice.
    uint32_t getCurrentLevel() const { return m_level; }

    // Makes every node of the tree a child, depth first (a tree node's representative, its kept nodes, then
    // its children's branches); the box becomes the root representative's world box.
    void rebuildChildren();
    // Chooses the level (level 0 without an active camera) and, when it changed, shows the nodes of that
    // level and hides the others; once per engine frame.
    void updateLevel();

    void renderInternal(void* /*renderData*/) override {}
    // Registration without culling shows every node of the tree (until the next level change).
    bool onRegisterSceneNode(const void* context) override;
    void onAnimate(float elapsedMs) override;
    // Each tree node: flag 2, its representative's entry, then a group (flag 1) of its kept nodes' entries
    // and its children's.
    void buildRenderTree(SRenderTree* entry) override;
    // The world box of the nodes shown (kept in world space).
    const core::aabbox3df& getBoundingBox() const override { return m_box; }
    uint32_t getType() const override { return ESNT_LOD; }
    // A level-of-detail tree cannot be cloned.
    Ptr<ISceneNode> clone() override { return nullptr; }

private:
    void show(SLodNode& tree, int32_t depth, int32_t level);
    void showNode(ISceneNode& node);

    Ptr<ILODSelector> m_selector;
    SLodNode m_tree;
    core::aabbox3df m_box = core::aabbox3df::empty();
    uint32_t m_level = ILODSelector::kNoLevel;
    uint32_t m_frameStamp = 0xFFFFFFFF;
};

} // namespace vantor::scene
