/*
 * Adjusts each material's technique just before the base class binds it.
 */
#include "Render/CCustomSkinnedMesh.h"

#include "Render/ColladaScene.h"

#include "vantor/video/CMaterial.h"

void CCustomSkinnedMesh::setMaterial(uint32_t index, const vantor::Ptr<vantor::video::CMaterial>& material,
                                     const vantor::Ptr<vantor::video::CMaterialVertexAttributeMap>& attributeMap) {
    // A null material skips the choice but is still passed on. The switch acts on the material
    // object itself, so other holders of it see the new technique.
    if (material != nullptr) {
        SelectSupportedTechnique(*material);
    }
    CSkinnedMesh::setMaterial(index, material, attributeMap);
}
