/*
 * Keeps the lists of what belongs to one scene built from a database and connects the parts that
 * refer to each other. While the scene is being built, skinned meshes and light parameters wait in
 * lists; bindSkinnedMeshes and resolveLightParameters work these off once the nodes they name can
 * be found. Materials are made through the database's factory and shared by id. Animation runs
 * either in onAnimate or, in the mode for drawn scenes, on registration with the time last stored.
 * The destructor undoes the links that lead back to this node.
 */
#include "vantor/collada/CRootSceneNode.h"

#include "vantor/collada/CColladaCameraSceneNode.h"
#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/CMorphingMesh.h"
#include "vantor/collada/CSkinnedMesh.h"
#include "vantor/io/IAttributes.h"
#include "vantor/os/Printer.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICullingDataConsumer.h"
#include "vantor/scene/ISceneNodeAnimator.h"
#include "vantor/video/CMaterialRenderer.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

namespace vantor::collada {

namespace {

// strcasecmp must not be given null, and a missing name matches nothing, not even another missing
// name.
bool equalsIgnoringCase(const char* text, const char* name) {
    return text != nullptr && name != nullptr && strcasecmp(text, name) == 0;
}

} // namespace

CRootSceneNode::CRootSceneNode(const CColladaDatabase& database) : CColladaSceneNode(database, TResRef<SNode>()) {}

// The meshes are held by plain pointers and lead back to this node, so they are detached first.
// detachRoot must not call removeMorphingMesh, which would change the list during the walk. The IK
// animator is detached while this node still exists.
CRootSceneNode::~CRootSceneNode() {
    for (CMorphingMesh* mesh : m_morphingMeshes) {
        mesh->detachRoot();
    }
    removeAll();
    if (m_ikAnimator) {
        m_ikAnimator->onDetach(this);
        m_ikAnimator = nullptr;
    }
    // Materials that outlive the scene must not call back into it.
    for (const SMaterialInstance& instance : m_materials) {
        // A material that has been given another owner in the meantime keeps it.
        if (instance.material->getOwner() == this) {
            instance.material->setOwner(nullptr);
        }
    }
}

// Before bindSkinnedMeshes has run, the mesh is only kept in a list, because the tree may still be
// incomplete. Afterwards it gets its root at once.
void CRootSceneNode::addSkinnedMesh(const Ptr<CSkinnedMesh>& mesh) {
    if (m_built) {
        mesh->setRootNode(this);
    } else {
        m_waitingSkinnedMeshes.push_back(mesh);
    }
}

// The list does not own its meshes, so a mesh has to be taken out before it is destroyed. A mesh
// that is not listed changes nothing.
void CRootSceneNode::removeMorphingMesh(const CMorphingMesh* mesh) {
    std::erase(m_morphingMeshes, mesh);
}

CMorphingMesh* CRootSceneNode::findMorphingMesh(const char* id) const {
    for (CMorphingMesh* mesh : m_morphingMeshes) {
        if (id != nullptr && std::strcmp(mesh->getId(), id) == 0) {
            return mesh;
        }
    }
    return nullptr;
}

// The first match wins, and upper and lower case are treated as equal, as for cameras and particle
// systems. Lights and morphing meshes are compared exactly.
Ptr<IRootAttachment> CRootSceneNode::findAttached(const char* name) const {
    for (const Ptr<IRootAttachment>& object : m_attachedObjects) {
        if (equalsIgnoringCase(object->getUID(), name)) {
            return object;
        }
    }
    return nullptr;
}

Ptr<CColladaCameraSceneNode> CRootSceneNode::findCamera(const char* name) const {
    for (const Ptr<CColladaCameraSceneNode>& camera : m_cameras) {
        if (equalsIgnoringCase(camera->getUID(), name)) {
            return camera;
        }
    }
    return nullptr;
}

Ptr<IParticleSystemSceneNode> CRootSceneNode::findParticleSystem(const char* name) const {
    for (const Ptr<IParticleSystemSceneNode>& node : m_particleSystems) {
        if (equalsIgnoringCase(node->getUID(), name)) {
            return node;
        }
    }
    return nullptr;
}

void CRootSceneNode::attachParticleForces() {
    for (const Ptr<IParticleSystemSceneNode>& node : m_particleSystems) {
        node->attachForces(this);
    }
}

Ptr<scene::CLightSceneNode> CRootSceneNode::findLight(const char* name) const {
    for (const Ptr<scene::CLightSceneNode>& light : m_lights) {
        if (name != nullptr && std::strcmp(light->getUID(), name) == 0) {
            return light;
        }
    }
    return nullptr;
}

// Instances are shared by id, not by record: a second record with the same id gets the material
// made for the first. A record without an id gets none, as it could not be found again.
Ptr<video::CMaterial> CRootSceneNode::getMaterialInstance(const TResRef<SMaterial>& record,
                                                          video::IVideoDriver* driver) {
    const char* name = record.get(SMaterial::id);
    if (name == nullptr) {
        return nullptr;
    }
    for (const SMaterialInstance& instance : m_materials) {
        const char* cached = instance.record.get(SMaterial::id);
        if (cached != nullptr && std::strcmp(cached, name) == 0) {
            return instance.material;
        }
    }
    // The driver is needed only to create a material, so a call with a null driver works as a
    // plain lookup of existing ones.
    if (driver == nullptr || m_database.getFactory() == nullptr) {
        return nullptr;
    }
    Ptr<video::CMaterial> material = m_database.getFactory()->createMaterial(m_database, driver, record, this);
    // Only a material that was really made is stored, so a failed attempt is repeated on the next
    // call.
    if (material) {
        m_materials.push_back({record, material});
    }
    return material;
}

Ptr<video::CMaterial> CRootSceneNode::getMaterialInstanceByName(const char* name, video::IVideoDriver* driver) {
    const TResRef<SMaterial> record = m_database.findMaterial(name);
    return record ? getMaterialInstance(record, driver) : nullptr;
}

// After this the next request for the same id creates a new material, because the list is the only
// place where instances are looked up.
void CRootSceneNode::removeMaterialInstance(const video::CMaterial* material) {
    const auto found = std::find_if(m_materials.begin(), m_materials.end(),
                                    [material](const SMaterialInstance& entry) { return entry.material == material; });
    if (found != m_materials.end()) {
        m_materials.erase(found);
    }
}

// Finishes the scene once its nodes exist; the order of the steps matters.
void CRootSceneNode::bindSkinnedMeshes() {
    for (const Ptr<CColladaCameraSceneNode>& camera : m_cameras) {
        const char* target = skipReferenceMark(camera->getCameraRecord().get(SCamera::target));
        if (target != nullptr) {
            camera->setTargetNode(getSceneNodeFromUID(target));
        }
    }
    for (const Ptr<IRootAttachment>& object : m_attachedObjects) {
        object->onAttachToRoot(this);
    }
    // Absolute positions are brought up to date before the waiting meshes receive their root, so
    // that they do not meet outdated node positions.
    updateAbsolutePositionTree(true);
    for (const Ptr<CSkinnedMesh>& mesh : m_waitingSkinnedMeshes) {
        mesh->setRootNode(this);
    }
    m_waitingSkinnedMeshes.clear();
    updateBoundingBoxFromChildren();
    setFlags(getFlags() | scene::ESNF_BOX_STALE);
    // Set at the very end: from now on addSkinnedMesh no longer queues but binds directly.
    m_built = true;
}

// Exactly one of material and renderer is set in an entry, and resolveLightParameters chooses by
// that. A null reference is refused because the entry keeps the text as a string of its own.
void CRootSceneNode::addLightParameter(const Ptr<video::CMaterial>& material, uint16_t parameter, uint32_t element,
                                       const char* reference) {
    if (material && reference != nullptr) {
        m_pendingLightParameters.push_back({material, nullptr, parameter, element, reference});
    }
}

void CRootSceneNode::addLightParameter(const Ptr<video::CMaterialRenderer>& renderer, uint16_t parameter,
                                       uint32_t element, const char* reference) {
    if (renderer && reference != nullptr) {
        m_pendingLightParameters.push_back({nullptr, renderer, parameter, element, reference});
    }
}

Ptr<scene::CLightSceneNode> CRootSceneNode::findLightFor(const SPendingLightParameter& entry) const {
    // "#lamp" is first looked up as "lamp" among this scene's lights. If that fails, or the mark
    // is missing, the factory is asked with the full reference, mark included.
    if (entry.reference.starts_with('#')) {
        if (Ptr<scene::CLightSceneNode> light = findLight(entry.reference.c_str() + 1)) {
            return light;
        }
    }
    CColladaFactory* factory = m_database.getFactory();
    if (factory == nullptr) {
        return nullptr;
    }
    return entry.renderer ? factory->findLightSceneNode2(m_database, entry.renderer.get(), entry.parameter,
                                                         entry.element, entry.reference.c_str())
                          : factory->findLightSceneNode(m_database, entry.material.get(), entry.parameter,
                                                        entry.element, entry.reference.c_str());
}

void CRootSceneNode::resolveLightParameters() {
    std::vector<SPendingLightParameter> pending;
    // The list is emptied before the work starts, so entries added meanwhile go into a fresh list
    // and do not disturb the loop. Each entry is tried once; one that fails is logged and dropped.
    pending.swap(m_pendingLightParameters);
    for (const SPendingLightParameter& entry : pending) {
        const Ptr<scene::CLightSceneNode> light = findLightFor(entry);
        if (!light) {
            os::Printer::log("failed to resolve light parameter", ELL_ERROR);
            continue;
        }
        // A light without a parent is not in the tree yet. Adding it gives it a parent, so a later
        // entry that gets the same light does not add it again.
        if (light->getParent() == nullptr) {
            addChild(light);
            addLight(light);
        }
        if (entry.renderer) {
            entry.renderer->setParameterLight(entry.parameter, entry.element, light->getLight().get());
        } else {
            entry.material->setParameterLight(entry.parameter, entry.element, light->getLight().get());
        }
    }
}

void CRootSceneNode::setIKAnimator(const Ptr<scene::ISceneNodeAnimator>& animator) {
    m_ikAnimator = animator;
}

// The root has no node record of its own to take an id from, so the database's file name serves
// instead.
const char* CRootSceneNode::getUID() const {
    return m_database.getFileName();
}

// The index follows the order of creation, and removing an instance moves the later ones down:
// after the first of three is removed, the old index 2 is 1.
Ptr<video::CMaterial> CRootSceneNode::getMaterial(uint32_t index) {
    return index < m_materials.size() ? m_materials[index].material : nullptr;
}

void CRootSceneNode::getCullingData(scene::ICullingDataConsumer& consumer) {
    if (m_animationMode == kAnimateWhenDrawn) {
        consumer.consume(this, nullptr);
    }
}

void CRootSceneNode::setAutomaticCulling(const void* /*cullingData*/, scene::E_CULLING_TYPE type) {
    m_automaticCulling = type;
}

scene::E_CULLING_TYPE CRootSceneNode::getAutomaticCulling(const void* /*cullingData*/) const {
    return m_automaticCulling;
}

bool CRootSceneNode::onRegisterSceneNodeInternal(const void* /*context*/) {
    if (m_animationMode == kAnimateWhenDrawn) {
        // The walk calls this node's onAnimate too, which only runs animators in the other mode.
        m_animationMode = kAnimateAlways;
        // Uses the time kept by the last onAnimate. The mode has to be set back afterwards;
        // leaving early between the two assignments would make the scene animate on every
        // onAnimate from then on.
        animateSubtree(m_lastAnimationTime);
        m_animationMode = kAnimateWhenDrawn;
    }
    return true;
}

// In the other mode only the time is stored. After calls with 16 and 33 and then one registration,
// the subtree is animated once, with 33.
void CRootSceneNode::onAnimate(float elapsedMs) {
    if (m_animationMode == kAnimateAlways) {
        CColladaSceneNode::onAnimate(elapsedMs);
        // The IK animator is queued with the scene manager rather than run here, after the
        // ordinary animation; without a manager it is left out.
        if (m_ikAnimator && getSceneManager() != nullptr) {
            getSceneManager()->queueIKAnimator(m_ikAnimator);
        }
    }
    m_lastAnimationTime = elapsedMs;
}

void CRootSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const {
    CColladaSceneNode::serializeAttributes(out, options);
    if (out != nullptr) {
        // A missing file name is written as an empty text, so the attribute is present whenever
        // there is an output.
        const char* source = m_database.getFileName();
        out->addString("Source", source != nullptr ? source : "");
    }
}

} // namespace vantor::collada
