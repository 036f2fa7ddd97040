/*
 * Ties an object's collision bodies to its scene node and switches their collision on and off.
 * CreateData reads the triangles, the first Init has the physics world build bodies from them, and
 * the triangles are then dropped, so CreateData has to come before that Init. The other methods
 * mostly walk m_bodies, a list of pointers the component does not own. Collision is turned off in
 * two ways: Reset, an unloaded node or an invisible owner take the bodies out of the world, while
 * SetEnabled leaves them there and zeroes their group and mask.
 */
#include "Objects/CCollisionComponent.h"

#include "GameThread/GameThreadState.h"
#include "Level/CCollisionObject.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Objects/CGameObject.h"
#include "Objects/CollisionMeshFile.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentCollision.h"
#include "Objects/Records/CComponentHealth.h"
#include "Physics/BulletVectors.h"
#include "Physics/CPhysicsWorld.h"
#include "Player/CHealthComponent.h"

#include "vantor/CDevice.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>

#include <algorithm>

// The owner must still be alive here, because the health component is looked up through it.
CCollisionComponent::~CCollisionComponent() {
    for (CCollisionObject* body : m_bodies) {
        body->RemoveFromWorld();
        body->SetOwner(nullptr);
        body->SetComponent(nullptr);
    }
    // Its zones may also have listed it (they follow their objects), so it always leaves the set.
    if (CLevel* level = GetLevel()) {
        level->GetCollisionZoneSet().RemoveComponent(this);
    }
    // Otherwise the health component would keep a pointer to a destroyed listener.
    if (auto* health = static_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
        health->RemoveDeathListener(this);
    }
}

const CComponentCollision* CCollisionComponent::GetCollisionData() const {
    return ComponentDataCast<CComponentCollision>(m_data);
}

bool CCollisionComponent::IsStatic() const {
    const CComponentCollision* data = GetCollisionData();
    return data != nullptr && data->isStatic;
}

// Missing data counts as dynamic here, in line with IsStatic, which is false without data.
bool CCollisionComponent::IsDynamicOrFlagged() const {
    const CComponentCollision* data = GetCollisionData();
    return data == nullptr || !data->isStatic || data->flag1;
}

void CCollisionComponent::CreateData(CDataStream* stream) {
    // The base call comes first because GetCollisionData below reads the record it sets up. The
    // groups are cleared before the early return, so a repeated call never keeps old triangles.
    IComponent::CreateData(stream);
    m_triangleGroups.clear();
    const CComponentCollision* data = GetCollisionData();
    vantor::CDevice* device = GetEngineDevice();
    vantor::io::IFileSystem* fileSystem = device != nullptr ? device->getFileSystem() : nullptr;
    if (data == nullptr || fileSystem == nullptr) {
        return;
    }
    LoadCollisionMesh(*fileSystem, std::string_view(data->modelFile.c_str(), data->modelFile.size()), m_triangleGroups);
}

// May run again: the node lookup, the zone listing and the building of bodies happen once, behind
// m_initialised, while the listener, the sync and the visibility check are repeated.
void CCollisionComponent::Init() {
    if (!m_initialised) {
        const CComponentCollision* data = GetCollisionData();
        if (data != nullptr && !data->links.empty()) {
            const vantor::Ptr<vantor::scene::ISceneNode> ownerNode = m_owner->GetSceneNode();
            // Only the first link is looked up, by name below the owner's node; without an owner
            // node the result is null.
            m_linkedNode = ownerNode ? ownerNode->getSceneNodeFromName(data->links.front().nodeName.c_str()) : nullptr;
        }
        if (CLevel* level = GetLevel()) {
            const CZone* zone = m_owner->GetZone();
            // An object without a zone is listed under index 0; a zone with a negative index keeps
            // the component out of the set.
            const int32_t index = zone != nullptr ? zone->GetCollisionZoneIndex() : 0;
            if (index >= 0) {
                level->GetCollisionZoneSet().AddComponent(index, this);
            }
        }
        if (CPhysicsWorld* world = CPhysicsWorld::Get()) {
            // The triangle groups must still be filled at this point, since the world builds the
            // bodies from them.
            world->CreateMeshCollisionObject(this);
        }
    }
    if (auto* health = static_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
        health->AddDeathListener(this);
    }
    SyncBodiesToNode();
    m_initialised = true;
    // The meshes are built once in the component's life.
    m_triangleGroups.clear();
    // clear alone would keep the vector's capacity, so this asks for the memory back as well.
    m_triangleGroups.shrink_to_fit();
    // Comes after the bodies are built, so they exist and OnSceneNodeLoaded can add them to the
    // world later.
    if (!m_owner->IsVisible()) {
        RemoveBodiesFromWorld();
    }
}

// Works in one direction only: an enabled component's bodies are not put back here.
void CCollisionComponent::Reset() {
    if (!m_enabled) {
        RemoveBodiesFromWorld();
    }
}

void CCollisionComponent::Update(int /*elapsedMs*/) {
    SyncBodiesToNode();
}

void CCollisionComponent::OnSceneNodeLoaded() {
    for (CCollisionObject* body : m_bodies) {
        body->ResolveNode();
        body->AddToWorld();
    }
}

void CCollisionComponent::OnSceneNodeUnloaded() {
    RemoveBodiesFromWorld();
}

void CCollisionComponent::RemoveBodiesFromWorld() {
    for (CCollisionObject* body : m_bodies) {
        body->RemoveFromWorld();
    }
}

void CCollisionComponent::SetEnabled(bool enabled) {
    if (const auto* health = static_cast<const CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
        const CComponentHealth* record = ComponentDataCast<CComponentHealth>(health->GetData());
        // Returns before m_enabled changes, so the flag and the bodies' filters stay in agreement.
        if (record != nullptr && record->keepCorpse) {
            return;
        }
    }
    // More than a shortcut: disabling twice would save the zeroed pair over the real one. A body
    // with group 4 and mask 2 would then get 0 and 0 back on enabling.
    if (enabled == m_enabled) {
        return;
    }
    m_enabled = enabled;
    for (CCollisionObject* body : m_bodies) {
        if (enabled) {
            body->RestoreGroupAndMask();
        } else {
            body->SetGroupAndMask(0, 0, true);
        }
    }
}

void CCollisionComponent::SyncBodiesToNode() {
    const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode();
    if (IsStatic() || !node) {
        return;
    }
    // The absolute transforms are refreshed first; otherwise the bodies would follow the place the
    // node had before its latest move.
    node->updateAbsolutePositionTree(true);
    for (CCollisionObject* body : m_bodies) {
        body->SyncToNode();
    }
}

vantor::core::aabbox3df CCollisionComponent::GetWorldBox() const {
    // Starts empty so that the first point alone sets the box and the origin is not drawn in.
    // Bodies covering x from 0 to 2 and from 5 to 6 give a box from 0 to 6.
    vantor::core::aabbox3df box = vantor::core::aabbox3df::empty();
    for (const CCollisionObject* body : m_bodies) {
        const btCollisionObject* object = body->GetBulletObject();
        if (object == nullptr || object->getCollisionShape() == nullptr) {
            continue;
        }
        btVector3 minimum;
        btVector3 maximum;
        object->getCollisionShape()->getAabb(object->getWorldTransform(), minimum, maximum);
        box.addInternalPoint(FromBullet(minimum));
        box.addInternalPoint(FromBullet(maximum));
    }
    if (box.isEmpty()) {
        box.reset(m_owner->GetPosition());
    }
    return box;
}

CCollisionObject* CCollisionComponent::FindBodyByGroup(uint16_t mask) const {
    for (CCollisionObject* body : m_bodies) {
        // One shared bit is enough: group 6 matches mask 4. A body with group 0 never matches,
        // whatever the mask.
        if ((body->GetCollisionGroup() & mask) != 0) {
            return body;
        }
    }
    return nullptr;
}

void CCollisionComponent::SetCollisionFilter(uint16_t group, uint16_t mask) {
    m_hasOwnFilter = true;
    m_ownGroup = group;
    m_ownMask = mask;
    ApplyCollisionFilter(group, mask);
}

void CCollisionComponent::ApplyCollisionFilter(uint16_t group, uint16_t mask) {
    for (CCollisionObject* body : m_bodies) {
        body->SetGroupAndMask(group, mask, true);
    }
}

// The own filter set by SetCollisionFilter stays recorded, so HasOwnCollisionFilter remains true
// after this.
void CCollisionComponent::RestoreCollisionFilter() {
    for (CCollisionObject* body : m_bodies) {
        body->RestoreGroupAndMask();
    }
}

// Compares pointers without touching the body, and an unlisted body changes nothing. It must not
// be called from inside a loop over m_bodies, because erasing invalidates the iterators.
void CCollisionComponent::ForgetBody(const CCollisionObject* body) {
    m_bodies.erase(std::remove(m_bodies.begin(), m_bodies.end(), body), m_bodies.end());
}
