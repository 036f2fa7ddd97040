// The wrecked car: the death row, its wheels let go as loose bodies, the chassis left as a plain rigid body, and
// the owner put away once its corpse row plays.
#include "Physics/CVehicleCarComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Math/CRandStream.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentVehicleCar.h"
#include "Physics/CPhysicsWorld.h"
#include "Physics/CVehicleCarEngineSound.h"
#include "Physics/CVehicleChassis.h"
#include "Player/CHealthComponent.h"
#include "Player/CTargetableComponent.h"
#include "Player/CWeaponComponent.h"
#include "Player/TDamageInfo.h"

#include "bkf/DebugOutput.h"

using vantor::core::vector3df;

namespace {

constexpr int kWreckLayer = 0;
constexpr const char* kWreckDeathRow = "Death";
constexpr const char* kWreckCorpseRow = "Corpse";
// The group the wreck leaves out of its chassis' mask outside a session: other vehicles pass through it.
constexpr uint16_t kWreckVehicleGroup = 0x0100;
// What the wreck deals to its crew.
constexpr float kWreckCrewDamage = 1000.0f;
enum ECarWreck : int32_t { CAR_WRECK_RELEASE = 0, CAR_WRECK_LYING = 1 };

// The draws of the wheels' kicks, in the order of the C library's rand.
CRandStream g_wreckDraws;

CStatesSetComponent* WreckStatesOf(const CGameObject& owner) {
    return dynamic_cast<CStatesSetComponent*>(owner.GetComponent(COMPONENT_STATE_SET));
}

} // namespace

void CVehicleCarComponent::Wreck() {
    CGameObject* owner = GetOwner();
    if (CStatesSetComponent* states = WreckStatesOf(*owner)) {
        states->SetStateByName(kWreckLayer, kWreckDeathRow);
    }
    SetState(STATE_WRECKED, 0);
    m_ai.announceRest = false;
    // A listed vehicle of a match counts down to its respawn on the host.
    if (GameMpManager* session = GameMpManager::GetMultiplayerGame()) {
        session->OnVehicleDestroyed(owner);
    }
    if (auto* targetable = dynamic_cast<CTargetableComponent*>(owner->GetComponent(COMPONENT_TARGETABLE));
        targetable != nullptr && targetable->IsActive()) {
        targetable->SetBodiesInWorld(false);
    }
    if (m_chassis && !GameMpManager::IsMultiplayerGame()) {
        SetCollisionFilter(m_chassis->GetGroup(), static_cast<uint16_t>(m_chassis->GetMask() & ~kWreckVehicleGroup),
                           true);
    }
}

void CVehicleCarComponent::DriveWreck() {
    const CComponentVehicleCar* data = GetCarData();
    Hold(data != nullptr ? data->brakeForce : 0.0f);
    if (GetSubState() == CAR_WRECK_RELEASE) {
        ReleaseWreck();
        SetSubState(CAR_WRECK_LYING, 0);
        return;
    }
    // The loose wheels move under the physics world alone; the owner goes once the corpse row plays.
    const CStatesSetComponent* states = WreckStatesOf(*GetOwner());
    const int corpse = states != nullptr ? states->FindState(kWreckCorpseRow) : -1;
    if (corpse >= 0 && states->GetCurrentState(kWreckLayer) == corpse) {
        GetOwner()->SetActive(false);
    }
}

void CVehicleCarComponent::ReleaseWreck() {
    const bool effects = GetOwner()->GetComponent(COMPONENT_EFFECTS) != nullptr;
    if (!m_effectsMissingLogged && (!effects || !m_engineSound)) {
        m_effectsMissingLogged = true;
        bkf::Printf("[vehicle] vehicle %d wrecks without its %s: not supported, skipped", GetOwner()->GetId(),
                    !effects ? "wheel effects" : "engine sound");
    }
    if (CWeaponComponent* gun = GetGun()) {
        gun->SelectFireMode(0, true);
        if (!GameMpManager::IsMultiplayerGame()) {
            gun->SelectFireMode(1, true);
        }
    }
    if (m_chassis) {
        const CPhysicsWorld* world = CPhysicsWorld::Get();
        const vector3df gravity = world != nullptr ? world->GetGravity() : vector3df(0.0f, 0.0f, -9.8f);
        for (int i = 0; i < m_wheels.GetCount() && i < m_chassis->GetWheelCount(); ++i) {
            const float side = i % 2 == 1 ? 1.0f : -1.0f;
            const float x = static_cast<float>(g_wreckDraws.Next() % 20);
            const float y = static_cast<float>(40 + g_wreckDraws.Next() % 40);
            const float z = side * static_cast<float>(20 + g_wreckDraws.Next() % 180);
            m_wheels.Release(i, *m_chassis, gravity, vector3df(x, y, z));
        }
        // The chassis stays as a plain rigid body: only the raycast vehicle leaves the world.
        RemoveFromWorld(CVehicleChassis::WORLD_VEHICLE);
    }
    DamageCrew();
    if (CGameObject* gun = m_gun.Get()) {
        gun->SetNodeVisible(false);
    }
}

void CVehicleCarComponent::DamageCrew() {
    if (GameMpManager::IsMultiplayerGame()) {
        return;
    }
    TDamageInfo damage;
    damage.amount = kWreckCrewDamage;
    damage.kind = TDamageInfo::kKindCounted;
    damage.hitPoint = GetOwner()->GetPosition();
    // The seat models are invulnerable while the car is whole.
    for (CGameObject* model : {m_gunnerModel.Get(), m_driverModel.Get()}) {
        if (model == nullptr) {
            continue;
        }
        if (auto* health = dynamic_cast<CHealthComponent*>(model->GetComponent(COMPONENT_HEALTH))) {
            health->SetInvulnerable(false);
        }
        model->ApplyDamage(&damage, false, false);
    }
    for (CGameObject* rider : {GetGunner(), GetDriver()}) {
        if (rider != nullptr) {
            rider->ApplyDamage(&damage, false, false);
        }
    }
}
