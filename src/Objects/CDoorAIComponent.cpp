/*
 * Moves a door between its closed and open states through the rows of its object's state set, and
 * keeps lock indicators, zone portal and collision bodies in step. Update reads the current state
 * id and acts only on closed and open; script holds and network codes leave flags that UpdateLock
 * and IsSomeoneNear weigh on later updates. The lock has to be settled before the distance test,
 * because that test looks at the locked indicator node. LoadZonesLink has to run before Init,
 * which registers the collision with the level only if the portal exists. In a session the host
 * sends its lock changes and the moves Update starts, and the other devices apply them through
 * ApplyNetworkCode.
 */
#include "Objects/CDoorAIComponent.h"

#include "AI/CAIController.h"
#include "Anim/CStatesSetComponent.h"
#include "Data/CDataStream.h"
#include "Level/CLevel.h"
#include "Level/CTemplatePortal.h"
#include "Level/CZone.h"
#include "Level/CZonePortal.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CCollisionComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentDoorAI.h"
#include "Objects/Records/CComponentZonesLink.h"

#include <string>

namespace {

// Every kind of enemy but bit 1.
constexpr int32_t kCountedEnemyKinds = -3;

} // namespace

// The rows are looked up once, here; with no state set on the owner both keep their -1.
CDoorAIComponent::CDoorAIComponent(CGameObject* owner) : IComponent(owner) {
    if (const auto* states = static_cast<const CStatesSetComponent*>(owner->GetComponent(COMPONENT_STATE_SET))) {
        m_closingRow = states->FindState("Closing");
        m_openingRow = states->FindState("Opening");
    }
}

CDoorAIComponent::~CDoorAIComponent() = default;

const CComponentDoorAI* CDoorAIComponent::GetDoorData() const {
    return ComponentDataCast<CComponentDoorAI>(m_data);
}

// False without a session as well as on a client, so after a true result callers may use the
// multiplayer pointer without another null test.
bool CDoorAIComponent::IsHost() const {
    const GameMpManager* multiplayer = GameMpManager::GetMultiplayerGame();
    return multiplayer != nullptr && multiplayer->IsServer();
}

void CDoorAIComponent::SetState(int32_t row) const {
    if (auto* states = static_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET))) {
        states->SetState(0, row, 0, -1);
    }
}

void CDoorAIComponent::SyncCollision() const {
    if (CCollisionComponent* collision = m_owner->GetCollisionComponent()) {
        collision->SyncBodiesToNode();
    }
}

// Only a zones link is handled here; any other record, or a null one, goes to the base class.
void CDoorAIComponent::SetConfiguration(IComponentData* config, bool owned, CZone* zone) {
    const auto* link = ComponentDataCast<CComponentZonesLink>(config);
    if (link == nullptr) {
        IComponent::SetConfiguration(config, owned, zone);
        return;
    }
    // m_zonesLink deletes what it holds, so an owned record is taken over as it is and a borrowed
    // one is copied.
    LoadZonesLink(owned ? std::unique_ptr<CComponentZonesLink>(static_cast<CComponentZonesLink*>(config))
                        : std::make_unique<CComponentZonesLink>(*link));
}

void CDoorAIComponent::LoadZonesLink(std::unique_ptr<CComponentZonesLink> link) {
    m_zonesLink = std::move(link);
    // An id of -1 names no zone. The link is stored before this exit because IsInDoorZones still
    // reads it and then lets candidates from any zone count.
    if (m_zonesLink->firstZoneId == -1 || m_zonesLink->secondZoneId == -1) {
        return;
    }
    const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode();
    CLevel* level = GetLevel();
    if (!node || level == nullptr) {
        return;
    }
    const vantor::core::aabbox3df local = node->getBoundingBox();
    // The world box depends on the absolute transforms, so the tree is brought up to date before
    // it is read.
    node->updateAbsolutePositionTree(true);
    const vantor::core::aabbox3df world = node->getTransformedBoundingBox();

    auto portalTemplate = std::make_unique<CTemplatePortal>();
    portalTemplate->id = m_owner->GetId();
    // The centre is lowered by 0.15, half of the 0.3 added to the height below. At unit scale a
    // box from z 0 to 3 gives centre 1.35 and height 3.3, so a portal centred there spans -0.3 to
    // 3.0: the top stays and the extra lies below the door.
    portalTemplate->position = (world.MinEdge + world.MaxEdge) * 0.5f;
    portalTemplate->position.Z -= 0.15f;
    // Turned a quarter about x to stand in the doorway; the scale follows the turn.
    portalTemplate->rotation = m_owner->GetRotation() + vantor::core::vector3df(90.0f, 0.0f, 0.0f);
    const vantor::core::vector3df& scale = m_owner->GetScale();
    // Y and Z trade places: a scale of (1, 2, 3) becomes (1, 3, 2).
    portalTemplate->scale.set(scale.X, scale.Z, scale.Y);
    portalTemplate->openAtStart = false;
    portalTemplate->zoneAId = m_zonesLink->firstZoneId;
    portalTemplate->zoneBId = m_zonesLink->secondZoneId;
    portalTemplate->linkFlag = m_zonesLink->flag;
    // Width and height come from the untransformed box, since the object's scale is handed over
    // separately above.
    portalTemplate->width = local.MaxEdge.X - local.MinEdge.X;
    portalTemplate->height = local.MaxEdge.Z - local.MinEdge.Z + 0.3f;
    auto portal = std::make_unique<CZonePortal>();
    portal->SetTemplate(std::move(portalTemplate));
    // Ownership passes to the zone manager; m_portal is a plain pointer that this class must not
    // delete.
    m_portal = level->GetZoneManager()->AddPortal(std::move(portal));
}

void CDoorAIComponent::Init() {
    if (const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode()) {
        node->setName(("Door " + std::to_string(m_owner->GetId())).c_str());
    }
    if (m_portal != nullptr) {
        CLevel* level = GetLevel();
        if (CCollisionComponent* collision = m_owner->GetCollisionComponent(); collision != nullptr && level) {
            level->GetCollisionZoneSet().AddComponent(0, collision);
        }
    }
    // The flags are cleared before UpdateLock below, so the first lock state depends on the enemy
    // request alone.
    m_heldOpen = false;
    m_heldClosed = false;
    m_locked = false;
    m_keptUnlocked = false;
    // Finds the indicator nodes that UpdateLock shows and hides, so it has to come first.
    OnNodesChanged();
    UpdateLock(m_enemiesActive);
    if (m_owner->IsActive()) {
        m_owner->LoadSceneNode();
    } else {
        m_owner->UnloadSceneNode();
    }
    // Makes the next Update align the collision bodies once, even if the door never moves.
    m_firstUpdate = true;
}

void CDoorAIComponent::OnNodesChanged() {
    const CLevel* level = GetLevel();
    if (m_zonesLink != nullptr && level != nullptr) {
        CZoneManager* zones = const_cast<CLevel*>(level)->GetZoneManager();
        m_zoneA = zones->FindZone(m_zonesLink->firstZoneId);
        m_zoneB = zones->FindZone(m_zonesLink->secondZoneId);
    }
    const CComponentDoorAI* data = GetDoorData();
    const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode();
    if (data != nullptr && node) {
        m_unlockedNode = node->getSceneNodeFromName(data->unlockedNode.c_str());
        m_lockedNode = node->getSceneNodeFromName(data->lockedNode.c_str());
    }
    const float radius = data != nullptr ? data->triggerRadius : 0.0f;
    // The cast drops the fraction: a radius of 2.5 gives 6.25, stored as 6, so the door reacts
    // within about 2.45. Without a record the radius is 0.
    m_triggerDistanceSquared = static_cast<int32_t>(radius * radius);
}

void CDoorAIComponent::Update(int /*elapsedMs*/) {
    GameMpManager* multiplayer = GameMpManager::GetMultiplayerGame();
    // On a device that takes part in a session without hosting it, the door follows the host's
    // messages (message 81) alone: it is locked only when the host says so, and it opens and closes
    // when the host's door does. The host tells only of changes, so a door that locked itself here
    // would stay locked for a match without enemies, and one that closed itself would shut on players
    // the host lets through.
    const bool followsHost = multiplayer != nullptr && !multiplayer->IsServer();
    if (m_firstUpdate) {
        m_firstUpdate = false;
        SyncCollision();
    }
    const auto* states = static_cast<const CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET));
    const int32_t state = states != nullptr ? states->GetCurrentStateId(0) : -1;
    // The bodies follow the node during the motion, and also while the moving state is the
    // previous one, so that the final pose reaches them too.
    if (state == kStateMoving || (states != nullptr && states->GetPreviousStateId(0) == kStateMoving)) {
        SyncCollision();
    }
    const CAIController* ai = GetAIController();
    // The mask -3 has every bit set except the one worth 2, so enemies of that kind alone do not
    // lock the door.
    m_enemiesActive = ai != nullptr && ai->CountActiveEnemies(kCountedEnemyKinds) != 0;
    if (multiplayer != nullptr && multiplayer->IsGameMode7()) {
        m_enemiesActive = false;
    }
    if (state == kStateClosed) {
        // The portal shuts only once the closed state is reached, so the doorway stays open to the
        // zones while the door is still closing. When opening it is the reverse: the portal opens
        // as the motion starts.
        if (m_portal != nullptr) {
            m_portal->SetOpen(false);
        }
        // This runs only in the closed state, so enemies that become active while the door stands
        // open lock it after it has closed. A following device passes false and relies on
        // m_locked.
        UpdateLock(m_enemiesActive && !followsHost);
        if (followsHost) {
            return;
        }
        if (IsSomeoneNear(m_triggerDistanceSquared)) {
            SetState(m_openingRow);
            if (m_portal != nullptr) {
                m_portal->SetOpen(true);
            }
            if (IsHost()) {
                multiplayer->SendDoorState(m_owner, CODE_OPEN);
            }
        }
    } else if (state == kStateOpen && !followsHost) {
        if (!IsSomeoneNear(m_triggerDistanceSquared)) {
            SetState(m_closingRow);
            if (IsHost()) {
                multiplayer->SendDoorState(m_owner, CODE_CLOSE);
            }
        }
    }
}

void CDoorAIComponent::UpdateLock(bool request) {
    // Held open and kept unlocked win over both the request and the script's lock: with request
    // true and m_heldOpen true the result is unlocked.
    const bool locked = (request || m_locked) && !m_heldOpen && !m_keptUnlocked;
    if (m_unlockedNode) {
        m_unlockedNode->setVisible(!locked);
    }
    // IsSomeoneNear tests the visibility of this node and not a flag, so showing it is what keeps
    // the door from opening.
    if (m_lockedNode) {
        m_lockedNode->setVisible(locked);
    }
    if (m_portal != nullptr) {
        m_portal->SetSecondFlag(!locked);
    }
    // UpdateLock runs on each update of a closed door; comparing with the last value limits the
    // messages to real changes. The value is stored on every device, because IsLocked returns it.
    if (locked != m_reportedLock) {
        if (IsHost()) {
            GameMpManager::GetMultiplayerGame()->SendDoorState(m_owner, locked ? CODE_LOCK : CODE_UNLOCK);
        }
        m_reportedLock = locked;
    }
}

bool CDoorAIComponent::IsInDoorZones(const CGameObject& candidate) const {
    if (m_zonesLink == nullptr || m_zonesLink->firstZoneId == -1 || m_zonesLink->secondZoneId == -1) {
        return true;
    }
    // With two named zones, a candidate that is in no zone does not count.
    const CZone* zone = candidate.GetZone();
    return zone != nullptr && (zone->GetId() == m_zonesLink->firstZoneId || zone->GetId() == m_zonesLink->secondZoneId);
}

// The tests run in order of priority: a visible lock beats held open, held open beats held closed,
// and only then do distances matter.
bool CDoorAIComponent::IsSomeoneNear(int32_t distanceSquared) const {
    if (m_lockedNode && m_lockedNode->isVisible()) {
        return false;
    }
    if (m_heldOpen) {
        return true;
    }
    if (m_heldClosed) {
        return false;
    }
    // Both sides are squared, which spares the root. With 9 stored, a player at exactly 3 units
    // counts but an enemy there does not, as enemies are compared with a strict less-than.
    const auto reach = static_cast<float>(distanceSquared);
    const vantor::core::vector3df& position = m_owner->GetPosition();
    auto counts = [&](const CGameObject* candidate) { return candidate != nullptr && IsInDoorZones(*candidate); };
    if (GameMpManager* multiplayer = GameMpManager::GetMultiplayerGame()) {
        for (const MpPlayer& player : multiplayer->GetPlayers()) {
            if (player.active && counts(player.gameObject) &&
                player.gameObject->GetPosition().getDistanceFromSQ(position) <= reach) {
                return true;
            }
        }
    } else if (const CLevel* level = GetLevel()) {
        const CGameObject* player = level->GetPlayer();
        if (counts(player) && player->GetPosition().getDistanceFromSQ(position) <= reach) {
            return true;
        }
    }
    if (const CAIController* ai = GetAIController()) {
        for (const CGameObject* enemy : ai->GetActiveEnemies()) {
            if (counts(enemy) && enemy->GetPosition().getDistanceFromSQ(position) < reach) {
                return true;
            }
        }
    }
    return false;
}

void CDoorAIComponent::Close() {
    // The portal is left alone here; Update shuts it when the closed state arrives.
    SetState(m_closingRow);
}

void CDoorAIComponent::Open() {
    // Drops a lock that came from enemies alone, so its indicator does not stay lit on an opening
    // door. A lock set through m_locked remains.
    UpdateLock(false);
    SetState(m_openingRow);
    if (m_portal != nullptr) {
        m_portal->SetOpen(true);
    }
}

void CDoorAIComponent::ApplyNetworkCode(uint8_t code) {
    switch (code) {
    case CODE_CLOSE:
        Close();
        break;
    case CODE_OPEN:
        Open();
        break;
    case CODE_LOCK:
        // The flag is needed besides the call: a following device's Update requests no lock, so
        // without it the next update would unlock the door again.
        m_locked = true;
        UpdateLock(true);
        break;
    case CODE_UNLOCK:
        m_locked = false;
        UpdateLock(false);
        break;
    default:
        break;
    }
}

// The two holds exclude each other. Releasing one does not bring back the other that it cleared.
void CDoorAIComponent::HoldOpen(bool on) {
    m_heldOpen = on;
    if (on) {
        m_heldClosed = false;
    }
}

void CDoorAIComponent::HoldClosed(bool on) {
    m_heldClosed = on;
    if (on) {
        m_heldOpen = false;
    }
}

void CDoorAIComponent::ForEachDoor(const CZoneManager& zones, const std::function<void(CDoorAIComponent&)>& visit) {
    auto visitObject = [&](CGameObject* object) {
        if (auto* door = static_cast<CDoorAIComponent*>(object->GetComponent(COMPONENT_DOOR_AI))) {
            visit(*door);
        }
    };
    for (CGameObject* object : zones.GetGlobalObjects()) {
        visitObject(object);
    }
    for (const CZone* zone : zones.GetZones()) {
        for (CGameObject* object : zone->GetObjects()) {
            visitObject(object);
        }
    }
}

void CDoorAIComponent::SaveState(CDataStream& stream) {
    stream.WriteByte(m_heldOpen ? 1 : 0);
    stream.WriteByte(m_heldClosed ? 1 : 0);
    stream.WriteByte(m_locked ? 1 : 0);
}

// Reads the bytes in the order SaveState wrote them. Init clears these flags, so it must not run
// afterwards. Indicators and portal change only at the next UpdateLock.
void CDoorAIComponent::LoadState(CDataStream& stream) {
    m_heldOpen = stream.ReadByte() != 0;
    m_heldClosed = stream.ReadByte() != 0;
    m_locked = stream.ReadByte() != 0;
}
