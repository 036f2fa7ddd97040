#pragma once

#include "vantor/scene/IMesh.h"
#include "vantor/scene/IMeshSceneNode.h"

namespace vantor::scene {

constexpr uint32_t ESNT_MESH = makeTypeCode('m', 'e', 's', 'h');

// The plain mesh node: registers each buffer of its mesh for drawing (render data = buffer index + 1, so 0
// never names a buffer) and draws it with the node's world matrix. A node without a mesh draws nothing.
class CMeshSceneNode : public IMeshSceneNode {
public:
    CMeshSceneNode(const Ptr<IMesh>& mesh, int32_t id, const core::vector3df& position = {0.0f, 0.0f, 0.0f},
                   const core::quaternion& rotation = {}, const core::vector3df& scale = {1.0f, 1.0f, 1.0f});
    ~CMeshSceneNode() override;

    void renderInternal(void* renderData) override;
    bool onRegisterSceneNodeInternal(const void* context) override;
    // The mesh's box; the empty box without a mesh.
    const core::aabbox3df& getBoundingBox() const override;
    Ptr<video::CMaterial> getMaterial(uint32_t index) override;
    uint32_t getMaterialCount() const override;
    // The culling type is the node's own field, not the flag bits.
    void setAutomaticCulling(const void* cullingData, E_CULLING_TYPE type) override;
    E_CULLING_TYPE getAutomaticCulling(const void* cullingData = nullptr) const override;
    uint32_t getType() const override { return ESNT_MESH; }
    // A new node with a clone of the mesh and this node's state.
    Ptr<ISceneNode> clone() override;

    void setMesh(const Ptr<IMesh>& mesh) override { m_mesh = mesh; }
    Ptr<IMesh> getMesh() const override { return m_mesh; }

private:
    Ptr<IMesh> m_mesh;
    E_CULLING_TYPE m_culling = EAC_FRUSTUM_BOX;
};

} // namespace vantor::scene
