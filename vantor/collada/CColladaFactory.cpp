#include "vantor/collada/CColladaFactory.h"

#include "vantor/collada/CColladaCameraSceneNode.h"
#include "vantor/collada/CColladaLookCameraSceneNode.h"
#include "vantor/collada/CColladaLightSceneNode.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/video/CMaterial.h"

namespace vantor::collada {

namespace {

constexpr SBufferSettings kMeshBufferSettings{4, 0, 6};
constexpr SBufferSettings kDynamicBufferSettings{2, 2, 0};

} // namespace

bool CColladaFactory::useImageIdAsTextureName(const CColladaDatabase& /*database*/, TResRef<SImage> /*image*/) {
    return false;
}

const char* CColladaFactory::getMaterialRendererName(const CColladaDatabase& /*database*/, const char* effectName,
                                                     const char* /*fileName*/) {
    return effectName;
}

void CColladaFactory::configureTexture(const CColladaDatabase& /*database*/, video::ITexture* /*texture*/,
                                       const uint32_t (&/*samplerWords*/)[5]) {}

void CColladaFactory::getMeshVertexBufferSettings(SBufferSettings& out, const CColladaDatabase& /*database*/,
                                                  TResRef<SMesh> /*mesh*/) {
    out = kMeshBufferSettings;
}

void CColladaFactory::getMeshIndexBufferSettings(SBufferSettings& out, const CColladaDatabase& /*database*/,
                                                 TResRef<SMesh> /*mesh*/) {
    out = kMeshBufferSettings;
}

void CColladaFactory::getControllerBufferSettings(SBufferSettings& out, const CColladaDatabase& /*database*/,
                                                  TResRef<SController> /*controller*/) {
    out = kDynamicBufferSettings;
}

void CColladaFactory::getModularSkinBufferSettings(SBufferSettings& out, const CColladaDatabase& /*database*/,
                                                   TResRef<SController> /*controller*/) {
    out = kDynamicBufferSettings;
}

void CColladaFactory::getParticleSystemBufferSettings(SBufferSettings& out, const CColladaDatabase& /*database*/,
                                                      TResRef<SParticleSystem> /*particleSystem*/) {
    out = kDynamicBufferSettings;
}

void CColladaFactory::getParticleSystemBufferSettings2(SBufferSettings& out, const CColladaDatabase& /*database*/,
                                                       TResRef<SParticleSystem2> /*particleSystem*/) {
    out = kDynamicBufferSettings;
}

bool CColladaFactory::shareMeshBuffers(const CColladaDatabase& /*database*/, TResRef<SMesh> /*mesh*/) {
    return true;
}

uint32_t CColladaFactory::getControllerBufferFlag(const CColladaDatabase& /*database*/,
                                                  TResRef<SController> /*controller*/) {
    return 1;
}

uint32_t CColladaFactory::getModularSkinBufferFlag(const CColladaDatabase& /*database*/,
                                                   TResRef<SController> /*controller*/) {
    return 1;
}

uint32_t CColladaFactory::getParticleSystemBufferFlag(const CColladaDatabase& /*database*/,
                                                      TResRef<SParticleSystem> /*particleSystem*/) {
    return 1;
}

uint32_t CColladaFactory::getParticleSystemBufferFlag2(const CColladaDatabase& /*database*/,
                                                       TResRef<SParticleSystem2> /*particleSystem*/) {
    return 1;
}

bool CColladaFactory::shouldLoadNodeAnimations() {
    return true;
}

CColladaFactory* CColladaFactory::getDefault() {
    static CColladaFactory s_factory;
    return &s_factory;
}

Ptr<CRootSceneNode> CColladaFactory::createRootSceneNode(const CColladaDatabase& database) {
    return Ptr<CRootSceneNode>(new CRootSceneNode(database));
}

Ptr<scene::ISceneNode> CColladaFactory::createNode(const CColladaDatabase& database, const TResRef<SNode>& record,
                                                   CRootSceneNode* /*root*/) {
    return Ptr<scene::ISceneNode>(new CColladaSceneNode(database, record));
}

Ptr<CColladaCameraSceneNode> CColladaFactory::createCamera(const CColladaDatabase& database,
                                                           const TResRef<SCamera>& record, CRootSceneNode* /*root*/) {
    return Ptr<CColladaCameraSceneNode>(new CColladaLookCameraSceneNode(database, record));
}

Ptr<scene::CLightSceneNode> CColladaFactory::createLight(const CColladaDatabase& database,
                                                         const TResRef<SLight>& record, CRootSceneNode* /*root*/) {
    return Ptr<scene::CLightSceneNode>(new CColladaLightSceneNode(database, record));
}

Ptr<video::CMaterial> CColladaFactory::createMaterial(const CColladaDatabase& /*database*/,
                                                      video::IVideoDriver* /*driver*/,
                                                      const TResRef<SMaterial>& /*record*/, CRootSceneNode* /*root*/) {
    return nullptr;
}

} // namespace vantor::collada
