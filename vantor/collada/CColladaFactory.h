#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/collada/DatabaseRecords.h"
#include "vantor/collada/SEffectList.h"
#include "vantor/collada/TResRef.h"

#include <cstdint>

namespace vantor::video {
class CMaterial;
class CMaterialRenderer;
class CMaterialVertexAttributeMap;
class ITexture;
class IVideoDriver;
} // namespace vantor::video

namespace vantor::scene {
class CIKSolver;
class CLightSceneNode;
class ILODSelector;
class ISceneNode;
class ISceneNodeAnimator;
} // namespace vantor::scene

namespace vantor::collada {

class CAnimationPackage;
class CAnimationSet;
class CColladaCameraSceneNode;
class CColladaDatabase;
class CRootSceneNode;
class IMesh;
class ISceneNodeAnimator;
class IParticleSystemSceneNode;
namespace particle_system {
class CForceSceneNode;
}

// How the GPU buffers of a mesh, controller or particle system are made: the usage hint stored on the buffer
// and, when apply is set, a value handed to the buffer as well.
struct SBufferSettings {
    uint32_t usage = 0;
    uint32_t apply = 0;
    uint32_t value = 0;
};

// Turns the records of a scene database into engine objects; a program derives from it to build scenes its
// own way. Every database handle carries one: the engine's default one unless the caller gives another. Each
// building operation gets the handle of the database the record belongs to and the root of the scene being
// built. The operations are declared in a fixed order, which derived factories rely on.
class CColladaFactory {
public:
    CColladaFactory() = default;
    virtual ~CColladaFactory() = default;
    CColladaFactory(const CColladaFactory&) = delete;
    CColladaFactory& operator=(const CColladaFactory&) = delete;

    // The animator that plays a database's animation (its tracks and streamed animation) on the scene built
    // from it: by default an animator set over a new animation set of the database alone.
    virtual Ptr<scene::ISceneNodeAnimator> createAnimatorSet(const CColladaDatabase& database);
    // Whether an image's texture is named by the image's id rather than its file (default: false).
    virtual bool useImageIdAsTextureName(const CColladaDatabase& database, TResRef<SImage> image);
    // The texture of an image record: its file next to the database's file, else its bare file name, through
    // the driver's texture manager; null when neither loads.
    virtual Ptr<video::ITexture> getTexture(const CColladaDatabase& database, video::IVideoDriver* driver,
                                            TResRef<SImage> image);
    // Adds effects that the effect's material renderer is built from as well (default: none).
    virtual void collectEffects(const CColladaDatabase& database, TResRef<SEffect> effect, SEffectList& list);
    // The name under which an effect's material renderer is made (default: the effect's name).
    virtual const char* getMaterialRendererName(const CColladaDatabase& database, const char* effectName,
                                                const char* fileName);
    // Adjusts a texture after it was made from the five sampler words of its effect (default: nothing).
    virtual void configureTexture(const CColladaDatabase& database, video::ITexture* texture,
                                  const uint32_t (&samplerWords)[5]);
    // The variant whose technique row an effect uses (default: the one named "LowEnd", else 0).
    virtual int32_t selectTechniqueVariant(const CColladaDatabase& database, TResRef<SEffect> effect,
                                           TResRef<SEffectTechniqueVariants> variants);
    // Fills the technique map of an effect's profile from its variant block (default: the selected variant's row
    // when the block is in use; the map stays empty otherwise).
    virtual void getTechniqueMap(const CColladaDatabase& database, TResRef<SEffect> effect,
                                 TResRef<SEffectTechniqueVariants> variants, STechniqueMap& map);
    // The material renderer of an effect for the driver's profile, registered under getMaterialRendererName;
    // the one registered under that name already is answered as it is. Without an effect the pink wire-frame
    // renderer "Material PinkWireFrame"; with the null driver the one renderer "NULL".
    virtual Ptr<video::CMaterialRenderer> createMaterialRenderer(const CColladaDatabase& database,
                                                                 video::IVideoDriver* driver, TResRef<SEffect> effect,
                                                                 const char* effectName, const char* fileName,
                                                                 CRootSceneNode* root);
    // The option texts a programmable pass's two sources are compiled with (default: the pass's own).
    virtual void getShaderOptions(const CColladaDatabase& database, TResRef<SEffect> effect,
                                  TResRef<TEffectTechnique<SEffectPassGLES2>> technique, TResRef<SEffectPassGLES2> pass,
                                  const char*& vertexOptions, const char*& fragmentOptions);

    // GPU buffer settings of a mesh's vertex and index data (default {4, 0, 6}), of the vertex data of skin
    // and morph controllers, modular skins and the two particle-system kinds (default {2, 2, 0}).
    virtual void getMeshVertexBufferSettings(SBufferSettings& out, const CColladaDatabase& database,
                                             TResRef<SMesh> mesh);
    virtual void getMeshIndexBufferSettings(SBufferSettings& out, const CColladaDatabase& database,
                                            TResRef<SMesh> mesh);
    virtual void getControllerBufferSettings(SBufferSettings& out, const CColladaDatabase& database,
                                             TResRef<SController> controller);
    virtual void getModularSkinBufferSettings(SBufferSettings& out, const CColladaDatabase& database,
                                              TResRef<SController> controller);
    virtual void getParticleSystemBufferSettings(SBufferSettings& out, const CColladaDatabase& database,
                                                 TResRef<SParticleSystem> particleSystem);
    virtual void getParticleSystemBufferSettings2(SBufferSettings& out, const CColladaDatabase& database,
                                                  TResRef<SParticleSystem2> particleSystem);
    // Whether the meshes made from one geometry share their mesh buffers (default: true).
    virtual bool shareMeshBuffers(const CColladaDatabase& database, TResRef<SMesh> mesh);
    // The flags passed with the buffer settings above (default: 1).
    virtual uint32_t getControllerBufferFlag(const CColladaDatabase& database, TResRef<SController> controller);
    virtual uint32_t getModularSkinBufferFlag(const CColladaDatabase& database, TResRef<SController> controller);
    virtual uint32_t getParticleSystemBufferFlag(const CColladaDatabase& database,
                                                 TResRef<SParticleSystem> particleSystem);
    virtual uint32_t getParticleSystemBufferFlag2(const CColladaDatabase& database,
                                                  TResRef<SParticleSystem2> particleSystem);

    // Whether scene construction loads the animations of the nodes (default: true).
    virtual bool shouldLoadNodeAnimations();
    // Animator kinds of createAnimator.
    enum E_ANIMATOR_KIND : int32_t {
        EAK_ANIMATOR_SET = 0,
        EAK_SNAPSHOT = 1,
        EAK_BLENDER = 2,
        EAK_SYNCHRONIZED_BLENDER = 3,
        EAK_TRACK_BLENDER = 4,
    };
    // A new animator of the kind: an animator set, a snapshot or a synchronized blender over the set, a blender
    // or a track blender (the set is not used); null for other kinds.
    virtual Ptr<ISceneNodeAnimator> createAnimator(const CColladaDatabase& database,
                                                   const Ptr<CAnimationSet>& animationSet, int32_t kind);
    // An animation set of the record's library files, each named relative to the database's folder, compiled.
    virtual Ptr<CAnimationSet> createAnimationSet(const CColladaDatabase& database,
                                                  const TResRef<SAnimationSetRecord>& record);
    // The animation package of a packed package record: its clips resolved and its controllers made.
    virtual Ptr<CAnimationPackage> createAnimationPackage(const CColladaDatabase& database,
                                                          const TResRef<anim_pack::SAnimationPackage>& record);

    // The engine's factory, made on first use and kept to the end of the program.
    static CColladaFactory* getDefault();
    // Makes the factory (kept by the caller until replaced) the one databases without a factory of their own
    // use; null puts the engine's own back.
    static void setDefault(CColladaFactory* factory);

    virtual Ptr<CRootSceneNode> createRootSceneNode(const CColladaDatabase& database);
    // A plain collada node for a node record.
    virtual Ptr<scene::ISceneNode> createNode(const CColladaDatabase& database, const TResRef<SNode>& record,
                                              CRootSceneNode* root);
    // The node of a node record flagged as a billboard.
    virtual Ptr<scene::ISceneNode> createBillboardSceneNode(const CColladaDatabase& database,
                                                            const TResRef<SNode>& record, CRootSceneNode* root);
    // The description of the IK chain an IK set-up record names: null without a record, for a disabled
    // set-up, a chain type other than 1 or other than one chain name; otherwise the type's default joints
    // refined by the set-up's enabled constraints (axes from the database's IK record, limits kept inside
    // the default ranges). Constraints naming a joint or degree of freedom outside the chain are skipped.
    virtual Ptr<scene::CIKSolver> createIKSolver(const CColladaDatabase& database, const TResRef<SIKSetup>& record);
    virtual Ptr<CColladaCameraSceneNode> createCamera(const CColladaDatabase& database, const TResRef<SCamera>& record,
                                                      CRootSceneNode* root);
    virtual Ptr<scene::CLightSceneNode> createLight(const CColladaDatabase& database, const TResRef<SLight>& record,
                                                    CRootSceneNode* root);
    // The static mesh of a geometry record, built with the mesh buffer settings and sharing choice above.
    virtual Ptr<IMesh> createMesh(const CColladaDatabase& database, video::IVideoDriver* driver,
                                  const TResRef<SGeometry>& record);
    // The node that draws a mesh of a node record (a collada mesh node).
    virtual Ptr<scene::ISceneNode> createMeshSceneNode(const CColladaDatabase& database, const Ptr<IMesh>& mesh,
                                                       const TResRef<SNode>& record);
    // The mesh of a skin controller (keepDefault: software skinning reuses its result within a frame), of a
    // morph controller, and the node that draws a skinned mesh.
    virtual Ptr<IMesh> createSkinnedMesh(const CColladaDatabase& database, video::IVideoDriver* driver,
                                         const TResRef<SController>& record, CRootSceneNode* root);
    virtual Ptr<IMesh> createMorphingMesh(const CColladaDatabase& database, video::IVideoDriver* driver,
                                          const TResRef<SController>& record, CRootSceneNode* root);
    virtual Ptr<scene::ISceneNode> createSkinnedMeshSceneNode(const CColladaDatabase& database, const Ptr<IMesh>& mesh,
                                                              const TResRef<SNode>& record);
    // A modular character of its definition record, bound to the root's skeleton, and its node.
    virtual Ptr<IMesh> createModularSkinnedMesh(const CColladaDatabase& database, video::IVideoDriver* driver,
                                                const TResRef<SModularSkin>& record, CRootSceneNode* root);
    virtual Ptr<scene::ISceneNode> createModularSkinnedMeshSceneNode(const CColladaDatabase& database,
                                                                     const Ptr<IMesh>& mesh,
                                                                     const TResRef<SNode>& record);
    // Which streams of mesh buffer `bufferIndex` feed the passes of the material's renderer, from the binding's
    // attribute table for the driver's profile; cached in the binding (the database keeps it) unless rebuild
    // asks for a new one, which is then returned without replacing the cache. Null when the binding has no table
    // for the driver's profile or the material has no renderer.
    virtual Ptr<video::CMaterialVertexAttributeMap>
    getMaterialVertexAttributeMap(const CColladaDatabase& database, video::IVideoDriver* driver,
                                  const TResRef<SMaterialBinding>& binding, IMesh* mesh, video::CMaterial* material,
                                  uint32_t bufferIndex, bool rebuild);

    // The instance of a material record that a scene's meshes share: a material of its effect's renderer
    // (createMaterialRenderer) with the record's values (createMaterialFromRenderer).
    virtual Ptr<video::CMaterial> createMaterial(const CColladaDatabase& database, video::IVideoDriver* driver,
                                                 const TResRef<SMaterial>& record, CRootSceneNode* root);
    // A new material of the renderer with the values, textures and technique of the material record.
    virtual Ptr<video::CMaterial> createMaterialFromRenderer(const CColladaDatabase& database,
                                                             const Ptr<video::CMaterialRenderer>& renderer,
                                                             const TResRef<SMaterial>& record, CRootSceneNode* root);
    // The screen-aligned rectangle of a rectangle record (the index-th of the database's rectangles), with the
    // attributes "Width", "Height" and "VColor"; the database gives it its material.
    virtual Ptr<scene::ISceneNode> createRectangleSceneNode(const CColladaDatabase& database,
                                                            video::IVideoDriver* driver,
                                                            const TResRef<SRectangle>& record, int32_t index,
                                                            CRootSceneNode* root);
    // The level-of-detail selector of a controller of kind 3: distance ranges (selector kind 0) or projected
    // areas (1) over its L - 1 thresholds and margins; null for another kind or data that does not hold them.
    virtual Ptr<scene::ILODSelector> createLODSelector(const CColladaDatabase& database,
                                                       const TResRef<SController>& record);

    // The light node a material's light parameter names ("#" and a node name, or the name alone), looked up by
    // name in the device's scene manager; null when there is none or the node named is not a light. A scene
    // resolves the references its own lights do not answer through these, one for material parameters and one
    // for material renderer parameters.
    virtual Ptr<scene::CLightSceneNode> findLightSceneNode(const CColladaDatabase& database, video::CMaterial* material,
                                                           uint16_t parameter, uint32_t element, const char* reference);
    virtual Ptr<scene::CLightSceneNode> findLightSceneNode2(const CColladaDatabase& database,
                                                            video::CMaterialRenderer* renderer, uint16_t parameter,
                                                            uint32_t element, const char* reference);

    // The force node of a force entry of each kind; null (logged) when the entry's value block does not lie
    // whole inside the database.
    virtual Ptr<particle_system::CForceSceneNode> createGravityForce(const CColladaDatabase& database,
                                                                     const TResRef<SForceField>& entry);
    virtual Ptr<particle_system::CForceSceneNode> createWindForce(const CColladaDatabase& database,
                                                                  const TResRef<SForceField>& entry);
    virtual Ptr<particle_system::CForceSceneNode> createDeflectorForce(const CColladaDatabase& database,
                                                                       const TResRef<SForceField>& entry);
    virtual Ptr<particle_system::CForceSceneNode> createVortexForce(const CColladaDatabase& database,
                                                                    const TResRef<SForceField>& entry);

    // The P particle-system node of a kind-8 instance over its description, its system built (billboards on the
    // default quad, or copies of the geometry of the node the description names when its kind is 2); the scene
    // owner keeps it in its particle list. Null (logged) when a pointer or a count of the description or the
    // instance does not lie whole inside the database.
    virtual Ptr<IParticleSystemSceneNode>
    createParticleSystemSceneNode(const CColladaDatabase& database, video::IVideoDriver* driver,
                                  const TResRef<SParticleSystem>& description,
                                  const TResRef<SParticleSystemInstance>& instance, CRootSceneNode* root);
    // The GNPS particle-system node of a kind-9 instance over its description, its system built (billboards on
    // the default quad, or copies of the instance node's geometry) and its context set from the description's
    // flags and orientation block; the scene owner keeps it in its particle list. Null (logged) when a pointer
    // or a count of the description or the instance does not lie whole inside the database.
    virtual Ptr<IParticleSystemSceneNode>
    createParticleSystemSceneNode2(const CColladaDatabase& database, video::IVideoDriver* driver,
                                   const TResRef<SParticleSystem2>& description,
                                   const TResRef<SParticleSystemInstance>& instance, CRootSceneNode* root);
};

} // namespace vantor::collada
