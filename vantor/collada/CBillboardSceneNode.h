#pragma once

#include "vantor/collada/CColladaSceneNode.h"

namespace vantor::collada {

// The node of a node record flagged as a billboard. Each time its absolute transformation is updated it turns,
// with its children, toward the active camera: freely (its facing axis points along the view) or, with the
// cylindrical constraint, only about its up axis. Its box is widened so that the turned children always fit.
// Without a billboard record, a scene manager or an active camera it is an ordinary collada node.
class CBillboardSceneNode : public CColladaSceneNode {
public:
    CBillboardSceneNode(const CColladaDatabase& database, const TResRef<SNode>& record)
        : CColladaSceneNode(database, record) {}

    uint32_t getType() const override { return ESNT_COLLADA_BILLBOARD; }
    Ptr<scene::ISceneNode> clone() override;

    // The node's own box transformed by the parent's absolute transformation (the node's own holds the turn).
    const core::aabbox3df& getTransformedBoundingBox() override;
    // Translation(parent position) x turn x parent rotation, then times the relative transformation.
    bool updateAbsolutePosition() override;
    // The children's union, widened to [-r, r] across the turning axes (r: the farther corner's distance).
    void updateBoundingBoxFromChildren() override;

    // The turn of the camera-facing update: a rotation taking the facing axis toward the camera.
    core::matrix4 computeTurn(const core::matrix4& parent, const core::vector3df& cameraPosition,
                              const core::matrix4& view) const;

private:
    TResRef<SBillboard> billboardRecord() const;
};

} // namespace vantor::collada
