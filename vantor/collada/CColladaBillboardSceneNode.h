#pragma once

#include "vantor/collada/CColladaSceneNode.h"

namespace vantor::collada {

// The node of a node record flagged as a billboard. It groups its children like a plain collada node; its box
// is the union of its children's (updateBoundingBoxFromChildren), and it draws nothing itself.
class CColladaBillboardSceneNode : public CColladaSceneNode {
public:
    CColladaBillboardSceneNode(const CColladaDatabase& database, const TResRef<SNode>& record)
        : CColladaSceneNode(database, record) {}

    uint32_t getType() const override { return ESNT_COLLADA_BILLBOARD; }
    Ptr<scene::ISceneNode> clone() override;
};

} // namespace vantor::collada
