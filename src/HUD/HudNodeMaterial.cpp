/*
 * Builds a material from the decal effect file and selects its technique by name. The effect is
 * constructed on each call, so callers should keep the result.
 */
#include "HUD/HudNodeMaterial.h"

#include "Objects/CDecalManager.h"

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"

#include <cstring>

vantor::Ptr<vantor::video::CMaterial> CreateHudNodeMaterial(vantor::video::IVideoDriver* driver, const char* technique) {
    if (driver == nullptr) {
        return nullptr;
    }
    const vantor::collada::CColladaDatabase database(CDecalManager::kEffectFile);
    const vantor::Ptr<vantor::video::CMaterialRenderer> renderer =
        database.constructEffect(driver, CDecalManager::kEffectName);
    if (!renderer) {
        return nullptr;
    }
    vantor::Ptr<vantor::video::CMaterial> material = vantor::video::CMaterial::allocate(renderer, "");
    // Techniques are selected by index, hence the search by name. Without a match the material
    // keeps the technique it was allocated with. The name passed in must not be null, since strcmp
    // reads it.
    for (uint8_t i = 0; i < renderer->getTechniqueCount(); ++i) {
        const char* name = renderer->getTechnique(i).name.c_str();
        if (name != nullptr && std::strcmp(name, technique) == 0) {
            material->setTechnique(i);
            break;
        }
    }
    return material;
}
