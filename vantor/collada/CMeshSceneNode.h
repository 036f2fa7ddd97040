#pragma once

#include "vantor/collada/CColladaSceneNode.h"
#include "vantor/collada/DatabaseRecords.h"
#include "vantor/collada/IMesh.h"
#include "vantor/collada/TResRef.h"
#include "vantor/scene/IMeshSceneNode.h"

namespace vantor::collada {

// The node that draws a mesh built from a scene database, buffer by buffer: it registers one render entry per
// buffer the mesh lets it draw (render data = buffer index + 1) and draws each with the buffer's material, asking
// the mesh to prepare the buffer before and to finish it after. It keeps the node record it was built from (may
// be null) for its UID and extra data.
class CMeshSceneNode : public scene::IMeshSceneNode {
public:
    // The world box is recomputed from the buffers' vertices (with ESNF_BOX_STALE) instead of the mesh's box.
    static constexpr uint32_t kBoxFromVertices = 0x800;

    CMeshSceneNode(const Ptr<IMesh>& mesh, const TResRef<SNode>& record, int32_t id = -1,
                   const core::vector3df& position = {0.0f, 0.0f, 0.0f}, const core::quaternion& rotation = {},
                   const core::vector3df& scale = {1.0f, 1.0f, 1.0f});
    ~CMeshSceneNode() override;

    void renderInternal(void* renderData) override;
    bool onRegisterSceneNodeInternal(const void* context) override;
    // The base behaviour, then the mesh's own animation while animation is enabled.
    void onAnimate(float elapsedMs) override;
    const core::aabbox3df& getBoundingBox() const override;
    const core::aabbox3df& getTransformedBoundingBox() override;
    using ISceneNode::getTransformedBoundingBox;
    // The node record's id, or the mesh's id without a record.
    const char* getUID() const override;
    Ptr<video::CMaterial> getMaterial(uint32_t index) override;
    uint32_t getMaterialCount() const override;
    void setAutomaticCulling(const void* cullingData, scene::E_CULLING_TYPE type) override;
    scene::E_CULLING_TYPE getAutomaticCulling(const void* cullingData = nullptr) const override;
    const void* getExtraData() const override;
    const char* getUserProperties() const override;
    uint32_t getType() const override { return ESNT_COLLADA_MESH; }
    // Mesh nodes of databases are not cloned.
    Ptr<scene::ISceneNode> clone() override { return nullptr; }
    // The mesh comes with the node and stays.
    void setMesh(const Ptr<scene::IMesh>& /*mesh*/) override {}
    Ptr<scene::IMesh> getMesh() const override { return m_mesh; }

    // For each buffer compiled into a batch segment: a visible node that did not set the segment up last sets it
    // up with its attribute mask, the buffer's material and the attribute map of that material's first pass, and
    // becomes its owner; then the batch learns whether the segment is visible.
    void onVisibilityChanged(bool visible) override;
    // The vertex count of the streams of the buffer that the render data (buffer index + 1) names; 0 for none.
    int32_t getRenderDataSortKey(void* renderData) const override;

    const Ptr<IMesh>& getColladaMesh() const { return m_mesh; }
    const TResRef<SNode>& getNodeRecord() const { return m_record; }
    // The vertex attributes batching copies (all by default).
    uint32_t getBatchAttributeMask() const { return m_batchAttributeMask; }
    void setBatchAttributeMask(uint32_t mask) { m_batchAttributeMask = mask; }

protected:
    // Switches the mesh the node's operations act on (for nodes that choose among several meshes).
    void setCurrentMesh(const Ptr<IMesh>& mesh) { m_mesh = mesh; }

private:
    // Makes the buffer's material current and draws it; on the render thread.
    void drawBuffer(uint32_t index);

    TResRef<SNode> m_record;
    Ptr<IMesh> m_mesh;
    uint32_t m_batchAttributeMask = 0xFFFFFFFF;
    scene::E_CULLING_TYPE m_culling = scene::EAC_FRUSTUM_BOX;
    core::aabbox3df m_worldBox = core::aabbox3df::empty();
};

} // namespace vantor::collada
