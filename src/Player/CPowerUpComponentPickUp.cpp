// The power-up's pickup by the local player.
#include "Player/CPowerUpComponent.h"

#include "GameThread/GameTime.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Level/ILevelUi.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/CLinkedObjectsComponent.h"
#include "Objects/Records/CComponentPowerUp.h"
#include "Objects/Records/CComponentWeapon.h"
#include "Player/CPlayerPowersComponent.h"
#include "Player/CWeaponComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/IPlayerHost.h"
#include "Player/PlayerComponent.h"
#include "Sound/CSoundManager.h"

#include <algorithm>

// The sound's name is looked up once here and kept as an id; without data or a sound manager it
// stays -1, which PlayPickUpSound takes as silence.
void CPowerUpComponent::Init() {
    const CComponentPowerUp* data = GetPowerUpData();
    const CSoundManager* sound = CSoundManager::Get();
    m_soundId = data != nullptr && sound != nullptr ? sound->GetSoundId(data->sound.c_str()) : -1;
    m_lastPicker = -1;
    m_owner->AddMessageListener(this);
}

void CPowerUpComponent::OnMessage(int message, void* /*parameter*/) {
    if (message == kMessageActivated) {
        m_lastPicker = -1;
    }
}

// The reference is both input and output. It moves to the carried object before that object is
// searched, so a null answer does not mean the caller's pointer is unchanged.
CPowerUpComponent* CPowerUpComponent::FindPowerUp(CGameObject*& object, int index) {
    if (object == nullptr) {
        return nullptr;
    }
    if (auto* powerUp = dynamic_cast<CPowerUpComponent*>(object->GetComponent(kTypeId))) {
        return powerUp;
    }
    const auto* linked = dynamic_cast<CLinkedObjectsComponent*>(object->GetComponent(CLinkedObjectsComponent::kTypeId));
    CGameObject* carried = linked != nullptr ? linked->GetLinkedObject(index) : nullptr;
    if (carried == nullptr) {
        return nullptr;
    }
    object = carried;
    return dynamic_cast<CPowerUpComponent*>(carried->GetComponent(kTypeId));
}

void CPowerUpComponent::Update(int /*elapsedMs*/) {
    const CLevel* level = GetLevel();
    const CComponentPowerUp* data = GetPowerUpData();
    // Leave switches the owner off, so this test also keeps a power-up that was just taken from
    // being taken again on the next update.
    if (!m_owner->IsActive() || level == nullptr || data == nullptr) {
        return;
    }
    if (GameMpManager::IsMultiplayerGame()) {
        UpdateSession();
        return;
    }
    const CGameObject* player = level->GetPlayer();
    if (player == nullptr) {
        return;
    }
    // The player's radius widens the reach, and squares are compared to spare a root: a pickup
    // distance of 100 and a radius of 50 give 150, so the squared distance must be below 22500.
    // Exactly 150 away is still too far.
    const float reach = data->pickUpDistance + player->GetCollisionRadius();
    if (m_owner->GetPosition().getDistanceFromSQ(player->GetPosition()) < reach * reach) {
        PickUp();
    }
}

void CPowerUpComponent::ShowIcon(int32_t throwableType, int32_t weaponId, int32_t value, bool session) const {
    const CLevel* level = GetLevel();
    if (ILevelUi* ui = level != nullptr ? level->GetUi() : nullptr) {
        ui->ShowTimedIcon(throwableType, weaponId, value, kIconMs);
    }
    // A session's pickup sounds at each gain instead, and leaves the zone's drop counter alone.
    if (session) {
        PlayPickUpSound();
    } else if (CZone* zone = m_owner->GetZone()) {
        zone->RemoveDroppedPowerUp();
    }
}

void CPowerUpComponent::PlayPickUpSound() const {
    if (CSoundManager* sound = CSoundManager::Get(); sound != nullptr && m_soundId >= 0) {
        sound->PlaySound(m_soundId, 0);
    }
}

// When nothing was given the power-up stays where it is, and the next update within reach tries
// again.
void CPowerUpComponent::PickUp() {
    if (GiveToLocalPlayer(false)) {
        Consume();
    }
}

// Throwables are handled first, then the weapon or its ammunition, since an icon shown for
// throwables suppresses the one for the weapon. In single player the result tells whether either
// part was used, which decides if PickUp consumes the object.
bool CPowerUpComponent::GiveToLocalPlayer(bool session) {
    const CComponentPowerUp* data = GetPowerUpData();
    const CLevel* level = GetLevel();
    PlayerComponent* player = level != nullptr ? level->GetPlayerComponent() : nullptr;
    if (data == nullptr || player == nullptr) {
        return false;
    }
    CWeaponManager* weapons = player->GetWeaponManager();
    // A session's data names no weapon with any id below 1, a single player's with -1.
    const bool namesWeapon = session ? data->weaponId > 0 : data->weaponId != -1;
    const int weaponIndex = weapons != nullptr && namesWeapon ? weapons->FindWeapon(data->weaponId) : -1;
    // Throwables, up to their maximum.
    bool throwableTaken = false;
    CSpecialPowersComponent* powers = player->GetSpecialPowers();
    // A session player whose mine still lies out takes no throwables from a weapon's power-up it owns.
    const bool mineOut = session && namesWeapon && weapons != nullptr && weapons->IsWeaponAvailable(weaponIndex) &&
                         HasMineOut(GameMpManager::GetMultiplayerGame()->GetMyPlayerId());
    if (data->throwableType != -1 && powers != nullptr && !mineOut) {
        const int slot = powers->FindItemSlot(data->throwableType);
        const int32_t gained = slot >= 0 ? powers->AddItems(slot, GetAmount()) : 0;
        // A gain of 0 leaves the flag unset, so in single player a power-up with nothing but
        // throwables is not used up by a player who can't take more.
        if (gained >= 1) {
            // A session's weapon with throwables that is not owned yet shows the throwables' maximum.
            const bool weaponMissing =
                session && namesWeapon && weapons != nullptr && !weapons->IsWeaponAvailable(weaponIndex);
            ShowIcon(data->throwableType, -1, weaponMissing ? powers->GetItemMaxCount(slot) : gained, session);
            throwableTaken = true;
        }
    }
    // The weapon, or its ammunition.
    bool weaponUsed = false;
    if (namesWeapon && weapons != nullptr) {
        const int index = weaponIndex;
        const int slot = weapons->FindSlot(data->weaponId);
        CWeaponComponent* weapon = index >= 0 ? weapons->GetInventory()[static_cast<size_t>(index)].weapon : nullptr;
        const CComponentWeapon* weaponData = weapon != nullptr ? weapon->GetWeaponData() : nullptr;
        const int32_t dataMaxReserve = weaponData != nullptr ? weaponData->MaxReserve : 0;
        const bool wasAvailable = index >= 0 && weapons->IsWeaponAvailable(index);
        // A maximum reserve of 0 never counts as full. With a maximum of 90, a reserve of 90 is
        // full and 89 is not.
        const bool full =
            weapon != nullptr && weapon->GetMaxReserve() != 0 && weapon->GetReserve(0) >= weapon->GetMaxReserve();
        const GameMpManager* game = GameMpManager::GetMultiplayerGame();
        if (session && game != nullptr && game->IsWeaponsStay() && !data->ammoOnly) {
            GiveStayingWeapon(*weapons, index, slot, throwableTaken);
        } else if (!(slot >= 0 && wasAvailable && full)) {
            // Skipped only for a weapon that has a slot, is available and is full. Otherwise the
            // power-up counts as used, even if the gain below turns out to be 0.
            weaponUsed = true;
            int32_t gained = 0;
            // A weapon without a slot is put into slot 0 and made available, unless the power-up
            // is ammunition only; the reserve is raised in both cases.
            if (slot < 0) {
                if (weapon != nullptr) {
                    if (!data->ammoOnly) {
                        weapons->SetSlot(0, data->weaponId);
                        weapons->SetWeaponAvailable(index, true);
                    }
                    gained = weapon->SetReserve(weapon->GetReserve(0) + GetAmount(), 0);
                }
            } else {
                // Read before the weapon is made available and its reserve raised, as both could
                // change the answer. An owned weapon without ammunition counts as unusable, so it
                // can still be switched to.
                const bool wasUsable = wasAvailable && weapon != nullptr && weapon->HasAmmo();
                if (!data->ammoOnly && index >= 0) {
                    weapons->SetWeaponAvailable(index, true);
                    const bool switchAllowed = !session || PlayerPickupSwitchAllowed();
                    // The switch only goes to a higher slot: with slot 1 in hand a weapon of slot
                    // 3 is requested, with slot 3 in hand one of slot 1 is not.
                    if (!wasUsable && data->switchToWeapon && switchAllowed && weapons->GetCurrentSlot() < slot) {
                        weapons->RequestSwitch(index, 0);
                    }
                }
                // The amount goes only to a weapon owned before this pickup. A newly gained one
                // has its reserve set to the data's maximum in a session and left untouched in
                // single player.
                if (wasAvailable && weapon != nullptr) {
                    gained = weapon->SetReserve(weapon->GetReserve(0) + GetAmount(), 0);
                } else if (session && weapon != nullptr) {
                    weapon->SetReserve(dataMaxReserve, 0);
                }
            }
            // At most one icon per pickup: in single player each ShowIcon also lowers the zone's
            // drop counter, so a second call would count the same power-up twice.
            if (!throwableTaken && weapon != nullptr) {
                if (gained > 0 && wasAvailable) {
                    ShowIcon(-1, data->weaponId, gained, session);
                } else if (!wasAvailable) {
                    // A session's new weapon comes with a full reserve and its clip.
                    const int32_t shown = session ? dataMaxReserve + weapon->GetClipCapacity() : dataMaxReserve;
                    ShowIcon(-1, data->weaponId, shown, session);
                }
            }
            if (ILevelUi* ui = level->GetUi()) {
                ui->RebuildWeaponButtons();
            }
        }
    }
    // In a session the power-up is used whatever it gave.
    return session || throwableTaken || weaponUsed;
}

// The respawn entry and the dropped list are settled before Leave, which may hand the owner back
// to its pool.
void CPowerUpComponent::Consume() {
    CLevel* level = GetLevel();
    const CComponentPowerUp* data = GetPowerUpData();
    const CGameObject* holder = m_owner->GetParentObject();
    const int32_t ownerId = m_owner->GetId();
    if (level != nullptr && data != nullptr) {
        // A delay of 0 still lists the power-up, a negative one never does. Run-time objects, from
        // id 900000 on, are not listed.
        if (data->respawnDelay >= 0 && ownerId < kFirstRuntimeId) {
            // A carried power-up is listed under its holder's id, together with the time it was
            // taken.
            level->GetPowerUpRespawns().push_back({holder != nullptr ? holder->GetId() : ownerId, GetTimeMs()});
        }
        ForgetDropped();
    }
    PlayPickUpSound();
    Leave();
}

void CPowerUpComponent::ForgetDropped() const {
    CLevel* level = GetLevel();
    const int32_t ownerId = m_owner->GetId();
    if (level == nullptr || ownerId < kFirstRuntimeId) {
        return;
    }
    std::vector<CLevel::STimedObject>& dropped = level->GetDroppedObjects();
    // remove_if only moves the kept entries forward; the erase then cuts off the rest, so every
    // entry with this id goes.
    dropped.erase(std::remove_if(dropped.begin(), dropped.end(),
                                 [ownerId](const CLevel::STimedObject& entry) { return entry.objectId == ownerId; }),
                  dropped.end());
}

// A carried power-up is only switched off: it stays with its holder and keeps its own amount.
void CPowerUpComponent::Leave() {
    m_owner->SetActive(false);
    if (m_owner->GetParentObject() == nullptr) {
        // The pool's next user starts from the data's amount.
        m_amountOverride = -1;
        m_owner->ReturnToPool();
    }
}
