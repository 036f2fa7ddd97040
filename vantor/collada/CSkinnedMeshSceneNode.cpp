/*
 * Places a skinned mesh in the scene by letting the mesh decide what becomes of the node's matrix.
 * A mesh that is not an ISkinnedMesh falls back to the plain node matrix, and the box goes out
 * without being transformed.
 */
#include "vantor/collada/CSkinnedMeshSceneNode.h"

#include "vantor/collada/ISkinnedMesh.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE.h"

namespace vantor::collada {

CSkinnedMeshSceneNode::CSkinnedMeshSceneNode(const Ptr<IMesh>& mesh, const TResRef<SNode>& record, int32_t id)
    : CMeshSceneNode(mesh, record, id) {
    setBatchAttributeMask(~((1u << video::EVA_POSITION) | (1u << video::EVA_NORMAL)));
}

const core::matrix4& CSkinnedMeshSceneNode::getAbsoluteTransformation() const {
    const auto* mesh = dynamic_cast<const ISkinnedMesh*>(getColladaMesh().get());
    if (mesh == nullptr) {
        return ISceneNode::getAbsoluteTransformation();
    }
    // The result sits in a member since a reference is returned, so each call overwrites what an
    // earlier caller still refers to.
    mesh->getTransform(m_worldMatrix, ISceneNode::getAbsoluteTransformation());
    return m_worldMatrix;
}

const core::aabbox3df& CSkinnedMeshSceneNode::getTransformedBoundingBox() {
    return getBoundingBox();
}

} // namespace vantor::collada
