// Pick-ups the host tells the other devices of: their state (message 39) and the weapons dead players dropped,
// which go after their lifetime.
#include "Multiplayer/GameMpManager.h"

#include "GameThread/GameTime.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Multiplayer/MessageWords.h"
#include "Objects/CGameObject.h"
#include "Objects/CLinkedObjectsComponent.h"
#include "Objects/Records/CComponentPowerUp.h"
#include "Player/CPowerUpComponent.h"
#include "Player/CWeaponComponent.h"
#include "Player/CWeaponManager.h"

#include "vantor/os/Printer.h"

#include <algorithm>

namespace {

using message_words::PutHalf;
using message_words::PutWord;

// How long a dropped weapon lies before it goes.
constexpr int32_t kDroppedWeaponMs = 30001;
// The state bits of message 39.
constexpr uint8_t kPickUpPresent = 1;
constexpr uint8_t kPickUpExplicitAmount = 2;

// Bit 1 gives the pick-up the amount of the message; without it the data's amount holds.
void ApplyReceivedAmount(CPowerUpComponent* pickUp, const uint8_t* message) {
    if (pickUp != nullptr) {
        // Byte 6 is unsigned, so a received amount of 0 to 255 can't be confused with -1. With
        // byte 5 at 3 and byte 6 at 40 the override is 40; with byte 5 at 1 it is -1, whatever
        // byte 6 holds.
        pickUp->SetAmountOverride((message[5] & kPickUpExplicitAmount) != 0 ? message[6] : -1);
    }
}

// The slot the object's linked-objects behaviour shows last, 0 without one.
int LinkedIndex(const CGameObject* object) {
    // The object is used without a null test, so the caller has to make it first.
    const auto* linked =
        static_cast<const CLinkedObjectsComponent*>(object->GetComponent(CLinkedObjectsComponent::kTypeId));
    const int index = linked != nullptr ? linked->FindLastActive() : 0;
    // A negative result becomes 0, because the index later travels as one unsigned byte.
    return index > 0 ? index : 0;
}

const CComponentPowerUp* PickUpData(const CPowerUpComponent* pickUp) {
    return pickUp != nullptr ? ComponentDataCast<CComponentPowerUp>(pickUp->GetData()) : nullptr;
}

} // namespace

// Tells the other active participants how the pick-up stands now. A negative device reaches all of
// them, any other value only the players on that device. An object without pick-up data sends
// nothing.
void GameMpManager::MP_SendObjectStateMessage(CGameObject* object, int32_t device) {
    if (object == nullptr) {
        return;
    }
    const int index = LinkedIndex(object);
    // The search gets its own variable, so object stays the one whose id, position and zone are
    // written below.
    CGameObject* holder = object;
    const CPowerUpComponent* pickUp = CPowerUpComponent::FindPowerUp(holder, index);
    const CComponentPowerUp* data = PickUpData(pickUp);
    // PickUpData gives null for a null pick-up, so this one test also covers the uses of pickUp
    // below.
    if (data == nullptr) {
        return;
    }
    uint8_t message[kPickUpStateMessageSize] = {kMessageObjectState};
    PutWord(message + 1, static_cast<uint32_t>(object->GetId()));
    message[5] = static_cast<uint8_t>((object->IsActive() ? kPickUpPresent : 0) |
                                      (pickUp->HasAmountOverride() ? kPickUpExplicitAmount : 0));
    // An override above 255 is sent as 255, as 300 would otherwise wrap to 44 in the byte.
    message[6] = pickUp->HasAmountOverride() ? static_cast<uint8_t>(std::min(pickUp->GetAmount(), 255)) : 0;
    PutHalf(message + 7, static_cast<uint16_t>(data->weaponId));
    message[9] = static_cast<uint8_t>(data->amount);
    PutHalf(message + 10, static_cast<uint16_t>(data->throwableType));
    uint16_t steps[3] = {};
    QuantizePosition(object->GetPosition(), steps);
    for (int axis = 0; axis < 3; ++axis) {
        // The three axes land at 12, 14 and 16, where CreateReceivedPickUp reads them.
        PutHalf(message + 12 + 2 * axis, steps[axis]);
    }
    // Without a zone, -1 travels as a word with all bits set, and the receiver's cast to a signed
    // value makes it -1 again.
    PutWord(message + 18, static_cast<uint32_t>(object->GetZone() != nullptr ? object->GetZone()->GetId() : -1));
    message[22] = static_cast<uint8_t>(index);
    for (int32_t player = 0; player < kParticipantSlots; ++player) {
        // The sender's own player is left out because this device already has the state.
        if (player == GetMyPlayerId() || !MpManager::IsPlayerActive(player) ||
            (device >= 0 && GetDeviceIndexForPlayer(player) != device)) {
            continue;
        }
        AppendToPlayerPacket(player, message, sizeof message);
    }
}

bool GameMpManager::HandlePickUpStateMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < kPickUpStateMessageSize || message[0] != kMessageObjectState) {
        vantor::os::Printer::log("MP_ReceivePickUpState: message refused, cut short or of another type\n",
                                 vantor::ELL_WARNING);
        return false;
    }
    const auto objectId = static_cast<int32_t>(message_words::GetWord(message + 1));
    CLevel* level = GetLevel();
    CGameObject* object = level != nullptr ? level->FindObject(objectId) : nullptr;
    // An id this level does not know is taken as a weapon dropped elsewhere and created here.
    // Without a level nothing can be looked up or created, and the message is refused below.
    if (object == nullptr && level != nullptr) {
        return CreateReceivedPickUp(message);
    }
    CPowerUpComponent* pickUp = object != nullptr ? CPowerUpComponent::FindPowerUp(object, message[22]) : nullptr;
    if (pickUp == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "MP_ReceivePickUpState: no pick-up %d on this device\n",
                                  objectId);
        return false;
    }
    ApplyReceivedAmount(pickUp, message);
    // The present bit is applied to the owner of the pick-up found through byte 22, after its
    // amount is set.
    pickUp->GetOwner()->SetActive((message[5] & kPickUpPresent) != 0);
    return true;
}

// Reads up to byte 22 without a size test, so the message must have passed the checks of
// HandlePickUpStateMessage.
bool GameMpManager::CreateReceivedPickUp(const uint8_t* message) {
    CLevel* level = GetLevel();
    const auto objectId = static_cast<int32_t>(message_words::GetWord(message + 1));
    const int32_t weaponId = message_words::GetHalf(message + 7);
    const CWeaponManager* weapons = CWeaponManager::Get();
    // A missing weapon manager and an unknown weapon both give -1, which keeps the inventory from
    // being indexed and ends in the refusal below.
    const int index = weapons != nullptr ? weapons->FindWeapon(weaponId) : -1;
    const CWeaponComponent* weapon = index >= 0 ? weapons->GetInventory()[static_cast<size_t>(index)].weapon : nullptr;
    CGameObject* drop = weapon != nullptr ? weapon->AcquireDropObject() : nullptr;
    if (drop == nullptr || level == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING,
                                  "MP_ReceivePickUpState: no pick-up %d on this device and none of weapon %d\n",
                                  objectId, weaponId);
        return false;
    }
    // A weapon dropped on another device: this device makes its own under the same id, where it lies.
    const uint16_t steps[3] = {message_words::GetHalf(message + 12), message_words::GetHalf(message + 14),
                               message_words::GetHalf(message + 16)};
    // With the host's id, later messages about this weapon, such as the one that removes it, find
    // this object through FindObject.
    drop->SetId(objectId);
    drop->SetPositionKeepZone(DequantizePosition(steps));
    // Has to follow the move, so that the stored previous position is the new place and not the
    // one the object had before.
    drop->StorePreviousPosition();
    const auto zoneId = static_cast<int32_t>(message_words::GetWord(message + 18));
    // The position was set without changing the zone, so the zone is assigned here. An id that
    // finds none leaves the object's zone as it was.
    if (CZone* zone = level->GetZoneManager()->FindZone(zoneId)) {
        drop->SetZone(zone);
    }
    CGameObject* holder = drop;
    ApplyReceivedAmount(CPowerUpComponent::FindPowerUp(holder, message[22]), message);
    // Comes last, so the object appears only once its id, place and amount are set.
    drop->SetActive(true);
    return true;
}

void GameMpManager::UpdateDroppedWeapons() {
    CLevel* level = GetLevel();
    if (level == nullptr || !IsServer()) {
        return;
    }
    const int32_t now = GetTimeMs();
    std::vector<CLevel::STimedObject>& dropped = level->GetDroppedObjects();
    // Walks from the back, because erasing an entry shifts only those behind it, which have
    // already been visited.
    for (size_t i = dropped.size(); i-- > 0;) {
        // A copy, since the erase below destroys the element while its object id is still needed.
        const CLevel::STimedObject entry = dropped[i];
        // An age of 30000 ms keeps the weapon for now; at 30001 ms it goes.
        if (now - entry.timeMs < kDroppedWeaponMs) {
            continue;
        }
        // The entry goes before the object is looked up, so one whose object no longer exists is
        // not kept in the list.
        dropped.erase(dropped.begin() + static_cast<std::ptrdiff_t>(i));
        CGameObject* object = level->FindObject(entry.objectId);
        if (object == nullptr) {
            continue;
        }
        // The order matters: the message reads the active state, so the object must be inactive
        // for the present bit to be clear, and it reads the id, position and zone, so it is sent
        // before the object returns to the pool.
        object->SetActive(false);
        MP_SendObjectStateMessage(object, -1);
        object->ReturnToPool();
    }
}
