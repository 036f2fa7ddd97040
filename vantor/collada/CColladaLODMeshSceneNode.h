#pragma once

#include "vantor/collada/CMeshSceneNode.h"
#include "vantor/scene/ILODSelector.h"

#include <vector>

namespace vantor::collada {

constexpr uint32_t ESNT_COLLADA_LOD_MESH = scene::makeTypeCode('d', 'a', 'e', 'l');

// A database mesh node with one list of meshes per detail level: it chooses the level with its selector at
// most once per engine frame and registers and draws the meshes of that level. Render data: the level in
// bits 24 to 31, the mesh's index in its level in bits 16 to 23, the buffer index + 1 in bits 0 to 15.
class CColladaLODMeshSceneNode : public CMeshSceneNode {
public:
    CColladaLODMeshSceneNode(const Ptr<scene::ILODSelector>& selector, const TResRef<SNode>& record, int32_t id = -1,
                             const core::vector3df& position = {0.0f, 0.0f, 0.0f},
                             const core::quaternion& rotation = {}, const core::vector3df& scale = {1.0f, 1.0f, 1.0f});

    // Appends a mesh to a level's list; nothing for a level the selector does not have.
    void addMesh(uint32_t level, const Ptr<IMesh>& mesh);
    const std::vector<Ptr<IMesh>>& getLevelMeshes(uint32_t level) const { return m_levels[level]; }
    uint32_t getLevelCount() const { return static_cast<uint32_t>(m_levels.size()); }
    uint32_t getCurrentLevel() const { return m_level; }
    const Ptr<scene::ILODSelector>& getSelector() const { return m_selector; }

    static void* makeRenderData(uint32_t level, uint32_t mesh, uint32_t buffer) {
        return reinterpret_cast<void*>(uintptr_t{level} << 24 | uintptr_t{mesh} << 16 | (uintptr_t{buffer} + 1));
    }

    // The buffers of the current level's meshes that their meshes let draw, in the solid or transparent pass
    // by the material's technique (and the render-target pass when the node asks for it).
    bool onRegisterSceneNodeInternal(const void* context) override;
    // Registration without culling: every buffer of every level, without asking the meshes.
    bool onRegisterSceneNode(const void* context) override;
    void renderInternal(void* renderData) override;
    void render(void* renderData) override;
    // Chooses the level once per engine frame (keeping it without an active camera), then the mesh node's
    // own animation.
    void onAnimate(float elapsedMs) override;
    // The vertex count of the buffer.
    int32_t getRenderDataSortKey(void* renderData) const override;
    // The union of the current level's mesh boxes, recomputed after the level or the lists changed.
    const core::aabbox3df& getBoundingBox() const override;
    // With kBoxFromVertices, from the current level's vertices and the children's world boxes.
    const core::aabbox3df& getTransformedBoundingBox() override;
    using CMeshSceneNode::getTransformedBoundingBox;
    const char* getUID() const override;
    void onVisibilityChanged(bool visible) override;
    uint32_t getType() const override { return ESNT_COLLADA_LOD_MESH; }
    // A node of the same selector, record and placement, with empty level lists.
    Ptr<scene::ISceneNode> clone() override;

private:
    // The mesh a render data names; null when there is none.
    const Ptr<IMesh>* findMesh(uintptr_t renderData) const;
    void registerBuffer(const void* context, uint32_t level, uint32_t mesh, uint32_t buffer, bool targetPass);

    Ptr<scene::ILODSelector> m_selector;
    uint32_t m_level = 0;
    uint32_t m_frameStamp = 0xFFFFFFFF;
    // Set by construction too, so the first query computes the box.
    mutable bool m_boxDirty = true;
    mutable core::aabbox3df m_localBox = core::aabbox3df::empty();
    core::aabbox3df m_worldBox = core::aabbox3df::empty();
    std::vector<std::vector<Ptr<IMesh>>> m_levels;
};

} // namespace vantor::collada
