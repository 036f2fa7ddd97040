#pragma once

#include "vantor/collada/CColladaCameraSceneNode.h"
#include "vantor/collada/CColladaSceneNode.h"
#include "vantor/collada/IParticleSystemSceneNode.h"
#include "vantor/scene/CLightSceneNode.h"
#include "vantor/scene/ILODSelector.h"
#include "vantor/video/CMaterial.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vantor::video {
class CMaterialRenderer;
class IVideoDriver;
} // namespace vantor::video

namespace vantor::scene {
class ISceneNodeAnimator;
}

namespace vantor::collada {

class CMorphingMesh;
class CRootSceneNode;
class CSkinnedMesh;

// An object the factory hands to a root while it builds a scene, told about the root once the scene is built.
class IRootAttachment : public virtual IReferenceCounted {
public:
    virtual const char* getUID() const = 0;
    virtual void onAttachToRoot(CRootSceneNode* root) = 0;
};

// The node that owns a scene built from a scene database: the registries the scene's nodes are entered in
// while it is built (cameras, lights, attached objects, the material instances its meshes share, the light
// parameters waiting for their lights) and the two post-build steps that tie them together. It is the owner of
// the material instances it caches: one whose last other holder lets go is dropped from the cache.
class CRootSceneNode : public CColladaSceneNode, public video::IMaterialOwner {
public:
    // Animation modes: animate in the scene's animation pass, or only while the root is drawn.
    static constexpr int32_t kAnimateWhenDrawn = 0;
    static constexpr int32_t kAnimateAlways = 1;

    explicit CRootSceneNode(const CColladaDatabase& database);
    ~CRootSceneNode() override;

    // --- Registries, filled while the scene is built ---
    void addAttachedObject(const Ptr<IRootAttachment>& object) { m_attachedObjects.push_back(object); }
    void addCamera(const Ptr<CColladaCameraSceneNode>& camera) { m_cameras.push_back(camera); }
    void addLight(const Ptr<scene::CLightSceneNode>& light) { m_lights.push_back(light); }
    // The level-of-detail selectors of the scene, one per controller record, shared by the nodes that use it.
    void addLODSelector(const void* controller, const Ptr<scene::ILODSelector>& selector) {
        m_lodSelectors[controller] = selector;
    }
    Ptr<scene::ILODSelector> findLODSelector(const void* controller) const {
        const auto found = m_lodSelectors.find(controller);
        return found != m_lodSelectors.end() ? found->second : nullptr;
    }

    // The first attached object or camera whose UID equals the name ignoring case; null when none does.
    Ptr<IRootAttachment> findAttached(const char* name) const;
    Ptr<CColladaCameraSceneNode> findCamera(const char* name) const;
    // The scene's particle-system nodes, where animation finds them by UID ignoring case.
    void addParticleSystem(const Ptr<IParticleSystemSceneNode>& node) { m_particleSystems.push_back(node); }
    Ptr<IParticleSystemSceneNode> findParticleSystem(const char* name) const;
    const std::vector<Ptr<IParticleSystemSceneNode>>& getParticleSystems() const { return m_particleSystems; }
    // Hands each particle system the force nodes its instance names under this root; once, after the scene
    // is built.
    void attachParticleForces();
    // The first light whose UID equals the name exactly.
    Ptr<scene::CLightSceneNode> findLight(const char* name) const;
    const std::vector<Ptr<CColladaCameraSceneNode>>& getCameras() const { return m_cameras; }
    const std::vector<Ptr<scene::CLightSceneNode>>& getLights() const { return m_lights; }
    const std::vector<Ptr<IRootAttachment>>& getAttachedObjects() const { return m_attachedObjects; }

    // The scene's instance of a material record (matched by the record's name); without one, a new instance
    // is built through the database's factory when a driver is given, and kept.
    Ptr<video::CMaterial> getMaterialInstance(const TResRef<SMaterial>& record, video::IVideoDriver* driver);
    Ptr<video::CMaterial> getMaterialInstanceByName(const char* name, video::IVideoDriver* driver);
    void removeMaterialInstance(const video::CMaterial* material);
    // Called by a cached material whose last holder besides this root lets go: the root drops it.
    void releaseMaterial(video::CMaterial* material) override { removeMaterialInstance(material); }
    // Keeps another database loaded as long as the scene (one whose records the scene uses, such as an external
    // material file).
    void keepDatabase(const CColladaDatabase& database) { m_keptDatabases.push_back(database); }

    // Skinned meshes of the scene find their bones under this root: a mesh added before the scene is complete
    // waits (held) until bindSkinnedMeshes binds it.
    void addSkinnedMesh(const Ptr<CSkinnedMesh>& mesh);
    // The scene's morphing meshes, where animation finds them by id; the meshes are not held, and forget the root
    // when it goes first.
    void addMorphingMesh(CMorphingMesh* mesh) { m_morphingMeshes.push_back(mesh); }
    void removeMorphingMesh(const CMorphingMesh* mesh);
    CMorphingMesh* findMorphingMesh(const char* id) const;

    // First post-build step: each camera follows the node its record names (case-insensitive UID under this
    // root; none when no node has it), the attached objects are told about the root, the subtree's
    // transformations are brought up to date, the waiting skinned meshes are bound to the root and the root's
    // box becomes the union of its children's.
    void bindSkinnedMeshes();
    bool isBuilt() const { return m_built; }

    // A light parameter element of a material or material renderer that names a light node ("#" and the light's
    // UID, or a reference the factory resolves); bound once the scene is built.
    void addLightParameter(const Ptr<video::CMaterial>& material, uint16_t parameter, uint32_t element,
                           const char* reference);
    void addLightParameter(const Ptr<video::CMaterialRenderer>& renderer, uint16_t parameter, uint32_t element,
                           const char* reference);
    // Second post-build step: binds each waiting light parameter to its light, the scene's own light of that UID
    // when the reference is "#" and a UID, else the light node the factory finds. A light node that is in no
    // tree yet becomes a child of this root and one of its lights. References that name no light are logged and
    // skipped; the waiting list is emptied.
    void resolveLightParameters();

    // The scene's inverse-kinematics animator, queued with the scene manager after each animation of the root.
    void setIKAnimator(const Ptr<scene::ISceneNodeAnimator>& animator);
    const Ptr<scene::ISceneNodeAnimator>& getIKAnimator() const { return m_ikAnimator; }
    // An object the scene keeps alive with one of its nodes, for the factory's own use.
    void keepObject(scene::ISceneNode* node, const Ptr<IReferenceCounted>& object) {
        m_keptObjects.push_back({node, object});
    }

    // --- Scene node ---
    uint32_t getType() const override { return ESNT_COLLADA_ROOT; }
    // The database file's name.
    const char* getUID() const override;
    // The n-th cached material instance, or null.
    Ptr<video::CMaterial> getMaterial(uint32_t index) override;
    uint32_t getMaterialCount() const override { return static_cast<uint32_t>(m_materials.size()); }
    // Only a root that animates when drawn takes part in culling itself.
    void getCullingData(scene::ICullingDataConsumer& consumer) override;
    void setAutomaticCulling(const void* cullingData, scene::E_CULLING_TYPE type) override;
    scene::E_CULLING_TYPE getAutomaticCulling(const void* cullingData = nullptr) const override;
    // A root that animates when drawn animates its subtree with the last animation time here.
    bool onRegisterSceneNodeInternal(const void* context) override;
    // Runs the root's animators (when it animates always) and keeps the time.
    void onAnimate(float elapsedMs) override;
    // The node's attributes and "Source", the database file's name.
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;

    void setAnimationMode(int32_t mode) { m_animationMode = mode; }
    int32_t getAnimationMode() const { return m_animationMode; }

private:
    struct SMaterialInstance {
        TResRef<SMaterial> record;
        Ptr<video::CMaterial> material;
    };
    // A light parameter waiting for the scene to be built; exactly one of the targets is set.
    struct SPendingLightParameter {
        Ptr<video::CMaterial> material;
        Ptr<video::CMaterialRenderer> renderer;
        uint16_t parameter = 0;
        uint32_t element = 0;
        std::string reference;
    };
    struct SKeptObject {
        scene::ISceneNode* node = nullptr;
        Ptr<IReferenceCounted> object;
    };

    // The light node a waiting parameter names, or null.
    Ptr<scene::CLightSceneNode> findLightFor(const SPendingLightParameter& entry) const;

    // Declared first, so that it goes last.
    std::vector<CColladaDatabase> m_keptDatabases;
    std::vector<Ptr<IRootAttachment>> m_attachedObjects;
    std::vector<Ptr<CColladaCameraSceneNode>> m_cameras;
    std::vector<Ptr<IParticleSystemSceneNode>> m_particleSystems;
    std::vector<SMaterialInstance> m_materials;
    std::vector<Ptr<scene::CLightSceneNode>> m_lights;
    std::map<const void*, Ptr<scene::ILODSelector>> m_lodSelectors;
    std::vector<Ptr<CSkinnedMesh>> m_waitingSkinnedMeshes;
    std::vector<CMorphingMesh*> m_morphingMeshes;
    std::vector<SPendingLightParameter> m_pendingLightParameters;
    std::vector<SKeptObject> m_keptObjects;
    Ptr<scene::ISceneNodeAnimator> m_ikAnimator;
    bool m_built = false;
    int32_t m_animationMode = kAnimateAlways;
    scene::E_CULLING_TYPE m_automaticCulling = scene::EAC_OFF;
    float m_lastAnimationTime = 0.0f;
};

} // namespace vantor::collada
