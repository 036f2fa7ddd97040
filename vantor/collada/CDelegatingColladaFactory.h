#pragma once

#include "vantor/collada/CColladaFactory.h"

namespace vantor::collada {

// A factory that passes every operation on to another one, so that a class derived from it can change a few
// creations and keep whatever factory is installed for the rest. The wrapped factory is borrowed: it must
// outlive this one and is neither counted nor destroyed by it.
class CDelegatingColladaFactory : public CColladaFactory {
public:
    explicit CDelegatingColladaFactory(CColladaFactory* wrapped) : m_wrapped(wrapped) {}

    CColladaFactory* getWrappedFactory() const { return m_wrapped; }

    bool useImageIdAsTextureName(const CColladaDatabase& database, TResRef<SImage> image) override;
    const char* getMaterialRendererName(const CColladaDatabase& database, const char* effectName,
                                        const char* fileName) override;
    void configureTexture(const CColladaDatabase& database, video::ITexture* texture,
                          const uint32_t (&samplerWords)[5]) override;
    void getMeshVertexBufferSettings(SBufferSettings& out, const CColladaDatabase& database,
                                     TResRef<SMesh> mesh) override;
    void getMeshIndexBufferSettings(SBufferSettings& out, const CColladaDatabase& database,
                                    TResRef<SMesh> mesh) override;
    void getControllerBufferSettings(SBufferSettings& out, const CColladaDatabase& database,
                                     TResRef<SController> controller) override;
    void getModularSkinBufferSettings(SBufferSettings& out, const CColladaDatabase& database,
                                      TResRef<SController> controller) override;
    void getParticleSystemBufferSettings(SBufferSettings& out, const CColladaDatabase& database,
                                         TResRef<SParticleSystem> particleSystem) override;
    void getParticleSystemBufferSettings2(SBufferSettings& out, const CColladaDatabase& database,
                                          TResRef<SParticleSystem2> particleSystem) override;
    bool shareMeshBuffers(const CColladaDatabase& database, TResRef<SMesh> mesh) override;
    uint32_t getControllerBufferFlag(const CColladaDatabase& database, TResRef<SController> controller) override;
    uint32_t getModularSkinBufferFlag(const CColladaDatabase& database, TResRef<SController> controller) override;
    uint32_t getParticleSystemBufferFlag(const CColladaDatabase& database,
                                         TResRef<SParticleSystem> particleSystem) override;
    uint32_t getParticleSystemBufferFlag2(const CColladaDatabase& database,
                                          TResRef<SParticleSystem2> particleSystem) override;
    bool shouldLoadNodeAnimations() override;
    Ptr<IMesh> createMesh(const CColladaDatabase& database, video::IVideoDriver* driver,
                          const TResRef<SGeometry>& record) override;
    Ptr<scene::ISceneNode> createMeshSceneNode(const CColladaDatabase& database, const Ptr<IMesh>& mesh,
                                               const TResRef<SNode>& record) override;
    Ptr<IMesh> createSkinnedMesh(const CColladaDatabase& database, video::IVideoDriver* driver,
                                 const TResRef<SController>& record, CRootSceneNode* root) override;
    Ptr<IMesh> createMorphingMesh(const CColladaDatabase& database, video::IVideoDriver* driver,
                                  const TResRef<SController>& record, CRootSceneNode* root) override;
    Ptr<scene::ISceneNode> createSkinnedMeshSceneNode(const CColladaDatabase& database, const Ptr<IMesh>& mesh,
                                                      const TResRef<SNode>& record) override;
    Ptr<IMesh> createModularSkinnedMesh(const CColladaDatabase& database, video::IVideoDriver* driver,
                                        const TResRef<SModularSkin>& record, CRootSceneNode* root) override;
    Ptr<scene::ISceneNode> createModularSkinnedMeshSceneNode(const CColladaDatabase& database, const Ptr<IMesh>& mesh,
                                                             const TResRef<SNode>& record) override;
    Ptr<video::CMaterialVertexAttributeMap> getMaterialVertexAttributeMap(const CColladaDatabase& database,
                                                                          video::IVideoDriver* driver,
                                                                          const TResRef<SMaterialBinding>& binding,
                                                                          IMesh* mesh, video::CMaterial* material,
                                                                          uint32_t bufferIndex, bool rebuild) override;

private:
    CColladaFactory* m_wrapped;
};

} // namespace vantor::collada
