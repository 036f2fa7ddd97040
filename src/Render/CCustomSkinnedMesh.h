#pragma once

#include "vantor/collada/CSkinnedMesh.h"

// The engine's skinned mesh as the game's collada factory makes it while its skin flag is set: a material bound
// to it is switched to the first of its current and next technique that skins on the GPU
// (SelectSupportedTechnique). A scene database binds a mesh's materials only after the factory made the mesh,
// so the choice is made as each material arrives; the mesh then picks its skinning from that technique.
class CCustomSkinnedMesh : public vantor::collada::CSkinnedMesh {
public:
    using CSkinnedMesh::CSkinnedMesh;

    void setMaterial(uint32_t index, const vantor::Ptr<vantor::video::CMaterial>& material,
                     const vantor::Ptr<vantor::video::CMaterialVertexAttributeMap>& attributeMap) override;
};
