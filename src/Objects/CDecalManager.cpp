/*
 * Manages a fixed pool of decals that share one texture and one material, and puts marks on
 * collision triangles near a point. Setup fills the pool; AddDecal collects and filters triangles,
 * claims a slot and builds the mark there. Update ages the marks and also picks the slot that
 * AddDecal may take over once the pool is full, so it has to run regularly. m_activeCount must
 * agree with the decals' active flags, because it decides between looking for a free slot and
 * recycling one.
 */
#include "Objects/CDecalManager.h"

#include "Data/GameTexture.h"
#include "Level/CLevel.h"
#include "Level/CPhysicsBody.h"
#include "Objects/CCollisionComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentCollision.h"
#include "Render/CClientGeometrySceneNode.h"
#include "Render/CVeskSceneManager.h"

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"

#include <cmath>

CDecalManager* CDecalManager::s_instance = nullptr;

namespace {

// A movable object's collision data: the second of its flags (static) clear.
bool IsMovableCollisionOwner(const CGameObject& object) {
    // The cast relies on whatever is registered under COMPONENT_COLLISION being a
    // CCollisionComponent. Objects without collision data count as not movable.
    const auto* collision = static_cast<const CCollisionComponent*>(object.GetComponent(COMPONENT_COLLISION));
    const CComponentCollision* data = collision != nullptr ? collision->GetCollisionData() : nullptr;
    return data != nullptr && !data->isStatic;
}

// What a decal on the collision object follows: its game object and the mesh's own node.
SDecalAttachment AttachmentOf(const SPhysicsUserData* user) {
    SDecalAttachment attachment;
    CGameObject* owner = GetGameObjectOfCollider(user);
    if (owner == nullptr) {
        return attachment;
    }
    attachment.object = owner->GetHandle();
    // The pointer is read as a CPhysicsBody for this kind alone, so the cast must stay behind the
    // test; other kinds attach to the object without a node.
    if (user->kind == SPhysicsUserData::KIND_COLLISION_OBJECT) {
        attachment.node = static_cast<const CPhysicsBody*>(user->pointer)->GetNode();
    }
    return attachment;
}

} // namespace

CDecalManager::CDecalManager() {
    s_instance = this;
}

CDecalManager::~CDecalManager() {
    // Another manager may have taken over the pointer since, and its registration must survive
    // this destructor.
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

void CDecalManager::Init() {
    m_texture = nullptr;
    m_material = nullptr;
    m_decals.clear();
    s_instance = this;
    // Disabled and with no capacity, the manager refuses every AddDecal until Setup has run.
    m_enabled = false;
    m_activeCount = 0;
    m_capacity = 0;
    m_recycleIndex = -1;
    m_initialised = true;
}

void CDecalManager::Setup(int32_t count, bool enabled) {
    // A count below 1 is ignored altogether: the present pool, texture and material remain.
    if (count < 1) {
        return;
    }
    // The old nodes belong to the old scene; the list only lets go of them.
    m_decals.clear();
    m_texture = nullptr;
    m_material = nullptr;
    m_enabled = enabled;
    m_capacity = count;
    m_recycleIndex = -1;
    m_decals.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        m_decals.push_back(vantor::Ptr<cdecal>(new cdecal));
    }
    m_activeCount = 0;
    m_texture = LoadGameTexture(kTextureFile, false);

    CVeskSceneManager* scene = GetVeskSceneManager();
    vantor::video::IVideoDriver* driver = scene != nullptr ? scene->getVideoDriver() : nullptr;
    if (driver != nullptr) {
        const vantor::collada::CColladaDatabase database(kEffectFile);
        if (const vantor::Ptr<vantor::video::CMaterialRenderer> renderer = database.constructEffect(driver, kEffectName)) {
            m_material = vantor::video::CMaterial::allocate(renderer, "");
            const uint8_t technique = renderer->getTechniqueID(kTechnique);
            // An effect lacking this technique is still used, with the technique the material
            // already has.
            if (technique != vantor::video::CMaterialRenderer::kNoTechnique) {
                m_material->setTechnique(technique);
            }
            // Without a texture parameter the material stays untextured.
            CClientGeometrySceneNode::BindTexture(m_material.get(), m_texture.get());
        }
    }
    // This also runs when there is no driver or the effect could not be built; the decals then
    // receive a null material.
    for (const vantor::Ptr<cdecal>& decal : m_decals) {
        decal->Init(m_material);
    }
}

int32_t CDecalManager::AddDecal(const vantor::core::vector3df& position, const vantor::core::vector3df& normal,
                                int32_t kind, float size) {
    using vantor::core::vector3df;
    // Written as a negated comparison so that a NaN size is refused too.
    if (!m_enabled || m_capacity < 1 || kind < 0 || !(size > 0.0f)) {
        return -1;
    }
    // Nobody to see it: the lift needs the player, the drawing a camera.
    const CLevel* level = GetLevel();
    const CVeskSceneManager* scene = GetVeskSceneManager();
    if (level == nullptr || level->GetPlayer() == nullptr || scene == nullptr || !scene->getActiveCamera()) {
        return -1;
    }
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    if (physics == nullptr) {
        return -1;
    }
    // r is the inradius of an equilateral triangle with side h. A size of 2 gives h = 0.8 and r of
    // about 0.23, so the search box is about 0.46 wide.
    const float h = 0.4f * size;
    const float r = 0.5f * h * std::tan(3.14159265f / 6.0f);
    const vector3df extent(r, r, r);
    physics->CollectMeshTriangles(m_found, {position - extent, position + extent}, kQueryGroup, kQueryMask);
    if (m_found.triangles.empty()) {
        return -1;
    }
    m_kept.clear();
    for (size_t i = 0; i < m_found.triangles.size(); ++i) {
        // Drops triangles whose normal points the same way as the given one; those at a right
        // angle, with a product of 0, stay. The four lists run in parallel, so an entry must go
        // into all of them.
        if (m_found.normals[i].dotProduct(normal) <= 0.0f) {
            m_kept.triangles.push_back(m_found.triangles[i]);
            m_kept.normals.push_back(m_found.normals[i]);
            m_kept.objects.push_back(m_found.objects[i]);
            m_kept.materials.push_back(m_found.materials[i]);
        }
    }
    if (m_kept.triangles.empty()) {
        return -1;
    }
    // A new mark never lands on an existing one.
    for (const vantor::Ptr<cdecal>& decal : m_decals) {
        // The squared radii are added, which is a tighter limit than the sum of the radii: with
        // 0.3 and 0.4, marks may be 0.5 apart and not 0.7.
        if (decal->IsActive() &&
            position.getDistanceFromSQ(decal->GetDecalPosition()) < r * r + decal->GetSquaredInradius()) {
            return -1;
        }
    }
    int32_t index = -1;
    if (m_activeCount < m_capacity) {
        for (size_t i = 0; i < m_decals.size(); ++i) {
            if (!m_decals[i]->IsActive()) {
                index = static_cast<int32_t>(i);
                break;
            }
        }
        if (index == -1) {
            return -1;
        }
    } else {
        // The slot comes from the last Update. If the pool fills up before any Update has run, it
        // is still -1 and the mark is refused. The upper bound covers a list emptied by Clear.
        if (m_recycleIndex < 0 || m_recycleIndex >= static_cast<int32_t>(m_decals.size())) {
            return -1;
        }
        index = m_recycleIndex;
        m_decals[static_cast<size_t>(index)]->SetActive(false);
        // Balanced by the increment at the end, so recycling leaves the count at capacity.
        --m_activeCount;
    }

    // The first triangle's object, unless a movable object is hit too: the mark then follows that one.
    // One attachment serves the local position and the pieces alike.
    const SPhysicsUserData* attachedTo = m_kept.objects.front();
    const SPhysicsUserData* previous = nullptr;
    for (const SPhysicsUserData* object : m_kept.objects) {
        // Skips runs of triangles from one object to save lookups. An object that turns up again
        // later is merely tested once more.
        if (object == nullptr || object == previous) {
            continue;
        }
        previous = object;
        const CGameObject* owner = GetGameObjectOfCollider(object);
        if (owner != nullptr && IsMovableCollisionOwner(*owner)) {
            attachedTo = object;
            break;
        }
    }

    cdecal& decal = *m_decals[static_cast<size_t>(index)];
    decal.ClearGeometry();
    decal.SetActive(true);
    decal.SetLifetime(cdecal::kLifetimeMs);
    decal.SetSize(size);
    decal.SetPosition(position, AttachmentOf(attachedTo));
    decal.SetDirection(normal);
    decal.SetKind(kind);
    decal.BuildGeometry(m_kept);
    decal.SetVisibleFlag(true);
    ++m_activeCount;
    return index;
}

void CDecalManager::Update(int32_t elapsedMs) {
    if (!m_enabled) {
        return;
    }
    // Chosen afresh each frame as the active decal with the least time left. On a tie the lower
    // index wins: lifetimes of 900, 300 and 300 select index 1.
    m_recycleIndex = -1;
    for (size_t i = 0; i < m_decals.size(); ++i) {
        cdecal& decal = *m_decals[i];
        decal.Update(elapsedMs);
        if (!decal.IsActive()) {
            continue;
        }
        // A lifetime of exactly 0 still counts as alive. An expired decal frees its slot and is
        // not considered for recycling.
        if (decal.GetLifetime() < 0) {
            decal.SetActive(false);
            --m_activeCount;
        } else if (m_recycleIndex == -1 ||
                   decal.GetLifetime() < m_decals[static_cast<size_t>(m_recycleIndex)]->GetLifetime()) {
            m_recycleIndex = static_cast<int32_t>(i);
        }
    }
}

// Flags, capacity and counters keep their values, but with an empty list AddDecal finds no slot
// and returns -1 until Setup fills it again. The global pointer is withdrawn as well, and Setup
// does not restore it; Init does.
void CDecalManager::Clear() {
    m_decals.clear();
    m_decals.shrink_to_fit();
    m_texture = nullptr;
    m_material = nullptr;
    if (s_instance == this) {
        s_instance = nullptr;
    }
}
