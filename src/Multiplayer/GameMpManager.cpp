/*
 * Turns what happens in a match into small byte messages and applies those that arrive. Senders
 * write a type byte and fixed fields, then append them to the shared packet m_playerCommands or to
 * the packet of a single player; the matching Handle method checks the size, finds the object or
 * player and applies the fields. Trigger actions go straight to the transport instead. Alongside
 * this it keeps the player list, in which a player's index is its position, as well as copies of
 * component data and the local loadout.
 */
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/PositionStamp.h"

#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"

#include "Level/CLevel.h"
#include "Level/CTriggerComponent.h"
#include "Multiplayer/CRemoteMechComponent.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/MessageWords.h"
#include "Multiplayer/OutgoingPacket.h"
#include "Objects/CDoorAIComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/CInteractiveComponent.h"
#include "Objects/CSpawnManager.h"
#include "Objects/ComponentTypeId.h"
#include "Player/TDamageInfo.h"

#include "Data/CDataStream.h"
#include "Device/DeviceInfo.h"
#include "GameThread/GameTime.h"
#include "Save/SaveFileKeeper.h"

#include "vantor/os/Printer.h"

#include <algorithm>
#include <cmath>

GameMpManager* GameMpManager::s_instance = nullptr;

GameMpManager::ScoreRequestHook GameMpManager::s_scoreRequestHook = nullptr;

GameMpManager::GameMpManager() {
    s_instance = this;
    // Bluetooth play needs the peer session class and a device newer than the first phone and music player.
    m_bluetoothAvailable = IsBluetoothSessionAvailable();
    // GetPlayer grows the list to at most kMaxPlayerSlots, so with this capacity adding a player
    // there moves no element, and pointers and references handed out earlier stay valid.
    m_players.reserve(kMaxPlayerSlots);
}

GameMpManager::~GameMpManager() {
    // An older instance may be destroyed after a newer one took over s_instance; the test keeps
    // the newer one reachable.
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

bool GameMpManager::IsRemoteMech(const CGameObject* object) const {
    return object != nullptr && object->GetComponent(COMPONENT_REMOTE_MECH) != nullptr;
}

bool GameMpManager::IsLocalMechPilot(const CGameObject* object) const {
    if (object == nullptr) {
        return false;
    }
    const auto* mech = static_cast<const CRemoteMechComponent*>(object->GetComponent(COMPONENT_REMOTE_MECH));
    // The test for a negative own id keeps a player without an id from matching a mech whose
    // controlling player is negative too.
    return mech != nullptr && m_myPlayerId >= 0 && mech->GetControllingPlayer() == m_myPlayerId;
}

// Zones are searched first and global objects second. Null covers both a missing level and an
// unknown id, so callers have to test the result.
CGameObject* GameMpManager::FindMessageObject(int32_t objectId) {
    CLevel* level = GetLevel();
    CZoneManager* zones = level != nullptr ? level->GetZoneManager() : nullptr;
    if (zones == nullptr) {
        return nullptr;
    }
    CGameObject* object = zones->FindObject(objectId);
    return object != nullptr ? object : zones->FindGlobalObject(objectId);
}

void GameMpManager::AppendToPacket(const uint8_t* bytes, size_t count) {
    m_playerCommands.AppendMessages(bytes, count);
}

namespace {

using message_words::GetWord;
using message_words::PutWord;

// Type, spawner id, enemy network id, wave, spawn index and start time: 12 bytes. Sender and
// handler share these sizes, so a changed layout has to change on both sides and on every device
// in the match.
constexpr size_t kSpawnEnemyMessageSize = 1 + 4 + 1 + 1 + 1 + 4;
constexpr size_t kTriggerActionMessageSize = 1 + 4 + 1 + 1 + 4;
constexpr size_t kInteractMessageSize = 1 + 4 + 1 + 1;

} // namespace

// Notes the hit in m_damageMessages before passing it to the overload that takes the hit point.
// The note holds handles rather than raw pointers, with an empty handle for a missing victim or
// source.
void GameMpManager::MP_SendDamageMessage(CGameObject* victim, const TDamageInfo& damage) {
    m_damageMessages.push_back({victim != nullptr ? victim->GetHandle() : ObjectHandle(),
                                damage.source != nullptr ? damage.source->GetHandle() : ObjectHandle(), damage.amount,
                                damage.kind, damage.hitPoint});
    MP_SendDamageMessage(victim, damage, damage.hitPoint);
}

// Creates slots on demand, each with playerIndex equal to its position: with two players present,
// asking for 4 adds 2, 3 and 4. An index out of range gets the shared m_noPlayer, wiped on each
// such call, so whatever is written to it is lost.
MpPlayer& GameMpManager::GetPlayer(int32_t playerIndex) {
    if (playerIndex < 0 || playerIndex >= kMaxPlayerSlots) {
        m_noPlayer = MpPlayer();
        return m_noPlayer;
    }
    const auto slot = static_cast<size_t>(playerIndex);
    while (m_players.size() <= slot) {
        m_players.emplace_back();
        m_players.back().playerIndex = static_cast<int32_t>(m_players.size() - 1);
    }
    return m_players[slot];
}

bool GameMpManager::IsPlayerActive(int32_t playerIndex) const {
    return playerIndex >= 0 && static_cast<size_t>(playerIndex) < m_players.size() &&
           m_players[static_cast<size_t>(playerIndex)].active;
}

// Null stands for an unknown index and for an empty name alike. The pointer belongs to the
// player's string and is good only until that name changes.
const char* GameMpManager::GetPlayerNameForPlayer(int32_t playerIndex) const {
    if (playerIndex < 0 || static_cast<size_t>(playerIndex) >= m_players.size()) {
        return nullptr;
    }
    const std::string& name = m_players[static_cast<size_t>(playerIndex)].name;
    return name.empty() ? nullptr : name.c_str();
}

int32_t GameMpManager::GetSignatureFromPlayerDetails(int32_t playerIndex) const {
    const uint8_t* details = FindDescription(playerIndex, "GetSignatureFromPlayerDetails");
    // The byte is read as signed, so 0xFF gives -1. A missing description gives 0, which a real
    // signature byte can also hold.
    return details != nullptr ? static_cast<int8_t>(details[GamePlayerDescription::kSignature]) : 0;
}

MpPlayer* GameMpManager::GetMpPlayerForObject(const CGameObject* object) {
    if (object == nullptr) {
        return nullptr;
    }
    for (MpPlayer& player : m_players) {
        if (player.gameObject == object) {
            return &player;
        }
    }
    return nullptr;
}

// The null test comes first because an entry whose handle yields null would otherwise match and
// give a false index.
int32_t GameMpManager::GetMechIndex(const CGameObject* mech) const {
    if (mech == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < m_mechs.size(); ++i) {
        if (m_mechs[i].Get() == mech) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Runs on the server only. Positions are stamped with match time, which rests on the clock the
// devices share, rather than with this device's own time.
void GameMpManager::RecordParticipantPositions() {
    if (!IsServer()) {
        return;
    }
    const int32_t now = GetMatchTime();
    for (MpPlayer& player : m_players) {
        if (player.gameObject != nullptr && player.gameObject->IsActive() && player.playerIndex >= 0 &&
            player.playerIndex < kParticipantSlots) {
            player.positionHistory.Record(player.gameObject->GetPosition(), now);
        }
    }
}

MpPlayer* GameMpManager::GetMyMpPlayer() {
    if (m_myPlayerId < 0 || static_cast<size_t>(m_myPlayerId) >= m_players.size()) {
        return nullptr;
    }
    return &m_players[static_cast<size_t>(m_myPlayerId)];
}

// An absent spawner travels as id -1. Wave and spawn index are cut to one byte, so only 0 to 255
// arrive unchanged; the start time keeps its full 32 bits.
void GameMpManager::MP_SendSpawnerSpawn(const CGameObject* spawner, const CGameObject* enemy, int32_t waveIndex,
                                             int32_t spawnIndex, int32_t waveStart) {
    uint8_t message[kSpawnEnemyMessageSize];
    message[0] = kMessageSpawnEnemy;
    PutWord(message + 1, static_cast<uint32_t>(spawner != nullptr ? spawner->GetId() : -1));
    message[5] = GetNpcNetworkId(enemy);
    message[6] = static_cast<uint8_t>(waveIndex);
    message[7] = static_cast<uint8_t>(spawnIndex);
    PutWord(message + 8, static_cast<uint32_t>(waveStart));
    AppendToPacket(message, sizeof message);
}

bool GameMpManager::HandleSpawnEnemyMessage(const uint8_t* message, size_t size) {
    // The order of the tests matters: the type byte is read only once the pointer and size prove
    // that it exists. Longer messages pass, with their extra bytes unread.
    if (message == nullptr || size < kSpawnEnemyMessageSize || message[0] != kMessageSpawnEnemy) {
        vantor::os::Printer::log("MP_SpawnEnemy: message refused, cut short or of another type\n", 1);
        return false;
    }
    const auto spawnerId = static_cast<int32_t>(GetWord(message + 1));
    CGameObject* spawner = FindMessageObject(spawnerId);
    auto* manager =
        spawner != nullptr ? static_cast<CSpawnManager*>(spawner->GetComponent(CSpawnManager::kTypeId)) : nullptr;
    if (manager == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "MP_SpawnEnemy: object %d has no spawn manager\n", spawnerId);
        return false;
    }
    // The order differs from the wire: the enemy's network id is byte 5 but the third argument.
    return manager->SpawnFromNetwork(message[6], message[7], message[5], static_cast<int32_t>(GetWord(message + 8)));
}

void GameMpManager::SendDoorState(const CGameObject* door, uint8_t code) {
    uint8_t message[6];
    message[0] = kMessageDoorState;
    PutWord(message + 1, static_cast<uint32_t>(door != nullptr ? door->GetId() : -1));
    message[5] = code;
    AppendToPacket(message, sizeof message);
}

void GameMpManager::MP_SendServerResume(int32_t value) {
    uint8_t message[kResumeMessageSize];
    message[0] = kMessageResume;
    PutWord(message + 1, static_cast<uint32_t>(value));
    AppendToPacket(message, sizeof message);
}

// The value is passed on as an EvServerResume event. Without an event manager it is dropped, yet
// the result is true, because the result judges only the message.
bool GameMpManager::HandleServerResumeMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < kResumeMessageSize || message[0] != kMessageResume) {
        vantor::os::Printer::log("MP_ServerResume: message refused, cut short or of another type\n", 1);
        return false;
    }
    EvServerResume event;
    event.value = static_cast<int32_t>(GetWord(message + 1));
    if (GlobalEventManager* global = GlobalEventManager::Get()) {
        global->SendEvent(event);
    }
    return true;
}

bool GameMpManager::HandleDoorStateMessage(const uint8_t* message, size_t size) {
    constexpr size_t kDoorStateMessageSize = 1 + 4 + 1;
    if (message == nullptr || size < kDoorStateMessageSize || message[0] != kMessageDoorState) {
        vantor::os::Printer::log("MP_DoorState: message refused, cut short or of another type\n", 1);
        return false;
    }
    const auto doorId = static_cast<int32_t>(GetWord(message + 1));
    // A door between two zones lives outside zones.
    CGameObject* object = FindMessageObject(doorId);
    auto* door = object != nullptr ? static_cast<CDoorAIComponent*>(object->GetComponent(COMPONENT_DOOR_AI)) : nullptr;
    if (door == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "MP_DoorState: object %d has no door\n", doorId);
        return false;
    }
    door->ApplyNetworkCode(message[5]);
    return true;
}

// Byte 5 is 1 for a release and 0 for a use. Byte 6 is the sender's own player id, which
// HandleInteractMessage does not read.
void GameMpManager::MP_SendInteractMessage(const CGameObject* object, bool release) {
    uint8_t message[kInteractMessageSize];
    message[0] = kMessageInteract;
    PutWord(message + 1, static_cast<uint32_t>(object != nullptr ? object->GetId() : -1));
    message[5] = release ? 1 : 0;
    message[6] = static_cast<uint8_t>(GetMyPlayerId());
    AppendToPacket(message, sizeof message);
}

bool GameMpManager::HandleInteractMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < kInteractMessageSize || message[0] != kMessageInteract || message[5] > 1) {
        vantor::os::Printer::log("MP_Interact: message refused, cut short or of another type\n", 1);
        return false;
    }
    const auto objectId = static_cast<int32_t>(GetWord(message + 1));
    CGameObject* object = FindMessageObject(objectId);
    auto* interactive = object != nullptr
                            ? static_cast<CInteractiveComponent*>(object->GetComponent(CInteractiveComponent::kTypeId))
                            : nullptr;
    if (interactive == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "MP_Interact: object %d has no interactive\n", objectId);
        return false;
    }
    // State 1 changes nothing on the receiver.
    if (message[5] == 0) {
        interactive->SetUsed();
    }
    return true;
}

// Bypasses the shared packet and sends to every connected device at once. The activator travels as
// a one-byte network id, or as kNoNetworkId when there is none or it cannot be identified. A
// failure is only logged, since the method returns nothing.
void GameMpManager::MP_ServerSendUnreliableTriggerAction(const CGameObject* trigger, int32_t hookKind,
                                                         int32_t fireTime) {
    const auto* component =
        trigger != nullptr ? static_cast<const CTriggerComponent*>(trigger->GetComponent(CTriggerComponent::kTypeId))
                           : nullptr;
    const CGameObject* activator = component != nullptr ? component->GetCurrentActivator() : nullptr;
    int32_t networkId = kNoNetworkId;
    if (activator != nullptr) {
        int32_t type = NET_NOT_FOUND;
        GetIdAndTypeForObject(activator, networkId, type);
        // The lookup may have written to networkId even though it found no type, so the value is
        // set back.
        if (type == NET_NOT_FOUND) {
            networkId = kNoNetworkId;
        }
    }
    uint8_t message[kTriggerActionMessageSize];
    message[0] = kMessageTriggerAction;
    PutWord(message + 1, static_cast<uint32_t>(trigger != nullptr ? trigger->GetId() : -1));
    message[5] = static_cast<uint8_t>(hookKind);
    message[6] = static_cast<uint8_t>(networkId);
    PutWord(message + 7, static_cast<uint32_t>(fireTime));
    // At once and unreliably, in a packet of its own: the trigger repeats it on its next updates instead.
    OutgoingPacket packet;
    packet.Reset();
    packet.AppendMessages(message, sizeof message);
    const bool filled = packet.Finish();
    if (packet.HasOverflow()) {
        vantor::os::Printer::log("MP_ServerSendUnreliableTriggerAction: lobbyNames memory overflow\n",
                                 vantor::ELL_ERROR);
    }
    if (filled && m_transport != nullptr &&
        m_transport->PutMessageInQueue(packet.Datagram(), packet.DatagramLength(), Comms::kEveryDevice, false,
                                       false) < 0) {
        vantor::os::Printer::log("trigger message: message failed\n", vantor::ELL_ERROR);
    }
}

bool GameMpManager::HandleTriggerActionMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < kTriggerActionMessageSize || message[0] != kMessageTriggerAction) {
        vantor::os::Printer::log("trigger message: refused, cut short or of another type\n", 1);
        return false;
    }
    const auto objectId = static_cast<int32_t>(GetWord(message + 1));
    CLevel* level = GetLevel();
    CGameObject* object = level != nullptr ? level->FindObject(objectId) : nullptr;
    auto* trigger =
        object != nullptr ? static_cast<CTriggerComponent*>(object->GetComponent(CTriggerComponent::kTypeId)) : nullptr;
    if (trigger == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "trigger message: object %d has no trigger\n", objectId);
        return false;
    }
    // The handler does not fire the trigger itself: it leaves the time, hook and argument with it
    // as pending values.
    trigger->SetPendingFireTime(static_cast<int32_t>(GetWord(message + 7)));
    trigger->SelectPendingHook(message[5]);
    // A missing activator, kNoNetworkId on the wire, becomes argument 0.
    trigger->SetPendingArgument(message[6] == kNoNetworkId ? 0 : message[6]);
    return true;
}

// Suited to ids that come from messages: it checks the bounds and returns null, where GetPlayer
// would create a slot.
MpPlayer* GameMpManager::FindPlayer(int32_t playerIndex) {
    return playerIndex >= 0 && static_cast<size_t>(playerIndex) < m_players.size()
               ? &m_players[static_cast<size_t>(playerIndex)]
               : nullptr;
}

// Gives a copy, so later appends to the player's packet do not show in it. An id outside the
// participant slots gives an empty vector, where GetForwardedMessages gives null.
std::vector<uint8_t> GameMpManager::GetPlayerPacket(int32_t playerId) const {
    return playerId >= 0 && playerId < kParticipantSlots ? m_forwardedMessages[static_cast<size_t>(playerId)].Payload()
                                                         : std::vector<uint8_t>{};
}

// The writer belongs to the player's packet: what the caller writes lands there directly, until
// ResetPlayerPackets empties it.
UDPPacket* GameMpManager::GetForwardedMessages(int32_t playerId) {
    return playerId >= 0 && playerId < kParticipantSlots ? &m_forwardedMessages[static_cast<size_t>(playerId)].Writer()
                                                         : nullptr;
}

// The deaths noted for a frame go together with its packet; clearing the packet alone would carry
// them over into the next frame.
void GameMpManager::ResetOutgoingPacket() {
    m_playerCommands.Reset();
    m_frameDeaths.clear();
}

void GameMpManager::ResetPlayerPackets() {
    for (OutgoingPacket& packet : m_forwardedMessages) {
        packet.Reset();
    }
}

int32_t GameMpManager::GetMatchTime() const {
    // The session's synchronised clock, which every device shares; a base of its own only shifts it.
    return GetSessionTime() - m_matchClockBase;
}

bool GameMpManager::IsTeamGameModeId(int32_t mode) {
    // Mode 5 sits between team modes without being one, so a range test would not do.
    switch (mode) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
        return true;
    default:
        return false;
    }
}

uint8_t GameMpManager::QuantizeToByte(float value, int32_t low, int32_t high, float minimum, float maximum) {
    const float scaled = (value - minimum) * static_cast<float>(high - low) / (maximum - minimum);
    // Out of range or not a number travels as the low end rather than as an undefined conversion.
    const int64_t step = std::isfinite(scaled) && std::fabs(scaled) < 2.0e9f ? static_cast<int64_t>(scaled) : 0;
    return static_cast<uint8_t>(static_cast<uint32_t>(low + step) & 0xFFu);
}

// The inverse of QuantizeToByte for the same bounds: 127 on 0..255 returns about 0.498, not 0.5,
// since the cut fraction is lost. The two ends low and high must differ.
float GameMpManager::DequantizeFromRange(int32_t q, int32_t low, int32_t high, float minimum, float maximum) {
    return minimum + static_cast<float>(q - low) * ((maximum - minimum) / static_cast<float>(high - low));
}

void GameMpManager::BuildSessionInfo() {
    const uint8_t details[] = {static_cast<uint8_t>(m_currentMap), 1, static_cast<uint8_t>(m_maxPlayers),
                               static_cast<uint8_t>(m_gameMode)};
    SetGameDetails(details, sizeof details);
}

// Returns the id of the first player in the ranking, or -1 when nobody is ranked.
int32_t GameMpManager::BuildPlayerStats() const {
    const std::vector<TPlayerStat> ranked = RankPlayersByScore();
    return ranked.empty() ? -1 : ranked.front().playerId;
}

// The server computes the percentage, 6 hits from 8 volleys giving 75, and reports it for
// HandleAccuracyMessage to store. No volleys give 0 rather than a division by zero.
void GameMpManager::UpdateAccuracy(int32_t playerId, bool force) {
    MpPlayer* player = FindPlayer(playerId);
    if (player == nullptr || !IsServer()) {
        return;
    }
    player->accuracy = player->volleyCount >= 1
                           ? static_cast<float>(player->hitCount) / static_cast<float>(player->volleyCount) * 100.0f
                           : 0.0f;
    const int32_t now = GetTimeMs();
    // Compared with the last value reported, not the last computed, so slow changes add up: after
    // a report of 40, steps to 40.5 and 41 make a new one due at 41, once the interval has passed.
    const bool moved = std::fabs(player->accuracy - player->reportedAccuracy) >= 1.0f &&
                       now - player->accuracyReportTime > kAccuracyReportIntervalMs;
    if (!force && !moved) {
        return;
    }
    player->reportedAccuracy = player->accuracy;
    player->accuracyReportTime = now;
    // If hits outnumber volleys the percentage passes 100: 30 hits from 10 volleys give 300, sent
    // as 255.
    const auto percent = static_cast<uint8_t>(std::clamp(static_cast<int>(player->accuracy), 0, 255));
    const uint8_t message[] = {kMessageAccuracy, static_cast<uint8_t>(playerId), percent};
    AppendToPacket(message, sizeof message);
}

bool GameMpManager::HandleAccuracyMessage(const uint8_t* message, size_t size) {
    if (size < 3) {
        return false;
    }
    MpPlayer* player = FindPlayer(message[1]);
    if (player == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "MP_Accuracy: no player %d, ignored\n", message[1]);
        return false;
    }
    player->accuracy = static_cast<float>(message[2]);
    return true;
}

// Goes into each active player's own packet. The server's own slot is not left out, as it is in
// SendToPeers.
void GameMpManager::MP_ServerSendConsumableUse(int32_t playerId, int32_t kind) {
    if (!IsServer()) {
        return;
    }
    const uint8_t message[] = {kMessageConsumableUse, static_cast<uint8_t>(playerId), static_cast<uint8_t>(kind)};
    for (size_t slot = 0; slot < m_players.size(); ++slot) {
        if (m_players[slot].active) {
            AppendToPlayerPacket(static_cast<int32_t>(slot), message, sizeof message);
        }
    }
}

// The counterpart of MP_ServerSendConsumableUse with the same bytes; the opposite role tests
// ensure that only one of the two acts on a given device.
void GameMpManager::MP_ClientSendConsumableUse(int32_t playerId, int32_t kind) {
    if (IsServer()) {
        return;
    }
    const uint8_t message[] = {kMessageConsumableUse, static_cast<uint8_t>(playerId), static_cast<uint8_t>(kind)};
    AppendToPacket(message, sizeof message);
}

void GameMpManager::MP_ClientSendConsumableRequest(int32_t playerId, int32_t kind) {
    const uint8_t message[] = {kMessageConsumableRequest, static_cast<uint8_t>(playerId), static_cast<uint8_t>(kind)};
    AppendToPacket(message, sizeof message);
}

void GameMpManager::MP_ClientSendPlayerFlags(int32_t playerId, uint8_t flags) {
    const uint8_t message[] = {kMessagePlayerFlags, static_cast<uint8_t>(playerId), flags};
    AppendToPacket(message, sizeof message);
}

// A client uses the shared packet, which is meant for the host. The server writes a copy into the
// packet of each active player but itself.
void GameMpManager::SendToPeers(const uint8_t* bytes, size_t size) {
    if (bytes == nullptr || size == 0) {
        return;
    }
    if (!IsServer()) {
        AppendToPacket(bytes, size);
        return;
    }
    for (size_t slot = 0; slot < m_players.size(); ++slot) {
        if (m_players[slot].active && static_cast<int32_t>(slot) != GetMyPlayerId()) {
            AppendToPlayerPacket(static_cast<int32_t>(slot), bytes, size);
        }
    }
}

// Works like SendToPeers but puts the position stamp in front when TakeFor says so. TakeFor is
// asked per receiver, so one player may get the stamp while another does not, and the stamp has to
// be in the packet before the message it belongs to.
void GameMpManager::SendStampedToPeers(PositionStamp& stamp, const uint8_t* bytes, size_t size) {
    if (bytes == nullptr || size == 0) {
        return;
    }
    if (!IsServer()) {
        if (stamp.TakeFor(PositionStamp::kHostReceiver)) {
            AppendToPacket(stamp.Bytes(), PositionStamp::kSize);
        }
        AppendToPacket(bytes, size);
        return;
    }
    for (size_t slot = 0; slot < m_players.size(); ++slot) {
        if (m_players[slot].active && static_cast<int32_t>(slot) != GetMyPlayerId()) {
            if (stamp.TakeFor(slot)) {
                AppendToPlayerPacket(static_cast<int32_t>(slot), stamp.Bytes(), PositionStamp::kSize);
            }
            AppendToPlayerPacket(static_cast<int32_t>(slot), bytes, size);
        }
    }
}

namespace {

// The unique_ptr owns the clone, so the caller keeps its own data and may change or free it
// afterwards. Null gives an empty pointer, which is how a stored entry is cleared.
std::unique_ptr<IComponentData> CopyOf(const IComponentData* data) {
    return std::unique_ptr<IComponentData>(data != nullptr ? data->Clone() : nullptr);
}

} // namespace

void GameMpManager::SetExperienceGainData(const IComponentData* data) {
    m_experienceGainData = CopyOf(data);
}

// Slots out of range are ignored. Replacing a slot destroys the old copy, and pointers from
// GetTableData to it become invalid.
void GameMpManager::SetTableData(int slot, const IComponentData* data) {
    if (slot >= 0 && slot < kTableSlotCount) {
        m_tableData[slot] = CopyOf(data);
    }
}

const IComponentData* GameMpManager::GetTableData(int slot) const {
    return slot >= 0 && slot < kTableSlotCount ? m_tableData[slot].get() : nullptr;
}

// Holds one entry per pair of template and type: an existing one is replaced in place, which
// destroys its old data.
void GameMpManager::SetManagerData(int32_t templateId, int32_t typeId, const IComponentData* data) {
    const std::pair<int32_t, int32_t> key{templateId, typeId};
    for (auto& entry : m_managerData) {
        if (entry.first == key) {
            entry.second = CopyOf(data);
            return;
        }
    }
    // Growing the list moves the owning pointers, not the data, so pointers from GetManagerData
    // stay valid.
    m_managerData.emplace_back(key, CopyOf(data));
}

// Edits reach the manager's own copy and last until SetTableData replaces it.
IComponentData* GameMpManager::MutableTableData(int slot) {
    return slot >= 0 && slot < kTableSlotCount ? m_tableData[slot].get() : nullptr;
}

IComponentData* GameMpManager::MutableManagerData(int32_t templateId, int32_t typeId) {
    for (auto& entry : m_managerData) {
        if (entry.first == std::pair<int32_t, int32_t>{templateId, typeId}) {
            return entry.second.get();
        }
    }
    return nullptr;
}

const IComponentData* GameMpManager::GetManagerData(int32_t templateId, int32_t typeId) const {
    for (const auto& entry : m_managerData) {
        if (entry.first == std::pair<int32_t, int32_t>{templateId, typeId}) {
            return entry.second.get();
        }
    }
    // A null result can also come from the return above, when the pair was stored with null data.
    return nullptr;
}

// --- The local player's weapons ----------------------------------------------------------------------------

bool GameMpManager::IsLoadoutPresetUnlocked(int32_t extra) const {
    return extra >= 0 && static_cast<size_t>(extra) < m_unlockedLoadoutPresets.size() &&
           m_unlockedLoadoutPresets[static_cast<size_t>(extra)];
}

void GameMpManager::SetLoadoutPresetUnlocked(int32_t extra, bool unlocked) {
    if (extra < 0) {
        return;
    }
    // Entries skipped over start as locked: unlocking 3 on an empty list makes four entries, with
    // 0 to 2 false.
    if (static_cast<size_t>(extra) >= m_unlockedLoadoutPresets.size()) {
        m_unlockedLoadoutPresets.resize(static_cast<size_t>(extra) + 1, false);
    }
    m_unlockedLoadoutPresets[static_cast<size_t>(extra)] = unlocked;
}

void GameMpManager::SetLoadoutFromPreset(const std::array<int32_t, kLoadoutPresetValues>& preset) {
    m_currentLoadoutPreset = preset;
}

// 0 is the first loadout slot, 1 the second and -1 neither. Ids below 1 also count as 0, and so
// does a weapon held in both slots, because the first is tested first.
int32_t GameMpManager::GetLoadoutRole(int32_t weaponId) const {
    if (weaponId < 1 || weaponId == m_localLoadout[0]) {
        return 0;
    }
    return weaponId == m_localLoadout[1] ? 1 : -1;
}

// Times add up per slot over the calls. The list grows with zeros up to the highest slot used, and
// GetSlotUsageTime gives 0 for slots beyond it.
void GameMpManager::AddSlotUsageTime(int slot, int32_t elapsedMs) {
    if (slot < 0) {
        return;
    }
    if (static_cast<size_t>(slot) >= m_slotUsageTimes.size()) {
        m_slotUsageTimes.resize(static_cast<size_t>(slot) + 1, 0);
    }
    m_slotUsageTimes[static_cast<size_t>(slot)] += elapsedMs;
}

int32_t GameMpManager::GetSlotUsageTime(int slot) const {
    return slot >= 0 && static_cast<size_t>(slot) < m_slotUsageTimes.size()
               ? m_slotUsageTimes[static_cast<size_t>(slot)]
               : 0;
}
