#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/collada/DatabaseRecords.h"
#include "vantor/collada/TResRef.h"

#include <functional>
#include <vector>

namespace vantor::video {
class CMaterial;
class CMaterialRenderer;
class ITexture;
class IVideoDriver;
} // namespace vantor::video
namespace vantor::scene {
class CLightSceneNode;
class ILODSelector;
class ISceneNode;
class ISceneNodeAnimator;
} // namespace vantor::scene

namespace vantor::collada {

class CAnimationPackage;
class CAnimationSet;
class CColladaCameraSceneNode;
class CColladaFactory;
class CResFile;
class CRootSceneNode;
class IMesh;
class IParticleSystemSceneNode;
struct SKeyBufferTable;
struct STrackRecord;

// The handle through which the engine uses a loaded scene database: one counted file from the cache
// and the factory that builds objects from its records. Handles are values, copied freely; the file
// stays loaded while any handle on it lives, and the last one unloads it. Results of the queries are
// views into the file's image, valid while the file is. Names compare exactly (strcmp) unless said
// otherwise; a reference string ("#" and a name) is compared without its first character.
class CColladaDatabase {
public:
    // The file from the cache (variant -1), loaded when needed; the file is null when it cannot be.
    explicit CColladaDatabase(const char* fileName, CColladaFactory* factory = nullptr);
    // The same with the name resolved next to the referencing database's file.
    CColladaDatabase(const CColladaDatabase& referencing, const char* fileName, CColladaFactory* factory = nullptr);
    // A handle on a file the caller already holds (null gives a handle without a file).
    explicit CColladaDatabase(Ptr<CResFile> file, CColladaFactory* factory = nullptr);
    // A copy takes another reference to the file and keeps the factory; kept objects stay with the
    // original.
    CColladaDatabase(const CColladaDatabase& other);
    // A move takes the other's reference and kept objects; the other is left without a file.
    CColladaDatabase(CColladaDatabase&& other) noexcept;
    CColladaDatabase& operator=(const CColladaDatabase& other);
    // The last handle besides the cache unloads the file.
    ~CColladaDatabase();

    CResFile* getFile() const { return m_file.get(); }
    CColladaFactory* getFactory() const { return m_factory; }
    const char* getFileName() const;
    TResRef<SResRoot> getRoot() const;
    // Keeps an object alive as long as this handle.
    void keepObject(Ptr<IReferenceCounted> object);

    // --- Animation ---
    const char* getVersion() const;
    TResTableRef<SAnimationClip> getAnimationClips() const;
    TResRef<SAnimationClip> getAnimationClip(int32_t index) const;
    TResRef<SAnimation> getAnimationTrack(int32_t index) const;
    // The animation set of the set record of that name, built by the factory; null when no record has it.
    Ptr<CAnimationSet> constructAnimationSet(const char* name) const;
    // The database's animation packages, and the package of that name built by the factory (null when no record
    // has it).
    TResTableRef<anim_pack::SAnimationPackage> getAnimationPackages() const;
    Ptr<CAnimationPackage> constructAnimationPackage(const char* name) const;
    // The shared-key flag, built-in clip, flags, clips and event track of the database's animation.
    TResRef<SAnimationData> getAnimationData() const;
    // A track as the key code reads it, with its class (null when the track is skipped); null for a record
    // of another file.
    const STrackRecord* getTrackRecord(int32_t index) const;
    const STrackRecord* getTrackRecord(const TResRef<SAnimation>& track) const;
    // The first segment with start <= value < end, else the last; null without segments.
    TResRef<SAnimationSegment> findAnimationSegment(int32_t value) const;
    // The key buffers of a segment whose data lies in the file; null for a streamed segment or a record of
    // another file.
    const SKeyBufferTable* getKeyBuffers(const TResRef<SAnimationSegment>& segment) const;
    TResRef<SAnimation> findAnimationTrack(const char* name) const;
    // The first track that animates the channel: kinds 1 to 4 match each other, as do 5 and 9; kinds 114 to 119
    // need the same parameter name (kinds 115 to 119 match each other), every other kind the same component.
    TResRef<SAnimation> findAnimationTrackByTarget(const char* targetName, int32_t kind, uint8_t component,
                                                   const char* secondName) const;
    TResRef<SAnimation> findAnimationTrackByTarget(const TResRef<SChannel>& channel) const;
    // The first track of the kind that animates the target, whatever its component.
    TResRef<SAnimation> findFirstAnimationTrackOfKind(const char* targetName, int32_t kind) const;
    // The first track of the kind whose second name matches without regard to case.
    TResRef<SAnimation> findAnimationTrackByNames(const char* targetName, int32_t kind, const char* secondName) const;
    // The value the database stores for a channel's target (a node's position, rotation, scale or visibility, a
    // camera or light value, a morph weight, a material parameter's values): true with its address, false
    // (null) when there is none.
    bool findAnimationTarget(const char* name, int32_t kind, uint8_t component, const char* secondName,
                             const void*& value) const;
    bool findAnimationTarget(const TResRef<SChannel>& channel, const void*& value) const;

    // Whether the database has animation: tracks or streamed animation.
    bool hasAnimation() const;

    // --- Records ---
    // Record kinds of findRecord, tried in this order.
    enum E_RECORD_KIND : uint32_t {
        ERK_TRACK = 1,
        ERK_CLIP = 2,
        ERK_IMAGE = 4,
        ERK_EFFECT = 8,
        ERK_MATERIAL = 16,
        ERK_GEOMETRY = 32,
        ERK_CONTROLLER = 64,
        ERK_VISUAL_SCENE = 128,
    };
    // The first record of that name among the kinds of the mask; the mask becomes the kind found,
    // or 0 when none has the name.
    CResRef findRecord(const char* name, uint32_t& kindMask) const;
    TResRef<SEffect> findEffect(const char* id) const;
    TResRef<SMaterial> findMaterial(const char* id) const;
    TResRef<SGeometry> findGeometry(const char* name) const;
    TResRef<SController> findController(const char* name) const;
    TResRef<SCamera> findCamera(const char* name) const;
    TResRef<SForceField> findForceField(const char* name) const;
    TResRef<SLight> findLight(const char* name) const;
    // The node with that id in the first visual scene, parent before children, children in order.
    TResRef<SNode> findNode(const char* id) const;
    // Calls visit with each node of the first visual scene in findNode's order until it answers true; answers
    // whether it did. A tree that points back up ends after as many nodes as the files could hold.
    bool visitNodes(const std::function<bool(const TResRef<SNode>&)>& visit) const;
    TResRef<SIKRecord> getIKRecord(int32_t index) const;
    // Item of entry of an IK record; null unless both indices are in range.
    TResRef<SIKItem> getIKItem(const TResRef<SIKRecord>& record, int32_t entry, int32_t item) const;

    // --- Images ---
    // The texture of an image record through the factory; null for a null record.
    Ptr<video::ITexture> constructTexture(video::IVideoDriver* driver, const TResRef<SImage>& record) const;
    // A texture for every image record in table order, appended to textures when given (else each is let go at
    // once, which leaves it with the texture manager).
    void loadImages(video::IVideoDriver* driver, std::vector<Ptr<video::ITexture>>* textures = nullptr) const;

    // --- Effects ---
    // The material renderer of the named effect, built by the factory through the driver's renderer manager
    // under the name the factory gives it (the renderer already registered under that name is answered as it
    // is). A missing effect is logged and answered with the pink wire-frame renderer "Material PinkWireFrame"
    // (with the null driver, its one renderer "NULL").
    Ptr<video::CMaterialRenderer> constructEffect(video::IVideoDriver* driver, const char* effectName,
                                                  CRootSceneNode* root = nullptr) const;
    // The same for an effect record of this database; a null record gives the pink wire-frame renderer.
    Ptr<video::CMaterialRenderer> constructEffectFromRecord(video::IVideoDriver* driver, const TResRef<SEffect>& record,
                                                            CRootSceneNode* root = nullptr) const;

    // A new instance of the material of that name, built by the factory for the driver outside any scene;
    // null when the file, the material or the factory's material is missing.
    Ptr<video::CMaterial> constructMaterial(video::IVideoDriver* driver, const char* name) const;
    // --- What loading resolved ---
    // The effect a material uses (in this file or its external effect file), or null.
    TResRef<SEffect> getMaterialEffect(const TResRef<SMaterial>& material) const;
    // The image a sampler value names (its first word), or null.
    TResRef<SImage> getSamplerImage(const TResRef<SInt32Value>& samplerValue) const;
    // Target i of a morph controller's data, or null.
    TResRef<SGeometry> getMorphTarget(const TResRef<SMorph>& morph, int32_t index) const;
    // The instance data of the node a particle system is attached to.
    CResRef getParticleInstanceData(const TResRef<SParticleNodeReference>& reference) const;
    CResRef getParticleInstanceData(const TResRef<SParticleNodeReference2>& reference) const;
    // Records the object the factory made from a record; the file keeps it until it goes.
    void registerCreatedObject(const CResRef& record, Ptr<IReferenceCounted> object) const;

    // --- Geometry ---
    // The mesh of the geometry of that name through the factory; null when there is none or it is never built.
    Ptr<IMesh> constructGeometry(video::IVideoDriver* driver, const char* name) const;
    Ptr<IMesh> constructGeometryFromRecord(video::IVideoDriver* driver, const TResRef<SGeometry>& record) const;
    // The geometry of that name in another file (named relative to this one); missing files and geometries are
    // logged.
    Ptr<IMesh> constructExternalGeometry(video::IVideoDriver* driver, const char* fileName,
                                         const char* geometryName) const;

    // --- Controllers ---
    // The mesh of the controller of that name through the factory: a skinned mesh (handed to the root, which
    // binds it to its bones once the scene is complete) or a morphing mesh (entered in the root's morphing-mesh
    // list); null for other kinds, a missing controller, or controllers that name each other in a loop.
    Ptr<IMesh> constructController(video::IVideoDriver* driver, const char* name, CRootSceneNode* root) const;
    // The mesh of a controller instance: the controller's mesh with its materials bound and its buffers set up
    // with the factory's controller settings; null when the controller cannot be built.
    Ptr<IMesh> constructControllerMesh(video::IVideoDriver* driver, const TResRef<SGeometryInstance>& instance,
                                       CRootSceneNode* root) const;
    // The node of a controller instance: its mesh drawn by the factory's skinned-mesh node (or mesh node for
    // meshes that are not skinned), with the instance's rendering layer; null without a mesh.
    Ptr<scene::ISceneNode> constructControllerInstance(video::IVideoDriver* driver,
                                                       const TResRef<SGeometryInstance>& instance,
                                                       const TResRef<SNode>& record, CRootSceneNode* root) const;

    // --- Scenes ---
    // Flags of constructScene.
    static constexpr uint32_t kSceneWithAnimator = 1;  // the database's animator plays on the root
    static constexpr uint32_t kSceneLoadingImages = 2; // every image's texture is loaded first

    // The scene of the database's scene instances under a root node of the factory: each visual scene instance
    // gives the root the scene's name and its top-level nodes as children, the nodes built through the factory
    // with their cameras and lights and their child nodes; then the root's post-build steps run. With
    // kSceneLoadingImages the textures are loaded first; with kSceneWithAnimator a database that has animation
    // gets the factory's animator on the root. Null without a file.
    Ptr<CRootSceneNode> constructScene(video::IVideoDriver* driver, uint32_t flags = 0);
    // The scene of a file opened with the factory (null: the default one); null when the file does not load.
    static Ptr<CRootSceneNode> constructSceneFromFile(video::IVideoDriver* driver, const char* fileName,
                                                      uint32_t flags = kSceneWithAnimator,
                                                      CColladaFactory* factory = nullptr);
    // A root holding only the subtree of the node of that id in the first visual scene of the file; null when
    // the file does not load or has no such node.
    static Ptr<CRootSceneNode> constructNodeSubtree(video::IVideoDriver* driver, const char* fileName,
                                                    const char* nodeId, CColladaFactory* factory = nullptr);
    // The factory's animator for the database of the file, when it has animation tracks or streamed animation;
    // null otherwise or when the file does not load.
    static Ptr<scene::ISceneNodeAnimator> constructAnimator(const char* fileName, CColladaFactory* factory = nullptr);
    // A camera or light node of the record through the factory, entered in the root's camera or light list;
    // null for a null record.
    Ptr<CColladaCameraSceneNode> constructCamera(const TResRef<SCamera>& record, CRootSceneNode* root) const;
    Ptr<scene::CLightSceneNode> constructLight(const TResRef<SLight>& record, CRootSceneNode* root) const;
    // The force node of the force entry of that name through the factory's operation for its kind, added as a
    // child of `holder` (the node whose instance names it, when given) and reading its transformation; null
    // (logged) when the entry is missing or unreadable or its kind unknown.
    Ptr<scene::ISceneNode> constructForceField(const char* name, scene::ISceneNode* holder) const;
    // The selector of a level-of-detail controller (kind 3), built by the factory on first use and kept in the
    // root, so that every node of the scene using the controller shares it; null for another controller.
    Ptr<scene::ILODSelector> constructLODSelector(const char* controllerName, CRootSceneNode* root) const;

private:
    void release();
    // What findAnimationTarget answers; null when there is none.
    const void* findAnimationTargetAddress(const char* name, int32_t kind, uint8_t component,
                                           const char* secondName) const;
    // Builds the node records of the table and their subtrees as children of the parent; false when the tree
    // holds more nodes than the files could (child tables that point back up).
    bool constructNodes(video::IVideoDriver* driver, const TResTableRef<SNode>& nodes, scene::ISceneNode* parent,
                        CRootSceneNode* root) const;
    Ptr<scene::ISceneNode> constructNode(video::IVideoDriver* driver, const TResRef<SNode>& record,
                                         CRootSceneNode* root) const;
    // A root of its own holding the node record's subtree, with the root's post-build steps run.
    Ptr<CRootSceneNode> constructSubtree(video::IVideoDriver* driver, const TResRef<SNode>& record) const;
    // The root of a node instance (kind 10): the node of its reference in this database or in its external file
    // (next to this one), with that file's animator when the factory asks for node animations; its first attached
    // object goes to the scene's root. Null when the node is missing or already being built above.
    Ptr<CRootSceneNode> constructNodeInstance(video::IVideoDriver* driver, const TResRef<SNodeInstance>& instance,
                                              CRootSceneNode* root) const;
    // The mesh of a geometry instance (local or in its external file) with its materials bound.
    Ptr<IMesh> constructGeometryMesh(video::IVideoDriver* driver, const TResRef<SGeometryInstance>& instance,
                                     CRootSceneNode* root) const;
    // The mesh node of a geometry instance with its materials bound; null when the geometry cannot be built.
    // The GNPS particle-system node of a kind-9 instance, with the instance's materials bound; null (logged)
    // when the description it names is missing or unreadable.
    Ptr<scene::ISceneNode> constructGNPSParticleSystem(video::IVideoDriver* driver,
                                                       const TResRef<SParticleSystemInstance>& instance,
                                                       CRootSceneNode* root) const;
    // The P particle-system node of a kind-8 instance (one node whatever its material bindings), with the
    // instance's materials bound; null (logged) when the description it names is missing or unreadable.
    Ptr<scene::ISceneNode> constructPParticleSystem(video::IVideoDriver* driver,
                                                    const TResRef<SParticleSystemInstance>& instance,
                                                    CRootSceneNode* root) const;
    // Gives a new particle-system node the instance's materials and binds them.
    void bindParticleMaterials(IParticleSystemSceneNode& node, video::IVideoDriver* driver,
                               const TResRef<SParticleSystemInstance>& instance) const;
    Ptr<scene::ISceneNode> constructGeometryInstance(video::IVideoDriver* driver,
                                                     const TResRef<SGeometryInstance>& instance,
                                                     const TResRef<SNode>& record, CRootSceneNode* root) const;
    // The rectangle record of that name made by the factory, with the material of its binding; null when
    // there is none.
    Ptr<scene::ISceneNode> constructRectangle(video::IVideoDriver* driver, const char* name,
                                              CRootSceneNode* root) const;
    // A level-of-detail mesh node of the instance's controller, holding the meshes of each level; null
    // without a selector.
    Ptr<scene::ISceneNode> constructLODMeshes(video::IVideoDriver* driver, const TResRef<SLODMeshes>& instance,
                                              const TResRef<SNode>& record, CRootSceneNode* root) const;
    // A level-of-detail tree node over the instance's tree of nodes; null without a selector.
    Ptr<scene::ISceneNode> constructLODTree(video::IVideoDriver* driver, const TResRef<SLODTree>& tree,
                                            CRootSceneNode* root) const;
    void bindMaterials(video::IVideoDriver* driver, const TResTableRef<SMaterialBinding>& bindings, IMesh& mesh,
                       CRootSceneNode* root) const;

    Ptr<CResFile> m_file;
    CColladaFactory* m_factory;
    std::vector<Ptr<IReferenceCounted>> m_keptObjects;
};

// The name of a reference string without its leading character; null for null or an empty text.
const char* skipReferenceMark(const char* reference);

} // namespace vantor::collada
