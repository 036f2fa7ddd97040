// What the soldier sends into the world: the grenade it lets go on its throw's event, the explosion that ends a
// self-destructing soldier, and the drones it calls.
#include "AI/CNPCGrenade.h"

#include "AI/CNPCComponent.h"

#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Objects/CGrenadeComponent.h"
#include "Objects/Records/CComponentNPC.h"
#include "Player/TDamageInfo.h"

namespace {

constexpr int32_t kBarkGrenadeThrown = 8;
// The self-destruct is certain death.
constexpr float kSelfDestructDamage = 100000.0f;
// Explosions not set off by a player of a session.
constexpr uint8_t kNoSessionPlayer = 255;

} // namespace

// A dead soldier, an empty count, no target or no grenade in the hand ends the throw before
// anything changes, so a throw that can't happen costs neither a grenade nor the timer.
void CNPCGrenade::ThrowGrenade() {
    CGameObject* grenade = m_npc.m_grenade.Get();
    const CGameObject* target = m_npc.GetTarget();
    if (m_npc.GetOwner()->IsDead() || m_npc.m_grenadesLeft < 1 || target == nullptr || grenade == nullptr) {
        return;
    }
    --m_npc.m_grenadesLeft;
    if (auto* flight = static_cast<CGrenadeComponent*>(grenade->GetComponent(CGrenadeComponent::kTypeId))) {
        flight->ThrowAt(target->GetPosition());
    }
    // The hand lets go whether or not the object had a flight component. With the handle empty, a
    // second throw event stops at the checks above.
    m_npc.m_grenade = ObjectHandle{};
    m_npc.ArmGrenadeTimer();
    m_npc.SendBark(kBarkGrenadeThrown);
}

// Without the event manager or the data no blast is posted, yet the soldier still takes the lethal
// damage at the end.
void CNPCGrenade::Explode() {
    const CComponentNPC* data = m_npc.GetNpcData();
    GlobalEventManager* global = GlobalEventManager::Get();
    if (global != nullptr && data != nullptr) {
        EvGrenadeExplode explosion;
        const vantor::Ptr<vantor::scene::ISceneNode> node = m_npc.GetOwner()->GetSceneNode();
        // The object's own position stands in while no scene node is loaded.
        const vantor::core::vector3df centre = node ? node->getAbsolutePosition() : m_npc.GetOwner()->GetPosition();
        explosion.centre[0] = centre.X;
        explosion.centre[1] = centre.Y;
        explosion.centre[2] = centre.Z;
        explosion.damage = data->explosionDamage;
        explosion.radius = data->explosionRadius;
        explosion.playerIndex = kNoSessionPlayer;
        explosion.source = m_npc.GetOwner()->GetHandle().ToNumber();
        global->PostEvent(explosion);
    }
    // The damage comes last, after the event has taken its centre and source handle from the
    // living owner.
    TDamageInfo damage;
    damage.amount = kSelfDestructDamage;
    damage.kind = 0;
    m_npc.GetOwner()->ApplyDamage(&damage, false, false);
}

void CNPCGrenade::SpawnDrone() {
    const CComponentNPC* data = m_npc.GetNpcData();
    CLevel* level = GetLevel();
    // Missing data, no level, a negative template id and a failed acquire all end in the same
    // null, so one check covers them and the drone count stays unchanged.
    CGameObject* drone = data != nullptr && level != nullptr && data->droneTemplate >= 0
                             ? level->AcquireObject(data->droneTemplate)
                             : nullptr;
    if (drone == nullptr) {
        return;
    }
    m_npc.m_spawnedObject = drone->GetHandle();
    if (m_npc.m_handNodeA) {
        drone->SetPosition(m_npc.m_handNodeA->getAbsolutePosition());
    }
    drone->SetZone(m_npc.GetOwner()->GetZone());
    // The object comes out of the level's pool, so it gets a fresh id for this use.
    drone->SetId(CGameObject::NewUniqueId());
    ++m_npc.m_droneCount;
}
