#pragma once

#include "vantor/collada/CMeshSceneNode.h"

namespace vantor::collada {

// The node of a skinned mesh. Skinned output is already in world space: while the mesh skins, the node's
// world matrix is the identity and its box is the mesh's box as it stands; with skinning off, the node places
// the undeformed source by its own matrix times the skin's bind shape matrix. Batching leaves the two
// attributes skinning rewrites (Position and Normal) alone.
class CSkinnedMeshSceneNode : public CMeshSceneNode {
public:
    CSkinnedMeshSceneNode(const Ptr<IMesh>& mesh, const TResRef<SNode>& record, int32_t id = -1);

    uint32_t getType() const override { return ESNT_COLLADA_SKINNED_MESH; }
    const core::matrix4& getAbsoluteTransformation() const override;
    const core::aabbox3df& getTransformedBoundingBox() override;
    using ISceneNode::getTransformedBoundingBox;

private:
    mutable core::matrix4 m_worldMatrix;
};

} // namespace vantor::collada
