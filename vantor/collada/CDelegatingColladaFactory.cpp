/*
 * Passes each factory call on to the factory in m_wrapped, under the same method name and with the
 * arguments in the same order, and hands back the result untouched. The methods neither test
 * m_wrapped nor inspect arguments or results, so a wrapped factory must be set before the first
 * call, and null handles pass through in both directions. A derived factory can thus replace one
 * decision and leave the rest alone. This object is not passed along, so calls that the wrapped
 * factory makes on itself do not come back through such a replacement.
 */
#include "vantor/collada/CDelegatingColladaFactory.h"

#include "vantor/scene/CIKSolver.h"

#include "vantor/collada/CAnimationPackage.h"
#include "vantor/collada/CAnimationSet.h"
#include "vantor/collada/CColladaCameraSceneNode.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/collada/IMesh.h"
#include "vantor/collada/ISceneNodeAnimator.h"
#include "vantor/collada/particle_system/CForceSceneNode.h"
#include "vantor/scene/CLightSceneNode.h"
#include "vantor/scene/ILODSelector.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/scene/ISceneNodeAnimator.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CMaterialVertexAttributeMap.h"
#include "vantor/video/ITexture.h"

namespace vantor::collada {

// The image handle arrives by value and is copied again for the inner call, so the caller's own
// handle cannot be changed by either layer.
bool CDelegatingColladaFactory::useImageIdAsTextureName(const CColladaDatabase& database, TResRef<SImage> image) {
    return m_wrapped->useImageIdAsTextureName(database, image);
}

// The text is returned as a raw pointer without a copy, so its lifetime is whatever the wrapped
// factory gives it. Both names have the same type, and the compiler would not notice if they were
// swapped.
const char* CDelegatingColladaFactory::getMaterialRendererName(const CColladaDatabase& database, const char* effectName,
                                                               const char* fileName) {
    return m_wrapped->getMaterialRendererName(database, effectName, fileName);
}

// The sampler words are a reference to an array of exactly five, so an array of another length
// does not compile and no count has to be passed.
void CDelegatingColladaFactory::configureTexture(const CColladaDatabase& database, video::ITexture* texture,
                                                 const uint32_t (&samplerWords)[5]) {
    m_wrapped->configureTexture(database, texture, samplerWords);
}

// There is no cache at this level: two requests for the same image are two calls to the wrapped
// factory, which decides whether they share a texture.
Ptr<video::ITexture> CDelegatingColladaFactory::getTexture(const CColladaDatabase& database,
                                                           video::IVideoDriver* driver, TResRef<SImage> image) {
    return m_wrapped->getTexture(database, driver, image);
}

// The list belongs to the caller and is not cleared here, so entries it already holds are still
// there when the wrapped factory receives it.
void CDelegatingColladaFactory::collectEffects(const CColladaDatabase& database, TResRef<SEffect> effect,
                                               SEffectList& list) {
    m_wrapped->collectEffects(database, effect, list);
}

// The signed result is not checked against the number of variants; a negative value reaches the
// caller as it is.
int32_t CDelegatingColladaFactory::selectTechniqueVariant(const CColladaDatabase& database, TResRef<SEffect> effect,
                                                          TResRef<SEffectTechniqueVariants> variants) {
    return m_wrapped->selectTechniqueVariant(database, effect, variants);
}

// Takes the same effect and variants as selectTechniqueVariant but answers through the caller's
// map. The two are forwarded independently, so replacing one in a derived class leaves the other
// with the wrapped factory's answer.
void CDelegatingColladaFactory::getTechniqueMap(const CColladaDatabase& database, TResRef<SEffect> effect,
                                                TResRef<SEffectTechniqueVariants> variants, STechniqueMap& map) {
    m_wrapped->getTechniqueMap(database, effect, variants, map);
}

// The effect name and the file name stand side by side with the same type, so their order has to
// be kept by hand here.
Ptr<video::CMaterialRenderer>
CDelegatingColladaFactory::createMaterialRenderer(const CColladaDatabase& database, video::IVideoDriver* driver,
                                                  TResRef<SEffect> effect, const char* effectName, const char* fileName,
                                                  CRootSceneNode* root) {
    return m_wrapped->createMaterialRenderer(database, driver, effect, effectName, fileName, root);
}

// Starts from a material record alone, where createMaterialFromRenderer is given the renderer as
// well. A derived class that changes how materials are made may need to replace both, since
// neither calls the other at this level.
Ptr<video::CMaterial> CDelegatingColladaFactory::createMaterial(const CColladaDatabase& database,
                                                                video::IVideoDriver* driver,
                                                                const TResRef<SMaterial>& record,
                                                                CRootSceneNode* root) {
    return m_wrapped->createMaterial(database, driver, record, root);
}

// The renderer takes the place of the driver in the argument list. Its handle is passed by
// reference, so forwarding adds no owner.
Ptr<video::CMaterial>
CDelegatingColladaFactory::createMaterialFromRenderer(const CColladaDatabase& database,
                                                      const Ptr<video::CMaterialRenderer>& renderer,
                                                      const TResRef<SMaterial>& record, CRootSceneNode* root) {
    return m_wrapped->createMaterialFromRenderer(database, renderer, record, root);
}

// Both option texts are returned through references to the caller's pointers. They are not
// initialised here, so a caller that needs a defined value even when the wrapped factory writes
// nothing must set them before the call.
void CDelegatingColladaFactory::getShaderOptions(const CColladaDatabase& database, TResRef<SEffect> effect,
                                                 TResRef<TEffectTechnique<SEffectPassGLES2>> technique,
                                                 TResRef<SEffectPassGLES2> pass, const char*& vertexOptions,
                                                 const char*& fragmentOptions) {
    m_wrapped->getShaderOptions(database, effect, technique, pass, vertexOptions, fragmentOptions);
}

// The settings object comes first and the database second, unlike the methods that return their
// result. What the caller stored in it beforehand is still there when the wrapped factory gets it.
void CDelegatingColladaFactory::getMeshVertexBufferSettings(SBufferSettings& out, const CColladaDatabase& database,
                                                            TResRef<SMesh> mesh) {
    m_wrapped->getMeshVertexBufferSettings(out, database, mesh);
}

// Asked separately from the vertex settings, so the two kinds of buffer of one mesh can be given
// different settings.
void CDelegatingColladaFactory::getMeshIndexBufferSettings(SBufferSettings& out, const CColladaDatabase& database,
                                                           TResRef<SMesh> mesh) {
    m_wrapped->getMeshIndexBufferSettings(out, database, mesh);
}

// Has the same parameter types as getModularSkinBufferSettings, so calling the wrong one of the
// two would still compile.
void CDelegatingColladaFactory::getControllerBufferSettings(SBufferSettings& out, const CColladaDatabase& database,
                                                            TResRef<SController> controller) {
    m_wrapped->getControllerBufferSettings(out, database, controller);
}

// Takes a controller record, although createModularSkinnedMesh takes an SModularSkin.
void CDelegatingColladaFactory::getModularSkinBufferSettings(SBufferSettings& out, const CColladaDatabase& database,
                                                             TResRef<SController> controller) {
    m_wrapped->getModularSkinBufferSettings(out, database, controller);
}

// For the first kind of particle record; the second kind has its own method below, and the
// differing handle types separate the two.
void CDelegatingColladaFactory::getParticleSystemBufferSettings(SBufferSettings& out, const CColladaDatabase& database,
                                                                TResRef<SParticleSystem> particleSystem) {
    m_wrapped->getParticleSystemBufferSettings(out, database, particleSystem);
}

void CDelegatingColladaFactory::getParticleSystemBufferSettings2(SBufferSettings& out, const CColladaDatabase& database,
                                                                 TResRef<SParticleSystem2> particleSystem) {
    m_wrapped->getParticleSystemBufferSettings2(out, database, particleSystem);
}

// The answer is not remembered, so asking twice about one mesh asks the wrapped factory twice.
bool CDelegatingColladaFactory::shareMeshBuffers(const CColladaDatabase& database, TResRef<SMesh> mesh) {
    return m_wrapped->shareMeshBuffers(database, mesh);
}

// Returned as the full 32 bits, with no masking or combining. The flag is a separate question from
// getControllerBufferSettings, so a derived class that changes one must see that the other still
// agrees.
uint32_t CDelegatingColladaFactory::getControllerBufferFlag(const CColladaDatabase& database,
                                                            TResRef<SController> controller) {
    return m_wrapped->getControllerBufferFlag(database, controller);
}

// Same signature as getControllerBufferFlag; only the method name tells a modular skin from an
// ordinary controller.
uint32_t CDelegatingColladaFactory::getModularSkinBufferFlag(const CColladaDatabase& database,
                                                             TResRef<SController> controller) {
    return m_wrapped->getModularSkinBufferFlag(database, controller);
}

uint32_t CDelegatingColladaFactory::getParticleSystemBufferFlag(const CColladaDatabase& database,
                                                                TResRef<SParticleSystem> particleSystem) {
    return m_wrapped->getParticleSystemBufferFlag(database, particleSystem);
}

// Pairs with getParticleSystemBufferSettings2, as both take an SParticleSystem2 record.
uint32_t CDelegatingColladaFactory::getParticleSystemBufferFlag2(const CColladaDatabase& database,
                                                                 TResRef<SParticleSystem2> particleSystem) {
    return m_wrapped->getParticleSystemBufferFlag2(database, particleSystem);
}

// Returns the animator interface of the scene namespace, whereas createAnimator returns the one of
// the collada namespace. Both are called ISceneNodeAnimator, so the qualifier matters.
Ptr<scene::ISceneNodeAnimator> CDelegatingColladaFactory::createAnimatorSet(const CColladaDatabase& database) {
    return m_wrapped->createAnimatorSet(database);
}

// Takes no database, so the arguments cannot make the answer differ from one database to another.
bool CDelegatingColladaFactory::shouldLoadNodeAnimations() {
    return m_wrapped->shouldLoadNodeAnimations();
}

// The unqualified return type is the collada interface, because the code stands inside that
// namespace. The kind is passed on without a range check, so an unknown value is for the wrapped
// factory to handle.
Ptr<ISceneNodeAnimator> CDelegatingColladaFactory::createAnimator(const CColladaDatabase& database,
                                                                  const Ptr<CAnimationSet>& animationSet,
                                                                  int32_t kind) {
    return m_wrapped->createAnimator(database, animationSet, kind);
}

// The result has the type that createAnimator takes as its animation set, so a derived class can
// supply its own set here without replacing the animators.
Ptr<CAnimationSet> CDelegatingColladaFactory::createAnimationSet(const CColladaDatabase& database,
                                                                 const TResRef<SAnimationSetRecord>& record) {
    return m_wrapped->createAnimationSet(database, record);
}

// Returns the plain IMesh interface, the type the mesh node methods below accept, so a replacement
// may return its own mesh class.
Ptr<IMesh> CDelegatingColladaFactory::createMesh(const CColladaDatabase& database, video::IVideoDriver* driver,
                                                 const TResRef<SGeometry>& record) {
    return m_wrapped->createMesh(database, driver, record);
}

// Takes no record, only the database. The result is of the type that many of the methods here
// receive as their root argument.
Ptr<CRootSceneNode> CDelegatingColladaFactory::createRootSceneNode(const CColladaDatabase& database) {
    return m_wrapped->createRootSceneNode(database);
}

// A replacement whose node reports ESNT_COLLADA_NODE must derive from CColladaSceneNode, because
// the box update of a parent casts such children to that class.
Ptr<scene::ISceneNode> CDelegatingColladaFactory::createNode(const CColladaDatabase& database,
                                                             const TResRef<SNode>& record, CRootSceneNode* root) {
    return m_wrapped->createNode(database, record, root);
}

// The same rule holds for ESNT_COLLADA_BILLBOARD: the return type allows any scene node, but the
// parent's box update casts by the type code alone.
Ptr<scene::ISceneNode> CDelegatingColladaFactory::createBillboardSceneNode(const CColladaDatabase& database,
                                                                           const TResRef<SNode>& record,
                                                                           CRootSceneNode* root) {
    return m_wrapped->createBillboardSceneNode(database, record, root);
}

Ptr<scene::CIKSolver> CDelegatingColladaFactory::createIKSolver(const CColladaDatabase& database,
                                                                const TResRef<SIKSetup>& record) {
    return m_wrapped->createIKSolver(database, record);
}

// The record type comes from the nested anim_pack namespace, unlike the other records, which are
// named without a qualifier.
Ptr<CAnimationPackage>
CDelegatingColladaFactory::createAnimationPackage(const CColladaDatabase& database,
                                                  const TResRef<anim_pack::SAnimationPackage>& record) {
    return m_wrapped->createAnimationPackage(database, record);
}

// The return type is narrower than a general scene node, so a replacement has to build a class
// derived from CColladaCameraSceneNode, such as CColladaLookCameraSceneNode.
Ptr<CColladaCameraSceneNode> CDelegatingColladaFactory::createCamera(const CColladaDatabase& database,
                                                                     const TResRef<SCamera>& record,
                                                                     CRootSceneNode* root) {
    return m_wrapped->createCamera(database, record, root);
}

// Declared with the general light node, so a replacement is not bound to CColladaLightSceneNode
// and its record handling.
Ptr<scene::CLightSceneNode> CDelegatingColladaFactory::createLight(const CColladaDatabase& database,
                                                                   const TResRef<SLight>& record,
                                                                   CRootSceneNode* root) {
    return m_wrapped->createLight(database, record, root);
}

// The index is signed and passed on unchecked, so its valid range is set by the wrapped factory.
Ptr<scene::ISceneNode> CDelegatingColladaFactory::createRectangleSceneNode(const CColladaDatabase& database,
                                                                           video::IVideoDriver* driver,
                                                                           const TResRef<SRectangle>& record,
                                                                           int32_t index, CRootSceneNode* root) {
    return m_wrapped->createRectangleSceneNode(database, driver, record, index, root);
}

// The selector is made from a controller record. CColladaLODMeshSceneNode takes one at
// construction and ignores meshes added for levels its selector does not have.
Ptr<scene::ILODSelector> CDelegatingColladaFactory::createLODSelector(const CColladaDatabase& database,
                                                                      const TResRef<SController>& record) {
    return m_wrapped->createLODSelector(database, record);
}

// The result counts towards a parent's box only when it reports one of the type codes that
// CColladaSceneNode accepts; a replacement node with a new code would be left out there.
Ptr<scene::ISceneNode> CDelegatingColladaFactory::createMeshSceneNode(const CColladaDatabase& database,
                                                                      const Ptr<IMesh>& mesh,
                                                                      const TResRef<SNode>& record) {
    return m_wrapped->createMeshSceneNode(database, mesh, record);
}

// Same parameters and return type as createMorphingMesh, so the caller has to pick the right one
// from the controller's contents.
Ptr<IMesh> CDelegatingColladaFactory::createSkinnedMesh(const CColladaDatabase& database, video::IVideoDriver* driver,
                                                        const TResRef<SController>& record, CRootSceneNode* root) {
    return m_wrapped->createSkinnedMesh(database, driver, record, root);
}

Ptr<IMesh> CDelegatingColladaFactory::createMorphingMesh(const CColladaDatabase& database, video::IVideoDriver* driver,
                                                         const TResRef<SController>& record, CRootSceneNode* root) {
    return m_wrapped->createMorphingMesh(database, driver, record, root);
}

// Differs from createMeshSceneNode in name only, not in parameters: the mesh arrives as a plain
// IMesh, so nothing here ensures that it is a skinned one.
Ptr<scene::ISceneNode> CDelegatingColladaFactory::createSkinnedMeshSceneNode(const CColladaDatabase& database,
                                                                             const Ptr<IMesh>& mesh,
                                                                             const TResRef<SNode>& record) {
    return m_wrapped->createSkinnedMeshSceneNode(database, mesh, record);
}

// The distinct record type keeps this apart from createSkinnedMesh at compile time.
Ptr<IMesh> CDelegatingColladaFactory::createModularSkinnedMesh(const CColladaDatabase& database,
                                                               video::IVideoDriver* driver,
                                                               const TResRef<SModularSkin>& record,
                                                               CRootSceneNode* root) {
    return m_wrapped->createModularSkinnedMesh(database, driver, record, root);
}

// Again accepts any IMesh, so a caller must pair it with a mesh of the matching kind itself.
Ptr<scene::ISceneNode> CDelegatingColladaFactory::createModularSkinnedMeshSceneNode(const CColladaDatabase& database,
                                                                                    const Ptr<IMesh>& mesh,
                                                                                    const TResRef<SNode>& record) {
    return m_wrapped->createModularSkinnedMeshSceneNode(database, mesh, record);
}

// Mesh and material are raw pointers, so no ownership is taken here. The rebuild flag and the
// buffer index go through unchanged; no map is kept at this level that a rebuild would have to
// discard.
Ptr<video::CMaterialVertexAttributeMap> CDelegatingColladaFactory::getMaterialVertexAttributeMap(
    const CColladaDatabase& database, video::IVideoDriver* driver, const TResRef<SMaterialBinding>& binding,
    IMesh* mesh, video::CMaterial* material, uint32_t bufferIndex, bool rebuild) {
    return m_wrapped->getMaterialVertexAttributeMap(database, driver, binding, mesh, material, bufferIndex, rebuild);
}

// Looks a light up for a parameter of a material; the second form below does so for a material
// renderer. A derived class that resolves references in its own way has to replace both to cover
// the two cases.
Ptr<scene::CLightSceneNode> CDelegatingColladaFactory::findLightSceneNode(const CColladaDatabase& database,
                                                                          video::CMaterial* material,
                                                                          uint16_t parameter, uint32_t element,
                                                                          const char* reference) {
    return m_wrapped->findLightSceneNode(database, material, parameter, element, reference);
}

// The parameter stays 16 bits wide and the element 32 bits, so forwarding loses no part of either.
Ptr<scene::CLightSceneNode> CDelegatingColladaFactory::findLightSceneNode2(const CColladaDatabase& database,
                                                                           video::CMaterialRenderer* renderer,
                                                                           uint16_t parameter, uint32_t element,
                                                                           const char* reference) {
    return m_wrapped->findLightSceneNode2(database, renderer, parameter, element, reference);
}

// Description and instance are separate records, so one description can serve several instances.
// Both handles are passed by reference and not copied here.
Ptr<IParticleSystemSceneNode> CDelegatingColladaFactory::createParticleSystemSceneNode(
    const CColladaDatabase& database, video::IVideoDriver* driver, const TResRef<SParticleSystem>& description,
    const TResRef<SParticleSystemInstance>& instance, CRootSceneNode* root) {
    return m_wrapped->createParticleSystemSceneNode(database, driver, description, instance, root);
}

// Only the description's type differs from the first form; the instance record and the returned
// interface are the same, so callers can treat both kinds of system alike once created.
Ptr<IParticleSystemSceneNode> CDelegatingColladaFactory::createParticleSystemSceneNode2(
    const CColladaDatabase& database, video::IVideoDriver* driver, const TResRef<SParticleSystem2>& description,
    const TResRef<SParticleSystemInstance>& instance, CRootSceneNode* root) {
    return m_wrapped->createParticleSystemSceneNode2(database, driver, description, instance, root);
}

// The four force methods share one signature and one record type, so the entry's type does not
// show which of them fits. The caller must have chosen before calling.
Ptr<particle_system::CForceSceneNode> CDelegatingColladaFactory::createGravityForce(const CColladaDatabase& database,
                                                                                    const TResRef<SForceField>& entry) {
    return m_wrapped->createGravityForce(database, entry);
}

Ptr<particle_system::CForceSceneNode> CDelegatingColladaFactory::createWindForce(const CColladaDatabase& database,
                                                                                 const TResRef<SForceField>& entry) {
    return m_wrapped->createWindForce(database, entry);
}

// Replacing this one leaves gravity, wind and vortex forces with the wrapped factory.
Ptr<particle_system::CForceSceneNode>
CDelegatingColladaFactory::createDeflectorForce(const CColladaDatabase& database, const TResRef<SForceField>& entry) {
    return m_wrapped->createDeflectorForce(database, entry);
}

// Returns the common force node type like the other three, so the kind of force is no longer
// visible in the result's static type.
Ptr<particle_system::CForceSceneNode> CDelegatingColladaFactory::createVortexForce(const CColladaDatabase& database,
                                                                                   const TResRef<SForceField>& entry) {
    return m_wrapped->createVortexForce(database, entry);
}

} // namespace vantor::collada
