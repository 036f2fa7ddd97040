#include "vantor/collada/CDelegatingColladaFactory.h"

#include "vantor/collada/IMesh.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/video/CMaterialVertexAttributeMap.h"

namespace vantor::collada {

bool CDelegatingColladaFactory::useImageIdAsTextureName(const CColladaDatabase& database, TResRef<SImage> image) {
    return m_wrapped->useImageIdAsTextureName(database, image);
}

const char* CDelegatingColladaFactory::getMaterialRendererName(const CColladaDatabase& database, const char* effectName,
                                                               const char* fileName) {
    return m_wrapped->getMaterialRendererName(database, effectName, fileName);
}

void CDelegatingColladaFactory::configureTexture(const CColladaDatabase& database, video::ITexture* texture,
                                                 const uint32_t (&samplerWords)[5]) {
    m_wrapped->configureTexture(database, texture, samplerWords);
}

void CDelegatingColladaFactory::getMeshVertexBufferSettings(SBufferSettings& out, const CColladaDatabase& database,
                                                            TResRef<SMesh> mesh) {
    m_wrapped->getMeshVertexBufferSettings(out, database, mesh);
}

void CDelegatingColladaFactory::getMeshIndexBufferSettings(SBufferSettings& out, const CColladaDatabase& database,
                                                           TResRef<SMesh> mesh) {
    m_wrapped->getMeshIndexBufferSettings(out, database, mesh);
}

void CDelegatingColladaFactory::getControllerBufferSettings(SBufferSettings& out, const CColladaDatabase& database,
                                                            TResRef<SController> controller) {
    m_wrapped->getControllerBufferSettings(out, database, controller);
}

void CDelegatingColladaFactory::getModularSkinBufferSettings(SBufferSettings& out, const CColladaDatabase& database,
                                                             TResRef<SController> controller) {
    m_wrapped->getModularSkinBufferSettings(out, database, controller);
}

void CDelegatingColladaFactory::getParticleSystemBufferSettings(SBufferSettings& out, const CColladaDatabase& database,
                                                                TResRef<SParticleSystem> particleSystem) {
    m_wrapped->getParticleSystemBufferSettings(out, database, particleSystem);
}

void CDelegatingColladaFactory::getParticleSystemBufferSettings2(SBufferSettings& out, const CColladaDatabase& database,
                                                                 TResRef<SParticleSystem2> particleSystem) {
    m_wrapped->getParticleSystemBufferSettings2(out, database, particleSystem);
}

bool CDelegatingColladaFactory::shareMeshBuffers(const CColladaDatabase& database, TResRef<SMesh> mesh) {
    return m_wrapped->shareMeshBuffers(database, mesh);
}

uint32_t CDelegatingColladaFactory::getControllerBufferFlag(const CColladaDatabase& database,
                                                            TResRef<SController> controller) {
    return m_wrapped->getControllerBufferFlag(database, controller);
}

uint32_t CDelegatingColladaFactory::getModularSkinBufferFlag(const CColladaDatabase& database,
                                                             TResRef<SController> controller) {
    return m_wrapped->getModularSkinBufferFlag(database, controller);
}

uint32_t CDelegatingColladaFactory::getParticleSystemBufferFlag(const CColladaDatabase& database,
                                                                TResRef<SParticleSystem> particleSystem) {
    return m_wrapped->getParticleSystemBufferFlag(database, particleSystem);
}

uint32_t CDelegatingColladaFactory::getParticleSystemBufferFlag2(const CColladaDatabase& database,
                                                                 TResRef<SParticleSystem2> particleSystem) {
    return m_wrapped->getParticleSystemBufferFlag2(database, particleSystem);
}

bool CDelegatingColladaFactory::shouldLoadNodeAnimations() {
    return m_wrapped->shouldLoadNodeAnimations();
}

Ptr<IMesh> CDelegatingColladaFactory::createMesh(const CColladaDatabase& database, video::IVideoDriver* driver,
                                                 const TResRef<SGeometry>& record) {
    return m_wrapped->createMesh(database, driver, record);
}

Ptr<scene::ISceneNode> CDelegatingColladaFactory::createMeshSceneNode(const CColladaDatabase& database,
                                                                      const Ptr<IMesh>& mesh,
                                                                      const TResRef<SNode>& record) {
    return m_wrapped->createMeshSceneNode(database, mesh, record);
}

Ptr<IMesh> CDelegatingColladaFactory::createSkinnedMesh(const CColladaDatabase& database, video::IVideoDriver* driver,
                                                        const TResRef<SController>& record, CRootSceneNode* root) {
    return m_wrapped->createSkinnedMesh(database, driver, record, root);
}

Ptr<IMesh> CDelegatingColladaFactory::createMorphingMesh(const CColladaDatabase& database, video::IVideoDriver* driver,
                                                         const TResRef<SController>& record, CRootSceneNode* root) {
    return m_wrapped->createMorphingMesh(database, driver, record, root);
}

Ptr<scene::ISceneNode> CDelegatingColladaFactory::createSkinnedMeshSceneNode(const CColladaDatabase& database,
                                                                             const Ptr<IMesh>& mesh,
                                                                             const TResRef<SNode>& record) {
    return m_wrapped->createSkinnedMeshSceneNode(database, mesh, record);
}

Ptr<IMesh> CDelegatingColladaFactory::createModularSkinnedMesh(const CColladaDatabase& database,
                                                               video::IVideoDriver* driver,
                                                               const TResRef<SModularSkin>& record,
                                                               CRootSceneNode* root) {
    return m_wrapped->createModularSkinnedMesh(database, driver, record, root);
}

Ptr<scene::ISceneNode> CDelegatingColladaFactory::createModularSkinnedMeshSceneNode(const CColladaDatabase& database,
                                                                                    const Ptr<IMesh>& mesh,
                                                                                    const TResRef<SNode>& record) {
    return m_wrapped->createModularSkinnedMeshSceneNode(database, mesh, record);
}

Ptr<video::CMaterialVertexAttributeMap> CDelegatingColladaFactory::getMaterialVertexAttributeMap(
    const CColladaDatabase& database, video::IVideoDriver* driver, const TResRef<SMaterialBinding>& binding,
    IMesh* mesh, video::CMaterial* material, uint32_t bufferIndex, bool rebuild) {
    return m_wrapped->getMaterialVertexAttributeMap(database, driver, binding, mesh, material, bufferIndex, rebuild);
}

} // namespace vantor::collada
