// The multiplayer power-ups on every device: their state (message 40), who took one (37) and their return.
#include "Multiplayer/GameMpManager.h"

#include "GameThread/GameTime.h"
#include "Level/CLevel.h"
#include "Multiplayer/CMPPowerUpComponent.h"
#include "Multiplayer/MessageWords.h"
#include "Objects/CGameObject.h"
#include "Player/CPowerUpComponent.h"

#include "vantor/os/Printer.h"

namespace {

// Brings taken power-ups back on the host and keeps their active state equal on the other devices.
// UpdatePowerUpRespawns walks the level's waiting list, switches an object on when its delay is
// over and has MP_SendPowerUpState announce it; HandlePowerUpStateMessage applies that on the
// receiving side. Objects are named by their level id throughout.
constexpr size_t kPowerUpStateMessageSize = 6;

// Null both for no object and for an object without this component, so one call serves as the test
// for either.
CMPPowerUpComponent* MpPowerUpOf(CGameObject* object) {
    return object != nullptr ? static_cast<CMPPowerUpComponent*>(object->GetComponent(CMPPowerUpComponent::kTypeId))
                             : nullptr;
}

CGameObject* FindLevelObject(int32_t id) {
    const CLevel* level = GetLevel();
    return level != nullptr ? level->FindObject(id) : nullptr;
}

} // namespace

// A negative device addresses the other active players; otherwise only those on that device get
// the message.
void GameMpManager::MP_SendPowerUpState(CGameObject* object, int32_t device) {
    if (MpPowerUpOf(object) == nullptr) {
        return;
    }
    // Type byte, 32-bit object id, then 1 for active or 0 for inactive.
    uint8_t message[kPowerUpStateMessageSize] = {kMessagePowerUpState};
    message_words::PutWord(message + 1, static_cast<uint32_t>(object->GetId()));
    message[5] = object->IsActive() ? 1 : 0;
    for (int32_t player = 0; player < kParticipantSlots; ++player) {
        if (player == GetMyPlayerId() || !MpManager::IsPlayerActive(player) ||
            (device >= 0 && GetDeviceIndexForPlayer(player) != device)) {
            continue;
        }
        AppendToPlayerPacket(player, message, sizeof message);
    }
}

bool GameMpManager::HandlePowerUpStateMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < kPowerUpStateMessageSize || message[0] != kMessagePowerUpState) {
        vantor::os::Printer::log("MP_ReceivePowerUpState: message refused, cut short or of another type\n",
                                 vantor::ELL_WARNING);
        return false;
    }
    const auto objectId = static_cast<int32_t>(message_words::GetWord(message + 1));
    CGameObject* object = FindLevelObject(objectId);
    // Checked before the state is touched, so an id that names another kind of object cannot
    // switch it on or off.
    if (MpPowerUpOf(object) == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "MP_ReceivePowerUpState: object %d holds no power-up\n",
                                  objectId);
        return false;
    }
    object->SetActive(message[5] != 0);
    return true;
}

bool GameMpManager::HandlePowerUpTakenMessage(const uint8_t* message, size_t size) {
    if (message != nullptr && size >= CPowerUpComponent::kPickedUpMessageSize &&
        message[0] == CPowerUpComponent::kMessagePickedUp && message[1] < kParticipantSlots) {
        CGameObject* object = FindLevelObject(static_cast<int32_t>(message_words::GetWord(message + 2)));
        if (CMPPowerUpComponent* powerUp = MpPowerUpOf(object)) {
            powerUp->TakenBy(message[1]);
            return true;
        }
    }
    // Whatever was not handled above, a null or short message included, is passed on unchanged for
    // the plain pick-ups.
    return CPowerUpComponent::HandlePickedUpMessage(message, size);
}

void GameMpManager::UpdatePowerUpRespawns() {
    CLevel* level = GetLevel();
    if (level == nullptr || !IsServer()) {
        return;
    }
    const int32_t now = GetTimeMs();
    std::vector<CLevel::STimedObject>& waiting = level->GetPowerUpRespawns();
    // Runs backwards because erasing entry i shifts only the entries after it, which have been
    // visited already.
    for (size_t i = waiting.size(); i-- > 0;) {
        const CLevel::STimedObject entry = waiting[i];
        CGameObject* object = level->FindObject(entry.objectId);
        const CMPPowerUpComponent* powerUp = MpPowerUpOf(object);
        const auto* pickUp = object != nullptr && powerUp == nullptr
                                 ? static_cast<const CPowerUpComponent*>(object->GetComponent(CPowerUpComponent::kTypeId))
                                 : nullptr;
        // -1 stands for an object that is gone or has neither component; such an entry is passed
        // over and stays in the list.
        const int32_t seconds = powerUp != nullptr ? powerUp->GetRespawnSeconds()
                                                   : (pickUp != nullptr ? pickUp->GetRespawnDelay() : -1);
        // The delay must be exceeded, not just reached: with 30 seconds and a start at 10000, the
        // object is still waiting at 40000 and returns at 40001.
        if (seconds < 0 || seconds * 1000 >= now - entry.timeMs) {
            continue;
        }
        object->SetActive(true);
        waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
        // The receiver refuses a power-up state message for an object without the multiplayer
        // component, so plain pick-ups go out as an object state.
        if (powerUp != nullptr) {
            MP_SendPowerUpState(object, -1);
        } else {
            MP_SendObjectStateMessage(object, -1);
        }
    }
}
