#include "Render/ColladaScene.h"

#include "GameThread/GameThreadState.h"
#include "Render/CColladaRootLODSceneNode.h"
#include "Render/CCustomColladaFactory.h"

#include "vantor/CDevice.h"
#include "vantor/collada/CColladaCameraSceneNode.h"
#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/collada/detail/CHardwareMatrixSkinTechnique.h"
#include "vantor/collada/detail/ISkinTechnique.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/E_SHADER_PARAMETER_SEMANTIC.h"

vantor::Ptr<vantor::scene::ISceneNode> ConstructColladaScene(const char* fileName, bool unbatched, bool skinning) {
    vantor::CDevice* device = GetEngineDevice();
    if (device == nullptr || fileName == nullptr || fileName[0] == '\0') {
        return nullptr;
    }
    CCustomColladaFactory& factory = CCustomColladaFactory::GetInstance();
    factory.SetSceneFlag(unbatched);
    factory.SetSkinFlag(skinning);
    vantor::collada::CColladaDatabase database(fileName);
    if (database.getFile() == nullptr) {
        return nullptr;
    }
    vantor::Ptr<vantor::collada::CRootSceneNode> root = database.constructScene(device->getVideoDriver());
    // The game's factory makes LOD roots: they group their LOD nodes once the tree stands.
    if (auto* lodRoot = dynamic_cast<CColladaRootLODSceneNode*>(root.get())) {
        lodRoot->BuildLodSets();
    }
    return root;
}

namespace {

// Whether the technique of the renderer skins on the GPU: its passes read the skin weights and indices and
// the renderer has a bone palette to hand them.
bool IsHardwareSkinningTechnique(const vantor::video::CMaterialRenderer& renderer, uint8_t technique) {
    const uint16_t palette = renderer.getParameterIDBySemantic(vantor::video::ESPS_BONE_MATRICES);
    if (palette == vantor::video::CMaterialRenderer::kNoParameter) {
        return false;
    }
    const uint16_t arraySize = renderer.getParameter(palette).arraySize;
    const uint32_t mask = vantor::collada::detail::ISkinTechnique::getTechniqueAttributeMask(renderer, technique);
    // Bone count 0: the palette only has to exist; the mesh checks its own bone count when it draws.
    return vantor::collada::detail::CHardwareMatrixSkinTechnique::isTechniqueSupported(
        mask, arraySize == 0xFFFF ? 1 : arraySize, 0);
}

} // namespace

void SelectSupportedTechnique(vantor::video::CMaterial& material) {
    const vantor::video::CMaterialRenderer* renderer = material.getMaterialRenderer().get();
    if (renderer == nullptr) {
        return;
    }
    const uint8_t current = material.getTechnique();
    for (const uint32_t candidate : {uint32_t{current}, uint32_t{current} + 1}) {
        if (candidate < renderer->getTechniqueCount() &&
            IsHardwareSkinningTechnique(*renderer, static_cast<uint8_t>(candidate))) {
            material.setTechnique(static_cast<uint8_t>(candidate));
            return;
        }
    }
}
