/*
 * Drives a level object through its component list: AddComponent fills the list and sets type
 * shortcuts or flags, and the per-frame passes, messages, events and contact reports then walk or
 * use them. A frame takes PreUpdate, Update and PostUpdate; Update first follows a parent's node,
 * then runs events, components, materials, shadow lights and contacts. Contacts recorded by
 * AddTouchingObject during the physics step wait in a list until UpdateTouchingObjects turns them
 * into begin and end calls. SetActive sets the flags and sends messages that lead to LoadSceneNode
 * or UnloadSceneNode, which borrow a node from the level's pool and give it back. The forwarding
 * methods at the end accept objects that lack the component and then answer with a neutral value
 * or do nothing.
 */
#include "Objects/CGameObject.h"

#include "AI/CActorsCollisionComponent.h"
#include "AI/CDroneAIComponent.h"
#include "AI/CEnemyGroupComponent.h"
#include "Anim/CAnimationComponent.h"
#include "Device/DeviceOptions.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/CLightComponent.h"
#include "Level/CZone.h"
#include "Objects/CCollisionComponent.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"
#include "Physics/CPhysicsWorld.h"
#include "Player/CHealthComponent.h"
#include "Player/CTargetableComponent.h"
#include "Player/PlayerComponent.h"

#include "vantor/core/QuaternionFromMatrix.h"

namespace {
// The program-wide object-id counter; the game never resets it.
int32_t s_nextUniqueId = CGameObject::kFirstUniqueId;
} // namespace

CGameObject::CGameObject(int32_t templateId)
    : m_handleSlot(CHandleTable::Get().Add(this, EHandleKind::GameObject)), m_templateId(templateId) {
    // The id is still -1 here, so the handle table knows the object under -1 until SetId replaces
    // it.
    CHandleTable::Get().SetObjectId(m_handleSlot, m_id);
    Reset();
}

void CGameObject::SetId(int32_t id) {
    m_id = id;
    CHandleTable::Get().SetObjectId(m_handleSlot, id);
}

int32_t CGameObject::NewUniqueId() {
    return s_nextUniqueId++;
}

void CGameObject::ResetUniqueIds() {
    s_nextUniqueId = kFirstUniqueId;
}

// --- Components ------------------------------------------------------------------------------------

void CGameObject::AddComponent(IComponent* component) {
    // Null is refused at the door because the per-frame walks call the listed components without
    // testing them.
    if (component == nullptr) {
        return;
    }
    // List order is call order: components added earlier are updated earlier in each pass, and
    // GetComponent finds them first.
    m_components.push_back(component);
    // A type id does not promise the class: a library record can give a type the factory builds as a plain
    // component, so the typed shortcuts are set only when the component really is of that class.
    switch (component->GetTypeId()) {
    // If a second component of a cached type is added, the shortcut moves to the later one, while
    // GetComponent still returns the first. A failed cast leaves the shortcut null, so the
    // forwarding methods treat the object as having no such component.
    case COMPONENT_ANIMATED:
        m_animation = dynamic_cast<CAnimationComponent*>(component);
        break;
    case COMPONENT_ACTORS_COLLISION:
        m_actorsCollision = component;
        break;
    case COMPONENT_STATE_SET:
        m_stateSet = component;
        break;
    case COMPONENT_HEALTH:
        m_health = dynamic_cast<CHealthComponent*>(component);
        break;
    case COMPONENT_BREAKABLE:
        m_breakable = component;
        break;
    case COMPONENT_MOTION:
        m_motion = component;
        break;
    case COMPONENT_COLLISION:
        m_collision = dynamic_cast<CCollisionComponent*>(component);
        break;
    case COMPONENT_AIR_NAVIGATION:
        m_airNavigation = component;
        break;
    case COMPONENT_GROUND_NAVIGATION:
        m_groundNavigation = component;
        break;
    case COMPONENT_AWARENESS:
        m_awareness = component;
        break;
    case COMPONENT_INTERACTIVE:
        m_interactive = component;
        break;
    case COMPONENT_ACTOR:
        m_actor = component;
        break;
    case COMPONENT_HFSM:
        m_hfsm = component;
        break;
    case COMPONENT_TARGETABLE:
        m_targetable = dynamic_cast<CTargetableComponent*>(component);
        break;
    case COMPONENT_PHYSICS_OBJECT:
        m_physicsObject = component;
        break;
    case COMPONENT_VEHICLE_CAR:
        m_car = component;
        break;
    case COMPONENT_PLAYER:
        // From here on GetUpperEventManager picks the global manager instead of the zone, and
        // IsInvisible reads the player's counter instead of the object's own flag.
        m_isPlayer = true;
        // Kind 1 is the player's: its team for the AI's friend-or-foe tests and its class for the director's
        // attack slots, which exist only for targets of kind 1.
        m_team = static_cast<uint8_t>((m_team & 0x80) | 1);
        // The mask keeps the top bit and replaces the low seven: 0x83 becomes 0x81 and 0x05
        // becomes 0x01.
        m_targetClass = static_cast<uint8_t>((m_targetClass & 0x80) | 1);
        break;
    case COMPONENT_REMOTE_PLAYER:
        m_isRemotePlayer = true;
        break;
    case COMPONENT_NPC:
        m_hasNpc = true;
        break;
    case COMPONENT_PHYSICS_RAGDOLL:
        m_hadRagdoll = true;
        break;
    default:
        break;
    }
}

IComponent* CGameObject::GetComponent(int32_t typeId) const {
    for (IComponent* component : m_components) {
        if (component != nullptr && component->GetTypeId() == typeId) {
            return component;
        }
    }
    return nullptr;
}

// Mirrors the pointer cases of AddComponent, so a new cached pointer needs a case in both. The
// component list is untouched, and so are the flags AddComponent sets (player, remote player, NPC,
// ragdoll) and the team and target class.
void CGameObject::ClearComponentCache(int32_t typeId) {
    switch (typeId) {
    case COMPONENT_ANIMATED:
        m_animation = nullptr;
        break;
    case COMPONENT_ACTORS_COLLISION:
        m_actorsCollision = nullptr;
        break;
    case COMPONENT_STATE_SET:
        m_stateSet = nullptr;
        break;
    case COMPONENT_HEALTH:
        m_health = nullptr;
        break;
    case COMPONENT_BREAKABLE:
        m_breakable = nullptr;
        break;
    case COMPONENT_MOTION:
        m_motion = nullptr;
        break;
    case COMPONENT_COLLISION:
        m_collision = nullptr;
        break;
    case COMPONENT_AIR_NAVIGATION:
        m_airNavigation = nullptr;
        break;
    case COMPONENT_GROUND_NAVIGATION:
        m_groundNavigation = nullptr;
        break;
    case COMPONENT_AWARENESS:
        m_awareness = nullptr;
        break;
    case COMPONENT_INTERACTIVE:
        m_interactive = nullptr;
        break;
    case COMPONENT_ACTOR:
        m_actor = nullptr;
        break;
    case COMPONENT_HFSM:
        m_hfsm = nullptr;
        break;
    case COMPONENT_TARGETABLE:
        m_targetable = nullptr;
        break;
    case COMPONENT_PHYSICS_OBJECT:
        m_physicsObject = nullptr;
        break;
    case COMPONENT_VEHICLE_CAR:
        m_car = nullptr;
        break;
    default:
        break;
    }
}

// --- Messages --------------------------------------------------------------------------------------

void CGameObject::SendMessage(int message, void* parameter) {
    // The object acts before its listeners hear the message, so a listener to a load or unload
    // message finds the scene node already switched over.
    switch (message) {
    case MSG_LOAD_SCENE_NODE:
        // A hidden object ignores the load request, but its listeners are still told.
        if (m_visible) {
            LoadSceneNode();
        }
        break;
    case MSG_UNLOAD_SCENE_NODE:
        UnloadSceneNode();
        break;
    case MSG_VISIBILITY:
        // The parameter points to a bool; a null parameter counts as false and unloads.
        if (parameter != nullptr && *static_cast<const bool*>(parameter)) {
            // Loading waits until the zone has an active count of at least 1; an object without a
            // zone loads at once. Unloading has no such condition.
            if (m_zone == nullptr || m_zone->GetActiveCount() >= 1) {
                LoadSceneNode();
            }
        } else {
            UnloadSceneNode();
        }
        break;
    default:
        break;
    }
    // The count is read again after each call: a listener that removes itself moves the last one
    // into its place, which this walk then skips.
    for (int i = 0; i < m_listeners.GetCount(); ++i) {
        IComponent* listener = m_listeners.Get(i);
        if (listener->IsEnabled()) {
            listener->OnMessage(message, parameter);
        }
    }
}

// --- Events ----------------------------------------------------------------------------------------

EventManager* CGameObject::GetUpperEventManager() const {
    // The choice is made afresh on each call from the player flag and the current zone. A removal
    // therefore reaches the manager that holds the subscription only while both are as they were
    // when it was added, or once the subscription has been moved along with them.
    if (m_isPlayer || m_zone == nullptr) {
        return GlobalEventManager::Get();
    }
    return m_zone;
}

void CGameObject::OnReceiverAdded(int32_t eventId, bool isFirst) {
    // The object registers once per event id however many components want it: with three
    // subscribers to one id, only the first addition and the last removal go upwards.
    if (!isFirst) {
        return;
    }
    if (EventManager* upper = GetUpperEventManager()) {
        upper->AddReceiver(eventId, this);
    }
}

void CGameObject::OnReceiverRemoved(int32_t eventId, bool isLast) {
    if (!isLast) {
        return;
    }
    if (EventManager* upper = GetUpperEventManager()) {
        upper->RemoveReceiver(eventId, this);
    }
}

void CGameObject::OnEvent(const EventRecord* event, EventManager* /*sender*/) {
    DispatchEvent(event);
}

void CGameObject::DispatchEvent(const EventRecord* event) {
    // An event that arrives while the object is inactive is dropped, not kept for later.
    if (m_active && event != nullptr) {
        SendEvent(*event);
    }
}

// --- Per-frame passes ------------------------------------------------------------------------------

void CGameObject::PreUpdate() {
    // Taken before the components can move the object, so position minus previous position covers
    // the movement since this pass.
    m_previousPosition = m_position;
    // AddComponent may reallocate the list, so a component must not add another to the same object
    // from inside this walk or the similar ones below.
    for (IComponent* component : m_components) {
        if (component->IsEnabled()) {
            component->PreUpdate();
        }
    }
}

void CGameObject::Update(int elapsedMs) {
    if (!m_active) {
        return;
    }
    // This comes first so that the frame start position and the components' updates already see
    // where the parent's node has carried the object.
    if (HasParentLink() && m_sceneNode) {
        UpdatePositionZone(m_sceneNode->getAbsolutePosition());
        // The object takes the node's world rotation; the node itself is left as it is.
        m_rotation = m_sceneNode->getAbsoluteTransformation().getRotationDegrees();
        SetAxesFromMatrix(RotationMatrix(m_rotation));
    }
    m_frameStartPosition = m_position;
    // The base call has to be qualified, because Update(int) in this class hides the base's Update
    // without parameters.
    EventManager::Update();
    m_totalTime += elapsedMs;
    for (IComponent* component : m_components) {
        if (component->IsEnabled()) {
            component->Update(elapsedMs);
        }
    }
    UpdateMaterials(elapsedMs);
    // The fraction is the time left times the stored inverse, so it falls as the blend goes on:
    // with 500 ms left, 16 ms elapsed and an inverse of 0.001 it is 0.484. The last step can land
    // at or just below zero (10 ms left gives -0.006), after which this test ends the stepping.
    if (m_lightmapBlendTimeMs > 0) {
        m_lightmapBlendTimeMs -= elapsedMs;
        StepLightmapBlend(static_cast<float>(m_lightmapBlendTimeMs) * m_lightmapBlendInverseDuration);
    }
    UpdateShadowVolumeLights();
    UpdateTouchingObjects();
    UpdateBlendFactor(elapsedMs);
}

void CGameObject::PostUpdate() {
    // The flag is read again here, so an object switched off since its Update gets no PostUpdate.
    if (!m_active) {
        return;
    }
    for (IComponent* component : m_components) {
        if (component->IsEnabled()) {
            component->PostUpdate();
        }
    }
}

void CGameObject::OnNodesChanged() {
    for (IComponent* component : m_components) {
        // Disabled components are told too, unlike in the per-frame passes, so they hold no
        // outdated nodes when enabled later.
        component->OnNodesChanged();
    }
    // Set after the components have reacted, so a move they make here does not count as movement
    // of the frame.
    m_previousPosition = m_position;
}

// --- Touching objects ------------------------------------------------------------------------------

void CGameObject::SetCollisionTracking(bool on) {
    // The physics step adds to the contact list, possibly on its worker thread, so the list may be
    // changed here only while that step is not running.
    CPhysicsWorld::AssertIdle();
    if (on == m_collisionTracking) {
        return;
    }
    m_collisionTracking = on;
    if (on) {
        m_touchingObjects.reserve(3);
    } else {
        m_touchingObjects.clear();
        // A counter tells the walk in UpdateTouchingObjects more than the flag could: a callback
        // may switch tracking off and on again, which leaves the flag as it was although the
        // entries are gone.
        ++m_trackingGeneration;
    }
}

void CGameObject::AddTouchingObject(CGameObject* other) {
    if (!m_collisionTracking) {
        return;
    }
    // A contact without an object is recorded under an empty handle, and its begin and end are
    // reported with null.
    const ObjectHandle handle = other != nullptr ? other->GetHandle() : ObjectHandle();
    bool found = false;
    for (const auto& entry : m_touchingObjects) {
        if (entry->other == handle) {
            // A contact that goes on only refreshes its entry, so it does not begin again.
            entry->touched = true;
            found = true;
        }
    }
    if (!found) {
        m_touchingObjects.push_back(std::make_unique<CollidingObject>(CollidingObject{true, true, handle}));
    }
}

// An entry lives as long as the physics step keeps marking it between calls. For a contact seen in
// one step only, the first call reports the begin and clears the mark, and the second finds no
// mark, reports the end and removes the entry.
void CGameObject::UpdateTouchingObjects() {
    CPhysicsWorld::AssertIdle();
    if (!m_collisionTracking) {
        return;
    }
    const uint32_t generation = m_trackingGeneration;
    // The count is fixed before any callback runs, so contacts added by a callback go to the end
    // of the list and wait for the next call.
    size_t remaining = m_touchingObjects.size();
    size_t index = 0;
    while (remaining > 0) {
        // Entries are allocated one by one, so this pointer stays valid even if a callback adds a
        // contact and the vector reallocates.
        CollidingObject* entry = m_touchingObjects[index].get();
        if (entry->isNew) {
            OnCollisionBegin(entry->other.Get());
            if (generation != m_trackingGeneration) {
                return; // tracking was switched off: the entries are gone
            }
            entry->isNew = false;
        }
        if (entry->touched) {
            entry->touched = false;
            // The index moves on only past an entry that stays. After an erase the next entry
            // slides into the same index: with A, B and C, removing B at index 1 puts C there for
            // the next round.
            ++index;
            --remaining;
            continue;
        }
        OnCollisionEnd(entry->other.Get());
        // Checked before the erase, since switching tracking off in the callback has already
        // emptied the list and the index would point past its end.
        if (generation != m_trackingGeneration) {
            return;
        }
        m_touchingObjects.erase(m_touchingObjects.begin() + static_cast<std::ptrdiff_t>(index));
        --remaining;
    }
}

void CGameObject::OnCollisionBegin(CGameObject* other) {
    // Goes to disabled components as well; the other object may be null when it went away during
    // the contact.
    for (IComponent* component : m_components) {
        component->OnCollisionBegin(other);
    }
}

void CGameObject::OnCollisionEnd(CGameObject* other) {
    for (IComponent* component : m_components) {
        component->OnCollisionEnd(other);
    }
}

// --- Activation and visibility ---------------------------------------------------------------------

void CGameObject::SetNodeVisibility(bool on) {
    if (m_sceneNode) {
        m_sceneNode->setVisible(on);
    }
}

void CGameObject::SetActive(bool on) {
    if (on == m_active) {
        return;
    }
    // The lock blocks only switching on; a locked object can still be switched off.
    if (on && m_activationLocked) {
        return;
    }
    SetNodeVisibility(on);
    // Both flags must be set before the messages go out, because the load message is ignored while
    // the object is not visible.
    m_visible = on;
    m_active = on;
    // In an active zone the load or unload message comes first, and the visibility message after
    // it finds the node already switched, so the node work is done once. In an idle zone only the
    // visibility message is sent: it can unload the node but not load it.
    if (m_zone != nullptr && m_zone->GetActiveCount() > 0) {
        SendMessage(on ? MSG_LOAD_SCENE_NODE : MSG_UNLOAD_SCENE_NODE, nullptr);
    }
    // Listeners get the address of this local, so they must read it during the call and not keep
    // the pointer.
    bool visibility = on;
    SendMessage(MSG_VISIBILITY, &visibility);
    for (const std::unique_ptr<CCoverPoint>& point : m_coverPoints) {
        point->SetEnabled(on);
    }
}

// Changes only what is drawn: no messages are sent and the node stays loaded. The flag is
// remembered, so a node loaded later takes it over.
void CGameObject::SetNodeVisible(bool on) {
    SetNodeVisibility(on);
    m_visible = on;
}

void CGameObject::SetAttachedNodesVisible(bool visible) {
    for (const vantor::Ptr<vantor::scene::ISceneNode>& node : m_attachedNodes) {
        node->setVisible(visible);
    }
}

bool CGameObject::IsInvisible() const {
    // For a player the counter alone decides, and the flag set by SetInvisible is not looked at.
    if (m_isPlayer) {
        const auto* player = static_cast<const PlayerComponent*>(GetComponent(COMPONENT_PLAYER));
        return player != nullptr && player->GetInvisibilityCounter() > 0;
    }
    return m_invisible;
}

// --- Scene node ------------------------------------------------------------------------------------

void CGameObject::AttachSceneNode(const vantor::Ptr<vantor::scene::ISceneNode>& node) {
    // A null node is accepted and simply unbinds the current one.
    m_sceneNode = node;
    if (!node) {
        return;
    }
    node->setID(m_id);
    node->setPosition(m_position);
    node->setScale(m_scale);
    vantor::core::quaternion rotation;
    QuaternionFromMatrix(rotation, RotationMatrix(m_rotation));
    node->setRotation(rotation);
}

// Gives the new node the object's present transform and id before binding it, so it appears where
// the old one was. The old node is only let go of here, not taken out of its scene parent. Null
// unbinds.
void CGameObject::SwapSceneNode(const vantor::Ptr<vantor::scene::ISceneNode>& node) {
    if (node) {
        vantor::core::quaternion rotation;
        GetRotationQuat(rotation);
        node->setPosition(m_position);
        node->setRotation(rotation);
        node->setScale(m_scale);
        node->setID(m_id);
    }
    m_sceneNode = node;
}

void CGameObject::LoadSceneNode() {
    if (m_sceneNodeLoaded) {
        return;
    }
    // Set before the components are called, so a further load request from inside their callbacks
    // returns at once.
    m_sceneNodeLoaded = true;
    // Only an object with a pool index and no node borrows one; an object that owns its node just
    // has its components told.
    if (m_nodePoolIndex >= 0 && !m_sceneNode) {
        if (CLevel* level = GetLevel()) {
            vantor::Ptr<vantor::scene::ISceneNode> node = level->AcquirePooledSceneNode(m_nodePoolIndex);
            if (node) {
                // The list gathered here is valid only while the node is borrowed; UnloadSceneNode
                // empties it again.
                CollectShadowVolumeNodes(*node);
                AttachSceneNode(node);
                if (m_zone != nullptr && m_zone->GetSceneNode()) {
                    m_zone->GetSceneNode()->addChild(node);
                } else {
                    AddToSceneRoot(node);
                }
                // A pooled node may carry the visibility of an earlier use, so the object's own
                // state is applied.
                node->setVisible(m_visible);
            }
        }
    }
    // Components are called even when the pool gave no node, so they must be ready for a null
    // scene node.
    for (IComponent* component : m_components) {
        component->OnSceneNodeLoaded();
    }
}

void CGameObject::CollectShadowVolumeNodes(vantor::scene::ISceneNode& root) {
    const DeviceOptions* options = DeviceOptions::GetInstance();
    // Without device options, shadows are shown.
    const bool shadows = options == nullptr || options->shadows;
    root.walkSubtree([&](vantor::scene::ISceneNode& node) {
        if (node.getType() == vantor::scene::ESNT_SHADOW_VOLUME) {
            if (auto* shadow = dynamic_cast<vantor::scene::CShadowVolumeSceneNode*>(&node)) {
                shadow->setVisible(shadows);
                // Shadow nodes are listed even when the setting hides them;
                // UpdateShadowVolumeLights then skips them by their visible flag.
                m_shadowVolumeNodes.emplace_back(shadow);
            }
        }
        return vantor::scene::EWalk::Continue;
    });
}

void CGameObject::UpdateShadowVolumeLights() {
    constexpr uint32_t kShown = vantor::scene::ESNF_VISIBLE | vantor::scene::ESNF_PARENT_VISIBLE;
    for (const vantor::Ptr<vantor::scene::CShadowVolumeSceneNode>& shadow : m_shadowVolumeNodes) {
        // Both bits are required: a shadow under a hidden parent is not drawn either, so its
        // volume need not be rebuilt.
        if ((shadow->getFlags() & kShown) != kShown) {
            continue;
        }
        std::vector<vantor::Ptr<vantor::video::CLight>>& lights = shadow->getLights();
        // This is the node's own list, held by reference. Emptying it drops last frame's light, so
        // when no light is found the volumes are rebuilt with none.
        lights.clear();
        const CGameObject* light = m_zone != nullptr ? m_zone->FindNearestLight(*this) : nullptr;
        const auto* component = light != nullptr
                                    ? static_cast<const CLightComponent*>(light->GetComponent(CLightComponent::kTypeId))
                                    : nullptr;
        if (component != nullptr && component->GetLightNode()) {
            lights.push_back(component->GetLightNode()->getLight());
        }
        shadow->rebuildVolumes();
    }
}

void CGameObject::UnloadSceneNode() {
    if (!m_sceneNodeLoaded) {
        return;
    }
    m_sceneNodeLoaded = false;
    // Components are told while the node is still bound, so they can detach what they hung on it.
    for (IComponent* component : m_components) {
        component->OnSceneNodeUnloaded();
    }
    ClearMaterialPacks();
    // A node the object owns stays bound; only a pooled one is handed back.
    if (m_nodePoolIndex < 0 || !m_sceneNode) {
        return;
    }
    if (CLevel* level = GetLevel()) {
        level->ReleasePooledSceneNode(m_nodePoolIndex, m_sceneNode);
    }
    m_sceneNode = nullptr;
    // These nodes belong to the tree just given back; keeping them would let this object go on
    // changing shadows that another may be using.
    m_shadowVolumeNodes.clear();
}

// --- Forwarding to components ----------------------------------------------------------------------

float CGameObject::GetHealth() const {
    return m_health != nullptr ? m_health->GetHealth() : 0.0f;
}

float CGameObject::GetMaxHealth() const {
    return m_health != nullptr ? m_health->GetMaxHealth() : 0.0f;
}

void CGameObject::SetHealth(float health) {
    if (m_health != nullptr) {
        m_health->SetHealth(health);
    }
}

void CGameObject::SetMaxHealth(float health) {
    if (m_health != nullptr) {
        m_health->SetMaxHealth(health);
    }
}

bool CGameObject::IsDead() const {
    // An object without a health component is not dead, although GetHealth returns 0 for it, so
    // test death here and not by comparing health with 0.
    return m_health != nullptr && m_health->IsDead();
}

void CGameObject::ApplyDamage(const TDamageInfo* damage, bool kill, bool skipDown) {
    if (m_health != nullptr) {
        m_health->TakeDamage(damage, kill, skipDown);
    }
}

bool CGameObject::IsTargetableActive() const {
    return m_targetable != nullptr && m_targetable->IsActive();
}

void CGameObject::SetTargetableActive(bool active) {
    if (m_targetable != nullptr) {
        m_targetable->SetActive(active);
    }
}

bool CGameObject::IsTargetablePickable() const {
    return m_targetable != nullptr && m_targetable->IsPickable();
}

void CGameObject::SetTargetablePickable(bool pickable) {
    if (m_targetable != nullptr) {
        m_targetable->SetPickable(pickable);
    }
}

bool CGameObject::HasTargetableDataFlag() const {
    return m_targetable != nullptr && m_targetable->HasDataFlag();
}

void CGameObject::SetCollisionFilters(uint16_t group, uint16_t mask, bool save) {
    if (m_collision != nullptr) {
        m_collision->ApplyCollisionFilter(group, mask);
    }
    // The save choice concerns the targetable behaviour alone; the collision behaviour is given
    // just the group and mask.
    if (m_targetable != nullptr) {
        m_targetable->SetCollisionFilters(group, mask, save);
    }
}

void CGameObject::RestoreCollisionFilters() {
    if (m_collision != nullptr) {
        m_collision->RestoreCollisionFilter();
    }
    if (m_targetable != nullptr) {
        m_targetable->RestoreCollisionFilters();
    }
}

float CGameObject::GetCollisionRadius() const {
    const auto* capsule = static_cast<const CActorsCollisionComponent*>(m_actorsCollision);
    return capsule != nullptr ? capsule->GetRadius() : 0.0f;
}

float CGameObject::GetCollisionHeight() const {
    const auto* capsule = static_cast<const CActorsCollisionComponent*>(m_actorsCollision);
    return capsule != nullptr ? capsule->GetTopHeight() : 0.0f;
}

bool CGameObject::TargetableHitTest(const SCapsule& segment, THitRecord& hit, int mode) const {
    return m_targetable != nullptr && m_targetable->HitTest(segment, hit, mode);
}

bool CGameObject::TargetablePickTest(const SViewVolume& volume, THitRecord& hit) const {
    return m_targetable != nullptr && m_targetable->PickTest(volume, hit);
}

void CGameObject::SetEnemyGroupValue(int32_t value) {
    if (auto* group = dynamic_cast<CEnemyGroupComponent*>(GetComponent(CEnemyGroupComponent::kTypeId))) {
        // The id has to be stored first, since JoinGroup takes no argument and works from what the
        // behaviour holds.
        group->SetGroupId(value);
        group->JoinGroup();
    }
}

CAIGroup* CGameObject::GetEnemyGroup() const {
    const auto* group = dynamic_cast<const CEnemyGroupComponent*>(GetComponent(CEnemyGroupComponent::kTypeId));
    return group != nullptr ? group->GetGroup() : nullptr;
}

void CGameObject::MakeDroneGiveUp() {
    if (auto* drone = dynamic_cast<CDroneAIComponent*>(GetComponent(CDroneAIComponent::kTypeId))) {
        drone->GiveUp();
    }
}

bool CGameObject::IsAnimationFinished() const {
    // Without an animation component the answer stays false, so code that waits for the end of a
    // clip must not wait on such an object.
    return m_animation != nullptr && m_animation->IsFinished();
}

void CGameObject::SetAnimationLoop(bool loop) {
    if (m_animation != nullptr) {
        m_animation->SetLoop(loop);
    }
}

void CGameObject::PlayAnimation(const char* clipName) {
    if (m_animation == nullptr) {
        return;
    }
    // An unknown name plays nothing rather than handing the player an invalid clip.
    const int clip = m_animation->FindClip(clipName);
    // A clip that is already current is left running and does not start again.
    if (clip >= 0 && clip != m_animation->GetCurrentClip()) {
        m_animation->Play(clip, 0);
    }
}

void CGameObject::PlayAnimationEx(const char* clipName, bool loop, bool reversed) {
    if (m_animation == nullptr) {
        return;
    }
    // Loop mode and speed are set even when PlayAnimation then starts nothing, so asking for the
    // current clip with reversed set changes its direction without a restart, and an unknown name
    // still changes both settings.
    m_animation->SetLoop(loop);
    m_animation->SetSpeed(reversed ? -1.0f : 1.0f);
    PlayAnimation(clipName);
}

void CGameObject::StartFadeIfPlayer(int ms) {
    if (m_isPlayer) {
        if (CLevel* level = GetLevel()) {
            level->StartPlayerFade(ms);
        }
    }
}

void CGameObject::SetPlayerComponentValues(int a, int b) {
    if (auto* player = static_cast<PlayerComponent*>(GetComponent(COMPONENT_PLAYER))) {
        player->SetValues(a, b);
    }
}
