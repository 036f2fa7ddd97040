#include "Render/ColladaScene.h"

#include "GameThread/GameThreadState.h"

#include "vantor/CDevice.h"
#include "vantor/collada/CColladaCameraSceneNode.h"
#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/video/CMaterial.h"

vantor::Ptr<vantor::scene::ISceneNode> ConstructColladaScene(const char* fileName, bool /*unbatched*/,
                                                             bool /*skinning*/) {
    vantor::CDevice* device = GetEngineDevice();
    if (device == nullptr || fileName == nullptr || fileName[0] == '\0') {
        return nullptr;
    }
    vantor::collada::CColladaDatabase database(fileName);
    if (database.getFile() == nullptr) {
        return nullptr;
    }
    return database.constructScene(device->getVideoDriver());
}

void SelectSkinningTechnique(vantor::video::CMaterial& /*material*/) {
    // The engine's renderers report no hardware-skinning techniques yet (skinning runs on the CPU), so
    // neither candidate qualifies and the technique stays as it is.
}
