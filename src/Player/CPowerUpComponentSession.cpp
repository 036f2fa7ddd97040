// The power-up in a multiplayer session: the server decides who picks it up and tells every device with
// message 37; each device applies the pickup to its own copy of the picking participant.
#include "Player/CPowerUpComponent.h"

#include "GameThread/GameTime.h"
#include "Level/CGameObjectPool.h"
#include "Level/CLevel.h"
#include "Level/ILevelUi.h"
#include "Multiplayer/CRemoteMechComponent.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/CGrenadeComponent.h"
#include "Objects/CLinkedObjectsComponent.h"
#include "Objects/Records/CComponentPowerUp.h"
#include "Objects/Records/CComponentWeapon.h"
#include "Player/CWeaponComponent.h"
#include "Player/CWeaponManager.h"
#include "Progress/CPlayerStats.h"
#include "Sound/CSoundManager.h"

#include "vantor/os/Printer.h"

namespace {

// Joins four bytes, highest first, the order in which SendPickedUp writes them: 0, 0, 1, 2 give
// 258. Each byte is widened to unsigned before its shift, as 128 or more shifted by 24 would not
// fit a signed int.
uint32_t ReadWord(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 | static_cast<uint32_t>(at[2]) << 8 |
           static_cast<uint32_t>(at[3]);
}

// A participant's team; -1 for an index the session does not hold.
int32_t TeamOf(GameMpManager& session, int32_t participant) {
    const MpPlayer* player = session.FindPlayer(participant);
    return player != nullptr ? player->team : -1;
}

// The participant drives one of the session's mechs.
bool PilotsMech(const GameMpManager& session, int32_t participant) {
    // A mech whose object is gone or carries no remote mech component is passed over; the search
    // goes on with the next handle.
    for (const ObjectHandle& handle : session.GetMechs()) {
        const CGameObject* mech = handle.Get();
        const auto* remote = mech != nullptr
                                 ? dynamic_cast<const CRemoteMechComponent*>(mech->GetComponent(COMPONENT_REMOTE_MECH))
                                 : nullptr;
        if (remote != nullptr && remote->GetControllingPlayer() == participant) {
            return true;
        }
    }
    return false;
}

} // namespace

// Searches the mines in use in the level's pool; without a level or a mine pool the answer is no.
bool CPowerUpComponent::HasMineOut(int32_t participant) {
    const CLevel* level = GetLevel();
    const CGameObjectPool* mines =
        level != nullptr ? level->FindObjectPool(CGrenadeComponent::kMineTemplateId) : nullptr;
    if (mines == nullptr) {
        return false;
    }
    for (int32_t i = 0; i < mines->GetInUseCount(); ++i) {
        const CGameObject* mine = mines->GetObject(i);
        const auto* grenade =
            mine != nullptr ? dynamic_cast<const CGrenadeComponent*>(mine->GetComponent(CGrenadeComponent::kTypeId))
                            : nullptr;
        if (grenade != nullptr && grenade->GetThrowerPlayerIndex() == participant) {
            return true;
        }
    }
    return false;
}

// Makes the inventory weapon at index available. A negative index, missing data or a weapon that
// is already available changes nothing, so repeated calls show the icon and rebuild the buttons
// only once.
void CPowerUpComponent::GiveStayingWeapon(CWeaponManager& weapons, int index, int slot, bool throwableTaken) const {
    const CComponentPowerUp* data = GetPowerUpData();
    CWeaponComponent* weapon = index >= 0 ? weapons.GetInventory()[static_cast<size_t>(index)].weapon : nullptr;
    if (data == nullptr || weapon == nullptr || weapons.IsWeaponAvailable(index)) {
        return;
    }
    // A negative slot puts the weapon into slot 0; any other value leaves the slots as they are.
    if (slot < 0) {
        weapons.SetSlot(0, data->weaponId);
    }
    weapons.SetWeaponAvailable(index, true);
    if (!throwableTaken) {
        const CComponentWeapon* weaponData = weapon->GetWeaponData();
        ShowIcon(-1, data->weaponId, weaponData != nullptr ? weaponData->MaxReserve : 0, true);
    }
    const CLevel* level = GetLevel();
    if (ILevelUi* ui = level != nullptr ? level->GetUi() : nullptr) {
        ui->RebuildWeaponButtons();
    }
}

void CPowerUpComponent::UpdateSession() {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    const CComponentPowerUp* data = GetPowerUpData();
    if (session == nullptr || data == nullptr || !session->IsServer()) {
        return;
    }
    for (const MpPlayer& participant : session->GetPlayers()) {
        const CGameObject* object = participant.gameObject;
        // Dead players, drivers, pilots and the last-standing mode's watchers pick nothing up.
        if (!participant.active || object == nullptr || !object->IsActive() || object->IsDead() ||
            participant.linkedVehicle != 0 || PilotsMech(*session, participant.playerIndex) ||
            (session->IsGameMode2() && participant.spectator)) {
            continue;
        }
        const float reach = data->pickUpDistance + object->GetCollisionRadius();
        // Squares are compared to spare the root: a pick-up distance of 100 and a radius of 50
        // reach 150, so the squared distance has to be below 22500.
        if (m_owner->GetPosition().getDistanceFromSQ(object->GetPosition()) < reach * reach) {
            PickUpMp(participant.playerIndex);
            // One pickup per update: with several participants in reach, the first in the
            // session's list gets it.
            return;
        }
    }
    // Reached only when no eligible participant is in reach. Until then PickUpMp still sees the
    // last picker, which keeps another device's participant who stands on a staying weapon from
    // getting its ammunition at every update.
    m_lastPicker = -1;
}

// Called by UpdateSession on the server and by HandlePickedUpMessage on a device that gets the
// message. The pickup is applied first, then the server announces it and lists the respawn, and
// then the power-up leaves or stays.
void CPowerUpComponent::PickUpMp(int32_t participant) {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    const CComponentPowerUp* data = GetPowerUpData();
    if (session == nullptr || data == nullptr) {
        return;
    }
    const int32_t self = session->GetMyPlayerId();
    const bool local = participant == self;
    // The local player took what an enemy dropped.
    if (local && m_dropped && TeamOf(*session, m_dropper) != TeamOf(*session, participant)) {
        if (CPlayerStats* stats = CPlayerStats::Get()) {
            stats->TriggerAchievement81();
        }
    }
    if (local) {
        GiveToLocalPlayer(true);
    } else if (data->weaponId != -1 && participant != m_lastPicker) {
        // This device's copy of the other player owns the weapon and carries its ammunition.
        const MpPlayer* picker = session->FindPlayer(participant);
        auto* remote =
            picker != nullptr && picker->gameObject != nullptr
                ? dynamic_cast<RemotePlayerComponent*>(picker->gameObject->GetComponent(COMPONENT_REMOTE_PLAYER))
                : nullptr;
        if (remote != nullptr) {
            if (!data->ammoOnly) {
                remote->MarkWeaponOwned(data->weaponId);
            }
            remote->AddReserve(data->weaponId, GetAmount());
        }
    } else if (data->throwableType == 0) {
        // Ends another participant's pickup that brings no weapon, or repeats the last picker's,
        // when there is no throwable either: nothing is sent and the power-up does not leave.
        return;
    }
    const int32_t ownerId = m_owner->GetId();
    const bool weaponsStay = session->IsWeaponsStay();
    // Only the server sends, so a device that applies a received message does not pass it on.
    if (session->IsServer()) {
        SendPickedUp(participant);
        CLevel* level = GetLevel();
        const CGameObject* holder = m_owner->GetParentObject();
        // A weapon that stays in place is not listed for its respawn.
        const bool leaves = data->throwableType > 0 || data->ammoOnly || !weaponsStay;
        // An object with a runtime id, from kFirstRuntimeId up, is not listed for a respawn, nor
        // is a power-up whose delay is 0.
        if (level != nullptr && data->respawnDelay != 0 && ownerId < kFirstRuntimeId && leaves) {
            level->GetPowerUpRespawns().push_back({holder != nullptr ? holder->GetId() : ownerId, GetTimeMs()});
        }
        ForgetDropped();
    }
    // Only a plain weapon placed with the level can stay. Ammunition, throwables and objects with
    // a runtime id leave even when the session lets weapons stay.
    const bool stays = weaponsStay && !data->ammoOnly && data->throwableType <= 0 && ownerId < kFirstRuntimeId;
    if (!stays) {
        Leave();
    }
    if (!local) {
        const MpPlayer* picker = session->FindPlayer(participant);
        CSoundManager* sound = CSoundManager::Get();
        if (sound != nullptr && m_soundId >= 0 && !sound->IsSoundIdPlaying(m_soundId) && picker != nullptr &&
            picker->gameObject != nullptr) {
            sound->PlaySound3D(m_soundId, picker->gameObject->GetPosition(), -1, 0);
        }
    }
    m_lastPicker = participant;
}

void CPowerUpComponent::SendPickedUp(int32_t participant) const {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr) {
        return;
    }
    const CGameObject* holder = m_owner->GetParentObject();
    const auto* linked =
        holder != nullptr
            ? static_cast<const CLinkedObjectsComponent*>(holder->GetComponent(CLinkedObjectsComponent::kTypeId))
            : nullptr;
    // A linked power-up is named by its holder's id and its index among the holder's linked
    // objects; one without a holder goes by its own id and index 0.
    const auto id = static_cast<uint32_t>(holder != nullptr ? holder->GetId() : m_owner->GetId());
    const int index = linked != nullptr ? linked->IndexOf(m_owner) : 0;
    // For participant 3, id 258 and index 1 the bytes after the type are 3, 0, 0, 1, 2, 1.
    // HandlePickedUpMessage reads them at these same offsets, so the two have to change together.
    const uint8_t message[kPickedUpMessageSize] = {kMessagePickedUp,
                                                   static_cast<uint8_t>(participant),
                                                   static_cast<uint8_t>(id >> 24),
                                                   static_cast<uint8_t>(id >> 16),
                                                   static_cast<uint8_t>(id >> 8),
                                                   static_cast<uint8_t>(id),
                                                   static_cast<uint8_t>(index < 0 ? 0 : index)};
    session->SendToPeers(message, sizeof message);
}

bool CPowerUpComponent::HandlePickedUpMessage(const uint8_t* message, size_t size) {
    // The size is tested before the first byte is read, which keeps the reads up to message[6]
    // inside the message; bytes beyond that are ignored.
    if (message == nullptr || size < kPickedUpMessageSize || message[0] != kMessagePickedUp ||
        message[1] >= kMaxParticipants) {
        vantor::os::Printer::log("power-up message: refused, cut short, of another type or no participant\n", 1);
        return false;
    }
    const auto objectId = static_cast<int32_t>(ReadWord(message + 2));
    const CLevel* level = GetLevel();
    CGameObject* object = level != nullptr ? level->FindObject(objectId) : nullptr;
    CPowerUpComponent* powerUp = FindPowerUp(object, message[6]);
    if (powerUp == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "power-up message: object %d holds no power-up\n", objectId);
        return false;
    }
    // The index is in range but need not belong to a participant of the session, so PickUpMp
    // checks the player it looks up for null. The result true means that a power-up was found, not
    // that something was given.
    powerUp->PickUpMp(message[1]);
    return true;
}
