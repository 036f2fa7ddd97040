// Received messages that act on one object or one value of the session: the end of a joining client's snapshot,
// a grenade trigger, the notice text, the position time, a ragdoll start and a player's XP level.
#include "Multiplayer/GameMpManager.h"

#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Multiplayer/MessageWords.h"
#include "Objects/CGameObject.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Player/CGrenadeTriggerComponent.h"

#include "vantor/os/Printer.h"

#include <cmath>
#include <cstring>

namespace {

// The type byte and a two-byte object id.
constexpr size_t kGrenadeTriggerSize = 3;
constexpr size_t kPositionTimeSize = 5;
// Four leading bytes and six floats of four bytes each: 4 + 24 = 28.
constexpr size_t kRagdollStartSize = 28;
constexpr size_t kRagdollFloats = 6;
// The type, the player and a four-byte level.
constexpr size_t kXpLevelSize = 6;
// Target ids of message 100: players below 12, networked NPCs up to 254, none at 255, level objects above.
constexpr int32_t kNoTarget = 255;

// Gives false in every case, so a handler can log and refuse in one return.
bool Refused(const char* name) {
    vantor::os::Printer::logf(vantor::ELL_WARNING, "%s: message cut short or of another type\n", name);
    return false;
}

} // namespace

// Once a device has its snapshot, the host goes through the objects of all zones and sends that
// device their power-up state. On a client the message is accepted and has no effect.
bool GameMpManager::HandleSnapshotDoneMessage(const uint8_t* message, size_t size, int32_t device) {
    if (message == nullptr || size < 1 || message[0] != kMessageSnapshotDone) {
        return Refused("MP_SnapshotDone");
    }
    if (!IsServer()) {
        return true;
    }
    vantor::os::Printer::logf(vantor::ELL_INFORMATION, "MP_SnapshotDone: device %d has the snapshot\n", device);
    CLevel* level = GetLevel();
    const CZoneManager* zones = level != nullptr ? level->GetZoneManager() : nullptr;
    // Without a level or its zones there is nothing to send, which still counts as handled.
    if (zones == nullptr) {
        return true;
    }
    for (const CZone* zone : zones->GetZones()) {
        if (zone == nullptr) {
            continue;
        }
        for (CGameObject* object : zone->GetObjects()) {
            if (object != nullptr) {
                // Called for every object of the zone, whatever its kind; the loop itself does not
                // pick out the power-ups.
                MP_SendPowerUpState(object, device);
            }
        }
    }
    return true;
}

bool GameMpManager::HandleGrenadeTriggerMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < kGrenadeTriggerSize || message[0] != kMessageGrenadeTrigger) {
        return Refused("MP_GrenadeTrigger");
    }
    const int32_t objectId = message_words::GetHalf(message + 1);
    // Id 0 stands for no object and is not looked up.
    CGameObject* object = objectId != 0 ? FindMessageObject(objectId) : nullptr;
    auto* trigger =
        object != nullptr
            ? dynamic_cast<CGrenadeTriggerComponent*>(object->GetComponent(CGrenadeTriggerComponent::kTypeId))
            : nullptr;
    // Unlike a ragdoll start without a target, a missing trigger makes the handler return false.
    if (trigger == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_INFORMATION, "MP_GrenadeTrigger: object %d has no grenade trigger\n",
                                  objectId);
        return false;
    }
    trigger->Trigger();
    return true;
}

bool GameMpManager::HandleNoticeTextMessage(const uint8_t* message, size_t size) {
    // The whole text field must be there even when the text is short, so a valid message has at
    // least 257 bytes.
    if (message == nullptr || size < 1 + kNoticeTextSize || message[0] != kMessageNoticeText) {
        return Refused("MP_NoticeText");
    }
    // The text ends at its first zero byte, or after all 256 bytes.
    const char* text = reinterpret_cast<const char*>(message + 1);
    // The bounded length keeps the copy inside the message when the text fills the field and has
    // no zero byte.
    m_matchHud.serverText.assign(text, strnlen(text, kNoticeTextSize));
    // Set even when the text equals the former one, so a repeated notice counts as new.
    m_matchHud.serverTextNew = true;
    return true;
}

bool GameMpManager::HandlePositionTimeMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < kPositionTimeSize || message[0] != kMessagePositionTime) {
        return Refused("MP_PositionTime");
    }
    // The received value replaces the current one as it is, with no check against the old time.
    m_currentPositionTime = static_cast<int32_t>(message_words::GetWord(message + 1));
    return true;
}

// Tests that all six floats are finite. They start at byte 4, so the last lies at 24 and ends at
// 28, the size required above. The type byte is not looked at.
bool GameMpManager::IsRagdollStartSound(const uint8_t* message, size_t size) {
    if (message == nullptr || size < kRagdollStartSize) {
        return false;
    }
    for (size_t i = 0; i < kRagdollFloats; ++i) {
        if (!std::isfinite(message_words::GetFloat(message + 4 + 4 * i))) {
            return false;
        }
    }
    return true;
}

bool GameMpManager::HandleRagdollStartMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < kRagdollStartSize || message[0] != kMessageRagdollStart) {
        return Refused("MP_RagdollStart");
    }
    // Checked before the target is looked up, so one NaN or infinity refuses the whole message,
    // even among the three floats that are not applied.
    if (!IsRagdollStartSound(message, size)) {
        vantor::os::Printer::log("MP_RagdollStart: a value is not a number, refused\n", vantor::ELL_WARNING);
        return false;
    }
    // The target id is read from bytes 2 and 3; byte 1 is not used here.
    const int32_t targetId = message_words::GetHalf(message + 2);
    CGameObject* target = targetId < kNoTarget ? GetObjectForNetworkId(targetId) : nullptr;
    // A level object (256 and above) is looked up by the sender's rules but takes nothing.
    auto* ragdoll =
        target != nullptr
            ? dynamic_cast<CPhysicsRagdollComponent*>(target->GetComponent(CPhysicsRagdollComponent::kTypeId))
            : nullptr;
    // A target that is missing or has no ragdoll is no error: the message was well formed and is
    // reported as handled.
    if (ragdoll == nullptr) {
        return true;
    }
    // The last three floats travel along and are not applied.
    ragdoll->StartWithImpulse({message_words::GetFloat(message + 4), message_words::GetFloat(message + 8),
                               message_words::GetFloat(message + 12)});
    return true;
}

bool GameMpManager::HandleXpLevelMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < kXpLevelSize || message[0] != kMessageXpLevel) {
        return Refused("MP_XpLevel");
    }
    const int32_t playerId = message[1];
    // The base class's lookup is named outright because it gives the PlayerRecord that holds the
    // level; the FindPlayer used for scores and rides gives an MpPlayer.
    PlayerRecord* record = MpManager::FindPlayer(playerId);
    if (record == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "GameMpManager::SetXpLevelInPlayerDetails player %d not found\n",
                                  playerId);
        return false;
    }
    record->xpLevel = static_cast<int32_t>(message_words::GetWord(message + 2));
    return true;
}

// Reads the level that HandleXpLevelMessage stores. An unknown player gives 0, which a caller
// cannot tell from a stored level of 0.
int32_t GameMpManager::GetXpLevel(int32_t playerId) const {
    const PlayerRecord* record = MpManager::FindPlayer(playerId);
    return record != nullptr ? record->xpLevel : 0;
}
