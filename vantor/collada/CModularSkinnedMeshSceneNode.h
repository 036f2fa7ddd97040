#pragma once

#include "vantor/collada/CSkinnedMeshSceneNode.h"

namespace vantor::collada {

class CModularSkinnedMesh;

// The node of a modular character: its attributes hold one enumeration per category, named after the category,
// whose choices are the category's modules and "not used (-1)"; reading them back selects those modules.
class CModularSkinnedMeshSceneNode : public CSkinnedMeshSceneNode {
public:
    static constexpr const char* kNotUsed = "not used (-1)";

    CModularSkinnedMeshSceneNode(const Ptr<IMesh>& mesh, const TResRef<SNode>& record, int32_t id = -1);

    uint32_t getType() const override { return ESNT_COLLADA_MODULAR_SKINNED_MESH; }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    CModularSkinnedMesh* getModularMesh() const;
};

} // namespace vantor::collada
