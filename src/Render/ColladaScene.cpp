#include "Render/ColladaScene.h"

#include "GameThread/GameThreadState.h"
#include "Render/CColladaRootLODSceneNode.h"
#include "Render/CCustomColladaFactory.h"

#include "vantor/CDevice.h"
#include "vantor/collada/CColladaCameraSceneNode.h"
#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CResFile.h"
#include "vantor/collada/CResFileManager.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/collada/detail/CHardwareMatrixSkinTechnique.h"
#include "vantor/collada/detail/ISkinTechnique.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/E_SHADER_PARAMETER_SEMANTIC.h"

namespace {

// The cache keeps a file whose geometry copies were released apart from one that keeps them.
constexpr int32_t kReleasedVariant = 0;
constexpr int32_t kKeptVariant = 1;
constexpr uint32_t kGeometryChunks = 1;

} // namespace

vantor::Ptr<vantor::scene::ISceneNode> ConstructColladaScene(const char* fileName, bool sceneFlag, bool meshFlag) {
    vantor::CDevice* device = GetEngineDevice();
    vantor::collada::CResFileManager* cache = vantor::collada::CResFileManager::getInstance();
    if (device == nullptr || cache == nullptr || fileName == nullptr || fileName[0] == '\0') {
        return nullptr;
    }
    CCustomColladaFactory& factory = CCustomColladaFactory::GetInstance();
    if (!factory.IsLevelSceneBuilding()) {
        factory.SetSceneFlag(sceneFlag);
    }
    // The flag in force, which is the level's while it holds it.
    const bool releaseCopies = factory.GetSceneFlag();
    factory.SetSkinFlag(meshFlag);
    vantor::Ptr<vantor::collada::CRootSceneNode> root;
    {
        vantor::collada::CColladaDatabase database(
            cache->load(fileName, false, releaseCopies ? kReleasedVariant : kKeptVariant));
        if (database.getFile() == nullptr) {
            return nullptr;
        }
        root = database.constructScene(device->getVideoDriver());
        // The tree's buffers go to the device: the file's copies of their bytes are not needed any more. A file
        // with controllers keeps them: the next instance of a skinned or morphing mesh reads its controller's data
        // and source geometry again from those chunks.
        const bool hasControllers = database.getRoot().get(vantor::collada::SResRoot::controllers).size() > 0;
        if (root && releaseCopies && !hasControllers) {
            database.getFile()->releaseChunkData(kGeometryChunks);
        }
    }
    if (!root) {
        return nullptr;
    }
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
