// The car's two seats: who sits in them, the chassis' collision while the local player drives, and the seat
// models that show the driver and the gunner.
#include "Physics/CVehicleCarComponent.h"

#include "AI/CActorsCollisionComponent.h"
#include "Level/CLevel.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"

namespace {

// The chassis' group bit of a vehicle the local player drives (the player's capsule group).
constexpr uint16_t kDrivenGroupBit = 0x4000;
// The low seven bits of a team value; the model in a taken seat keeps its own eighth bit.
constexpr uint8_t kTeamBits = 0x7F;
// The state-set flags the gunner's attack row plays with.
constexpr uint32_t kAttackRowFlags = 2;

ObjectHandle SeatHandleOf(const CGameObject* object) {
    return object != nullptr ? object->GetHandle() : ObjectHandle();
}

CActorsCollisionComponent* CapsuleOf(const CGameObject* object) {
    return object != nullptr
               ? dynamic_cast<CActorsCollisionComponent*>(object->GetComponent(COMPONENT_ACTORS_COLLISION))
               : nullptr;
}

} // namespace

// Outside multiplayer every change counts as local. In multiplayer only one in which the level's
// player gets in or out does; without a player the answer is no, even if a seat is empty and null
// would match null.
bool CVehicleCarComponent::IsLocalSeatChange(const CGameObject* character, const CGameObject* current) const {
    if (!GameMpManager::IsMultiplayerGame()) {
        return true;
    }
    const CLevel* level = GetLevel();
    const CGameObject* local = level != nullptr ? level->GetPlayer() : nullptr;
    return local != nullptr && (character == local || current == local);
}

// Collision changes only with a local seat change, while the seat handle and the model follow
// every change of driver. The old driver is fetched first, since getting out has to restore that
// character's capsule.
void CVehicleCarComponent::SetDriver(CGameObject* driver) {
    CGameObject* current = GetDriver();
    if (driver == current) {
        return;
    }
    CGameObject* owner = GetOwner();
    CActorsCollisionComponent* ownCapsule = CapsuleOf(owner);
    if (ownCapsule != nullptr && m_chassis && IsLocalSeatChange(driver, current)) {
        if (driver != nullptr) {
            ownCapsule->SetCollisionEnabled(false);
            // The chassis takes on the player's group bit while both capsules are off: group
            // 0x0001 becomes 0x4001 and goes back when the seat empties.
            SetCollisionFilter(static_cast<uint16_t>(m_chassis->GetGroup() | kDrivenGroupBit), m_chassis->GetMask(),
                               true);
            if (CActorsCollisionComponent* capsule = CapsuleOf(driver)) {
                capsule->SetCollisionEnabled(false);
            }
        } else {
            ownCapsule->SetCollisionEnabled(true);
            SetCollisionFilter(static_cast<uint16_t>(m_chassis->GetGroup() & ~kDrivenGroupBit), m_chassis->GetMask(),
                               true);
            // The new driver is null here, so the capsule to switch back on is the old one's.
            if (CActorsCollisionComponent* capsule = CapsuleOf(current)) {
                capsule->SetCollisionEnabled(true);
            }
        }
    }
    m_driver = SeatHandleOf(driver);
    SeatModel(m_driverModel.Get(), driver);
}

void CVehicleCarComponent::SetGunner(CGameObject* gunner) {
    CGameObject* current = GetGunner();
    if (gunner != current) {
        m_gunner = SeatHandleOf(gunner);
        SeatModel(m_gunnerModel.Get(), gunner);
        // Must follow SeatModel, which activates the model: PlayGunnerIdle skips an inactive one.
        if (gunner != nullptr) {
            PlayGunnerIdle();
        }
    }
}

void CVehicleCarComponent::PlayGunnerIdle() {
    // Set before the model is tested, so it is right even when no model can show it.
    m_gunnerAttacking = false;
    CGameObject* model = m_gunnerModel.Get();
    if (model != nullptr && model->IsActive()) {
        PlaySeatRow(model, m_seatRows.actionLayer, m_seatRows.shootIdle, 0, true);
    }
}

void CVehicleCarComponent::PlayGunnerAttack() {
    m_gunnerAttacking = true;
    CGameObject* model = m_gunnerModel.Get();
    if (model != nullptr && model->IsActive()) {
        PlaySeatRow(model, m_seatRows.actionLayer, m_seatRows.shootAttack, kAttackRowFlags, true);
    }
}

// Shows the model for a seated character or hides it for an empty seat. A hidden model takes the
// car's whole team value and target mask; a shown one takes health, team bits and mask from the
// character, but position and zone from the car.
void CVehicleCarComponent::SeatModel(CGameObject* model, const CGameObject* character) const {
    if (model == nullptr) {
        return;
    }
    CGameObject* owner = GetOwner();
    model->SetActive(character != nullptr);
    model->SetNodeVisible(character != nullptr);
    if (character == nullptr) {
        model->SetTeam(owner->GetTeam());
        model->SetTargetKindMask(owner->GetTargetKindMask());
        return;
    }
    model->SetPosition(owner->GetPosition());
    model->OnNodesChanged();
    model->SetZone(owner->GetZone());
    model->SetHealth(character->GetHealth());
    // A model team of 0x80 and a character team of 0x03 give 0x83.
    model->SetTeam(static_cast<uint8_t>((model->GetTeam() & ~kTeamBits) | (character->GetTeam() & kTeamBits)));
    model->SetTargetKindMask(character->GetTargetKindMask());
}
