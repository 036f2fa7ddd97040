/*
 * Puts a pass-through layer over an existing factory, so that a derived class overrides the few
 * creations, queries or buffer settings it cares about and reaches the earlier behaviour through
 * the inherited method or getWrappedFactory. The borrowed pointer is the one piece of state and is
 * fixed at construction, so layers can be stacked. Control runs inwards only: once a call has
 * reached the wrapped factory, further virtual calls which that factory makes on itself use its
 * own methods, not the overrides of the outer layer.
 */
#pragma once

#include "vantor/collada/CColladaFactory.h"

namespace vantor::collada {

// A factory that passes every operation on to another one, so that a class derived from it can change a few
// creations and keep whatever factory is installed for the rest. The wrapped factory is borrowed: it must
// outlive this one and is neither counted nor destroyed by it.
class CDelegatingColladaFactory : public CColladaFactory {
public:
    // The pointer is stored as given, so a live factory has to be passed. Being explicit, the
    // constructor keeps a plain factory pointer from turning into a wrapper unnoticed.
    explicit CDelegatingColladaFactory(CColladaFactory* wrapped) : m_wrapped(wrapped) {}

    // Gives the next layer only: with an outer wrapper around an inner one around a base factory,
    // the outer one returns the inner one. The pointer stays borrowed, so the caller must not free
    // it.
    CColladaFactory* getWrappedFactory() const { return m_wrapped; }

    Ptr<scene::ISceneNodeAnimator> createAnimatorSet(const CColladaDatabase& database) override;
    bool useImageIdAsTextureName(const CColladaDatabase& database, TResRef<SImage> image) override;
    Ptr<video::ITexture> getTexture(const CColladaDatabase& database, video::IVideoDriver* driver,
                                    TResRef<SImage> image) override;
    // The effects come back through the list reference. An override that adds to the wrapped
    // factory's effects has to hand it the same list.
    void collectEffects(const CColladaDatabase& database, TResRef<SEffect> effect, SEffectList& list) override;
    const char* getMaterialRendererName(const CColladaDatabase& database, const char* effectName,
                                        const char* fileName) override;
    // The reference to an array of exactly five words keeps the length in the type: a plain
    // pointer or an array of another size does not compile, so an override has to pass on the
    // array itself.
    void configureTexture(const CColladaDatabase& database, video::ITexture* texture,
                          const uint32_t (&samplerWords)[5]) override;
    int32_t selectTechniqueVariant(const CColladaDatabase& database, TResRef<SEffect> effect,
                                   TResRef<SEffectTechniqueVariants> variants) override;
    void getTechniqueMap(const CColladaDatabase& database, TResRef<SEffect> effect,
                         TResRef<SEffectTechniqueVariants> variants, STechniqueMap& map) override;
    // Starts from an effect record, whereas createMaterial starts from a material record. If the
    // wrapped factory builds a renderer inside its own createMaterial, an override here is not
    // asked for it.
    Ptr<video::CMaterialRenderer> createMaterialRenderer(const CColladaDatabase& database, video::IVideoDriver* driver,
                                                         TResRef<SEffect> effect, const char* effectName,
                                                         const char* fileName, CRootSceneNode* root) override;
    Ptr<video::CMaterial> createMaterial(const CColladaDatabase& database, video::IVideoDriver* driver,
                                         const TResRef<SMaterial>& record, CRootSceneNode* root) override;
    // The renderer arrives ready-made, so an override here can change the material but no longer
    // which effect the renderer was built from.
    Ptr<video::CMaterial> createMaterialFromRenderer(const CColladaDatabase& database,
                                                     const Ptr<video::CMaterialRenderer>& renderer,
                                                     const TResRef<SMaterial>& record, CRootSceneNode* root) override;
    // Both option strings are references to pointers. An override changes one by pointing it at
    // other text, which has to stay alive after the call returns; calling the wrapped factory
    // first keeps its choice for the other.
    void getShaderOptions(const CColladaDatabase& database, TResRef<SEffect> effect,
                          TResRef<TEffectTechnique<SEffectPassGLES2>> technique, TResRef<SEffectPassGLES2> pass,
                          const char*& vertexOptions, const char*& fragmentOptions) override;
    // The settings are written through a reference, so the order matters when an override mixes
    // its own values with the wrapped factory's: call the wrapped one first and then change
    // fields, or its values may overwrite the new ones.
    void getMeshVertexBufferSettings(SBufferSettings& out, const CColladaDatabase& database,
                                     TResRef<SMesh> mesh) override;
    // When CMesh shares buffers, its settings count only for the mesh that creates a buffer. A
    // second mesh of the same geometry finds that buffer in its slot and leaves its own settings
    // unused.
    void getMeshIndexBufferSettings(SBufferSettings& out, const CColladaDatabase& database,
                                    TResRef<SMesh> mesh) override;
    void getControllerBufferSettings(SBufferSettings& out, const CColladaDatabase& database,
                                     TResRef<SController> controller) override;
    // Takes the same record type as getControllerBufferSettings, so the compiler accepts a call to
    // the wrong one of the two.
    void getModularSkinBufferSettings(SBufferSettings& out, const CColladaDatabase& database,
                                      TResRef<SController> controller) override;
    void getParticleSystemBufferSettings(SBufferSettings& out, const CColladaDatabase& database,
                                         TResRef<SParticleSystem> particleSystem) override;
    void getParticleSystemBufferSettings2(SBufferSettings& out, const CColladaDatabase& database,
                                          TResRef<SParticleSystem2> particleSystem) override;
    // If the answer reaches CMesh as its shareBuffers argument, true means that a buffer found in
    // its slot is reused and a new one is stored there. Two meshes of a geometry with three valid
    // buffers then hold three mesh buffers between them, and six with false.
    bool shareMeshBuffers(const CColladaDatabase& database, TResRef<SMesh> mesh) override;
    uint32_t getControllerBufferFlag(const CColladaDatabase& database, TResRef<SController> controller) override;
    uint32_t getModularSkinBufferFlag(const CColladaDatabase& database, TResRef<SController> controller) override;
    uint32_t getParticleSystemBufferFlag(const CColladaDatabase& database,
                                         TResRef<SParticleSystem> particleSystem) override;
    uint32_t getParticleSystemBufferFlag2(const CColladaDatabase& database,
                                          TResRef<SParticleSystem2> particleSystem) override;
    bool shouldLoadNodeAnimations() override;
    // The kind is a plain integer, so an override that handles some kinds has to pass the others
    // to the wrapped factory.
    Ptr<ISceneNodeAnimator> createAnimator(const CColladaDatabase& database, const Ptr<CAnimationSet>& animationSet,
                                           int32_t kind) override;
    Ptr<CAnimationSet> createAnimationSet(const CColladaDatabase& database,
                                          const TResRef<SAnimationSetRecord>& record) override;
    // The mesh is made before its node, as createMeshSceneNode takes it as an argument. Replacing
    // the mesh class here therefore leaves the node class as it was.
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
    // The record is an SModularSkin, while the buffer settings and flag for modular skins are
    // asked for with an SController, so a change covering both has to match two record types.
    Ptr<IMesh> createModularSkinnedMesh(const CColladaDatabase& database, video::IVideoDriver* driver,
                                        const TResRef<SModularSkin>& record, CRootSceneNode* root) override;
    Ptr<scene::ISceneNode> createModularSkinnedMeshSceneNode(const CColladaDatabase& database, const Ptr<IMesh>& mesh,
                                                             const TResRef<SNode>& record) override;
    Ptr<CRootSceneNode> createRootSceneNode(const CColladaDatabase& database) override;
    Ptr<scene::ISceneNode> createNode(const CColladaDatabase& database, const TResRef<SNode>& record,
                                      CRootSceneNode* root) override;
    Ptr<scene::ISceneNode> createBillboardSceneNode(const CColladaDatabase& database, const TResRef<SNode>& record,
                                                    CRootSceneNode* root) override;
    Ptr<scene::CIKSolver> createIKSolver(const CColladaDatabase& database, const TResRef<SIKSetup>& record) override;
    Ptr<CAnimationPackage> createAnimationPackage(const CColladaDatabase& database,
                                                  const TResRef<anim_pack::SAnimationPackage>& record) override;
    Ptr<CColladaCameraSceneNode> createCamera(const CColladaDatabase& database, const TResRef<SCamera>& record,
                                              CRootSceneNode* root) override;
    Ptr<scene::CLightSceneNode> createLight(const CColladaDatabase& database, const TResRef<SLight>& record,
                                            CRootSceneNode* root) override;
    Ptr<scene::ISceneNode> createRectangleSceneNode(const CColladaDatabase& database, video::IVideoDriver* driver,
                                                    const TResRef<SRectangle>& record, int32_t index,
                                                    CRootSceneNode* root) override;
    Ptr<scene::ILODSelector> createLODSelector(const CColladaDatabase& database,
                                               const TResRef<SController>& record) override;
    // CMesh keeps one such map beside the material of each buffer, and its setMaterial replaces
    // the two together.
    Ptr<video::CMaterialVertexAttributeMap> getMaterialVertexAttributeMap(const CColladaDatabase& database,
                                                                          video::IVideoDriver* driver,
                                                                          const TResRef<SMaterialBinding>& binding,
                                                                          IMesh* mesh, video::CMaterial* material,
                                                                          uint32_t bufferIndex, bool rebuild) override;
    Ptr<scene::CLightSceneNode> findLightSceneNode(const CColladaDatabase& database, video::CMaterial* material,
                                                   uint16_t parameter, uint32_t element,
                                                   const char* reference) override;
    // Takes a renderer where findLightSceneNode takes a material. The names differ, so overriding
    // one leaves the other passing straight through.
    Ptr<scene::CLightSceneNode> findLightSceneNode2(const CColladaDatabase& database,
                                                    video::CMaterialRenderer* renderer, uint16_t parameter,
                                                    uint32_t element, const char* reference) override;
    Ptr<IParticleSystemSceneNode> createParticleSystemSceneNode(const CColladaDatabase& database,
                                                                video::IVideoDriver* driver,
                                                                const TResRef<SParticleSystem>& description,
                                                                const TResRef<SParticleSystemInstance>& instance,
                                                                CRootSceneNode* root) override;
    Ptr<IParticleSystemSceneNode> createParticleSystemSceneNode2(const CColladaDatabase& database,
                                                                 video::IVideoDriver* driver,
                                                                 const TResRef<SParticleSystem2>& description,
                                                                 const TResRef<SParticleSystemInstance>& instance,
                                                                 CRootSceneNode* root) override;
    // The four force creations share one signature, record type included, so a mixed-up call
    // compiles; each has to reach its own namesake on the wrapped factory.
    Ptr<particle_system::CForceSceneNode> createGravityForce(const CColladaDatabase& database,
                                                             const TResRef<SForceField>& entry) override;
    Ptr<particle_system::CForceSceneNode> createWindForce(const CColladaDatabase& database,
                                                          const TResRef<SForceField>& entry) override;
    Ptr<particle_system::CForceSceneNode> createDeflectorForce(const CColladaDatabase& database,
                                                               const TResRef<SForceField>& entry) override;
    Ptr<particle_system::CForceSceneNode> createVortexForce(const CColladaDatabase& database,
                                                            const TResRef<SForceField>& entry) override;

private:
    // Private and without a setter: a layer keeps the factory it was built with, and derived
    // classes read it through getWrappedFactory.
    CColladaFactory* m_wrapped;
};

} // namespace vantor::collada
