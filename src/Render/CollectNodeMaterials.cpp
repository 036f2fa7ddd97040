/*
 * Adds the materials of a subtree's mesh nodes to the caller's map, which is not cleared first, so
 * calls over several trees accumulate.
 */
#include "Render/CollectNodeMaterials.h"

#include "vantor/collada/CColladaSceneNode.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/video/CMaterial.h"

uint32_t CollectNodeMaterials(NodeMaterialMap& materials, vantor::scene::ISceneNode* node) {
    if (node == nullptr) {
        return 0;
    }
    return node->walkSubtree([&materials](vantor::scene::ISceneNode& candidate) {
        if (candidate.getType() == vantor::collada::ESNT_COLLADA_MESH) {
            const uint32_t count = candidate.getMaterialCount();
            for (uint32_t index = 0; index < count; ++index) {
                // An empty material slot is skipped, so no null entry is stored.
                if (vantor::Ptr<vantor::video::CMaterial> material = candidate.getMaterial(index)) {
                    materials[material->getName()] = std::move(material);
                }
            }
        }
        // Nodes of other types also continue, so meshes below them are still reached.
        return vantor::scene::EWalk::Continue;
    });
}
