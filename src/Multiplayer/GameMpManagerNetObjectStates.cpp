// Message 131, the states of the networked objects a joining client catches up with, and message 139, a
// perk a kill brought into play.
#include "Multiplayer/GameMpManager.h"

#include "Anim/CStatesSetComponent.h"
#include "Multiplayer/MessageWords.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"

#include "vantor/os/Printer.h"

namespace {

constexpr size_t kNetObjectStatesHeader = 1 + 2;

CStatesSetComponent* StatesOf(const CGameObject* object) {
    return object != nullptr ? static_cast<CStatesSetComponent*>(object->GetComponent(COMPONENT_STATE_SET)) : nullptr;
}

} // namespace

// Writes one state byte per list entry after the header. No ids travel, so the receiver matches
// bytes to objects purely by position and both lists must be in the same order.
void GameMpManager::WriteNetObjectStates(std::vector<uint8_t>& message) const {
    message.assign(kNetObjectStatesHeader, 0);
    message[0] = kMessageNetObjectStates;
    for (const SNetObject& entry : m_netObjects) {
        int32_t state = entry.state;
        // A removed object with a state set still reports its row; only one without travels as removed.
        if (const CStatesSetComponent* states = StatesOf(entry.object.Get()); states != nullptr && state >= 0) {
            state = states->GetCurrentState(0);
        }
        message.push_back(static_cast<uint8_t>(state));
    }
    // The length is known only once the rows are in, so it is filled in last. It counts the header
    // too: four objects give 3 + 4 = 7.
    message_words::PutHalf(message.data() + 1, static_cast<uint16_t>(message.size()));
}

void GameMpManager::SendNetObjectStates(int32_t device) {
    // The device is resolved to a record and then to a player id, because packets are addressed by
    // player. A device without either gets nothing.
    const int32_t record = GetPlayerIndexForDevice(device);
    const int32_t player = record >= 0 ? GetPlayerRecord(record).playerId : -1;
    if (player < 0) {
        return;
    }
    std::vector<uint8_t> message;
    WriteNetObjectStates(message);
    AppendToPlayerPacket(player, message.data(), message.size());
}

bool GameMpManager::HandleNetObjectStatesMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < kNetObjectStatesHeader || message[0] != kMessageNetObjectStates) {
        vantor::os::Printer::log("MP_NetObjectStates: message refused, cut short or of another type\n",
                                 vantor::ELL_WARNING);
        return false;
    }
    const size_t length = message_words::GetHalf(message + 1);
    // The length may be below size, as other data can follow, but not above it. The lower bound
    // also keeps the unsigned subtraction below from wrapping round to a huge count.
    if (length < kNetObjectStatesHeader || length > size) {
        vantor::os::Printer::log("MP_NetObjectStates: message refused, its length does not fit\n", vantor::ELL_WARNING);
        return false;
    }
    // One byte per entry in list order; entries beyond the bytes keep their state.
    const size_t count = std::min(length - kNetObjectStatesHeader, m_netObjects.size());
    for (size_t i = 0; i < count; ++i) {
        SNetObject& entry = m_netObjects[i];
        const uint8_t state = message[kNetObjectStatesHeader + i];
        // The state is stored even when the object no longer exists, so the entry still matches
        // what the sender reported.
        entry.state = state;
        CGameObject* object = entry.object.Get();
        if (object == nullptr) {
            continue;
        }
        // The removed mark is tested before the state set, since it is a marker and must not be
        // applied as a row.
        if (state == kNetObjectRemoved) {
            object->SetActive(false);
        } else if (CStatesSetComponent* states = StatesOf(object)) {
            states->SetState(0, state, 0, -1);
        }
    }
    return true;
}

// The message names only the first object's id, yet the same bytes go to the players of both
// objects, so each learns whose perk it was. Either object may be null and is then skipped as a
// receiver.
void GameMpManager::SendPerkEvent(const CGameObject* first, const CGameObject* second, int32_t perkId) {
    int32_t firstId = kNoNetworkId;
    if (first != nullptr) {
        int32_t type = NET_NOT_FOUND;
        GetIdAndTypeForObject(first, firstId, type);
    }
    const uint8_t message[kPerkEventMessageSize] = {kMessagePerkEvent, static_cast<uint8_t>(firstId),
                                                    static_cast<uint8_t>(perkId)};
    if (first != nullptr) {
        AppendToPlayerPacket(firstId, message, sizeof(message));
    }
    if (second != nullptr) {
        int32_t secondId = kNoNetworkId;
        int32_t type = NET_NOT_FOUND;
        GetIdAndTypeForObject(second, secondId, type);
        AppendToPlayerPacket(secondId, message, sizeof(message));
    }
}

bool GameMpManager::HandlePerkEventMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < kPerkEventMessageSize || message[0] != kMessagePerkEvent ||
        message[1] >= kParticipantSlots) {
        vantor::os::Printer::log("MP_PerkEvent: message refused, cut short, of another type or player\n",
                                 vantor::ELL_WARNING);
        return false;
    }
    // A slot number within range can still have no player behind it; that message is dropped
    // without a warning.
    MpPlayer* player = FindPlayer(message[1]);
    if (player == nullptr) {
        return false;
    }
    const int32_t perk = message[2];
    // Each perk is added as a visible effect on the named player; the two handled below also start
    // something that runs on.
    player->AddVisibleEffect(perk);
    // The perks that last: the damage over time (10) and the timed effect (13).
    if (perk == 10) {
        player->StartDamageOverTime(nullptr);
    } else if (perk == 13) {
        player->StartTimedEffect();
    }
    return true;
}
