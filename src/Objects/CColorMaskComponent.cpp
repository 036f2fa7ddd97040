/*
 * Stamps one recorded colour into a named parameter across the owner's materials, a single time at
 * Init. InitMaterials runs before the nodes are walked, so the loop sees the list as that call
 * leaves it.
 */
#include "Objects/CColorMaskComponent.h"

#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/MaterialParameters.h"
#include "Objects/Records/CComponentColorMask.h"

#include "vantor/video/SColor.h"

const CComponentColorMask* CColorMaskComponent::GetColorMaskData() const {
    return ComponentDataCast<CComponentColorMask>(m_data);
}

void CColorMaskComponent::Init() {
    const CComponentColorMask* data = GetColorMaskData();
    if (data == nullptr) {
        return;
    }
    m_owner->InitMaterials({});
    const vantor::video::SColor color(data->color[0], data->color[1], data->color[2], data->color[3]);
    for (const CGameObject::TMaterialNode& node : m_owner->GetMaterialNodes()) {
        for (const std::vector<CGameObject::TMaterialPack>& packs : node.packs) {
            for (const CGameObject::TMaterialPack& pack : packs) {
                if (!pack.material) {
                    continue;
                }
                // The id is looked up for each material separately, because an id found in one
                // renderer need not be valid in another.
                const uint16_t id = FindMaterialParameter(*pack.material, data->parameterName.c_str());
                if (id != vantor::video::CMaterialRenderer::kNoParameter) {
                    pack.material->setParameterCvtColor(id, 0, color);
                }
            }
        }
    }
}
