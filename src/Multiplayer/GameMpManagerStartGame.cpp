// Message 18: the host tells a synchronised device when the match starts. It carries the time left until the
// start and the host's session time at sending, so a device synchronised later computes the same start; the
// generator's seed and the spawn point chosen for the device's player come with it.
#include "Multiplayer/GameMpManager.h"

#include "Level/CLevel.h"
#include "Math/GameRandom.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/MessageWords.h"
#include "Multiplayer/PacketBuffer.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"

#include "Player/PlayerComponent.h"

#include "vantor/os/Printer.h"

#include <limits>

namespace {

// The session's synchronisation state of a client told to start.
constexpr int32_t kSyncStartTold = 4;

} // namespace

bool GameMpManager::WriteStartGameMessage(int32_t device, std::vector<uint8_t>& message) {
    const int32_t now = CurrentTimeMs();
    if (GetStartTime() == 0) {
        vantor::os::Printer::logf(vantor::ELL_INFORMATION, "SyncStart all clients GO in %d!\n",
                                  static_cast<int>(kStartAnnouncementMs));
        SetStartTime(now);
    }
    const int32_t record = GetPlayerIndexForDevice(device);
    const int32_t playerId = record >= 0 ? GetPlayerRecord(record).playerId : -1;
    int32_t spawnPoint = -1;
    if (MpPlayer* player = FindPlayer(playerId)) {
        const CLevel* level = GetLevel();
        spawnPoint = level != nullptr ? level->ChooseSpawnPoint(playerId) : -1;
        player->lastSpawnPointId = spawnPoint;
        CGameObject* object = player->gameObject;
        if (auto* remote = object != nullptr ? static_cast<RemotePlayerComponent*>(
                                                   object->GetComponent(COMPONENT_REMOTE_PLAYER))
                                             : nullptr) {
            remote->SetSpawnPointId(spawnPoint);
        }
    }
    message.assign(kStartGameMessageSize, 0);
    message[0] = kMessageStartGame;
    message_words::PutWord(message.data() + 1, static_cast<uint32_t>(GetStartTime() + kStartAnnouncementMs - now));
    message_words::PutWord(message.data() + 5, static_cast<uint32_t>(GetSessionTime()));
    message_words::PutWord(message.data() + 9, GetRandomSeed());
    message_words::PutWord(message.data() + 13, static_cast<uint32_t>(spawnPoint));
    return true;
}

void GameMpManager::MP_ServerSendStartGame(int32_t device) {
    std::vector<uint8_t> message;
    WriteStartGameMessage(device, message);
    vantor::os::Printer::logf(vantor::ELL_INFORMATION, "MP_ServerSendStartGame to client %d\n",
                              static_cast<int>(device));
    UDPPacket packet(static_cast<int32_t>(kStartGameMessageSize));
    packet.AddMessageHeader(kMessageStartGame);
    packet.WriteBytes(message.data() + 1, static_cast<int32_t>(message.size() - 1));
    packet.EndMessage();
    if (packet.HasOverflow()) {
        vantor::os::Printer::log("MP_ServerSendStartGame: sendStart memory overflow\n", vantor::ELL_ERROR);
        return;
    }
    // With deferred joining the start is announced every frame until the match starts: no need to resend it.
    if (m_transport == nullptr ||
        m_transport->PutMessageInQueue(packet.GetBuffer(), static_cast<size_t>(packet.GetSize()), device,
                                       !IsDeferredJoining(), false) < 0) {
        vantor::os::Printer::log("MP_ServerSendStartGame: sendStart message failed\n", vantor::ELL_ERROR);
    }
}

bool GameMpManager::HandleStartGameMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < kStartGameMessageSize || message[0] != kMessageStartGame) {
        vantor::os::Printer::log("MP_StartGame: message refused, cut short or of another type\n", vantor::ELL_WARNING);
        return false;
    }
    vantor::os::Printer::log("Received MP_MESSAGE_STARTGAME!\n", vantor::ELL_INFORMATION);
    const auto untilStart = static_cast<int32_t>(message_words::GetWord(message + 1));
    const auto sentAt = static_cast<int32_t>(message_words::GetWord(message + 5));
    // A repeated announcement changes nothing.
    if (GetStartTime() != 0) {
        return true;
    }
    // The host's start on this device's clock: both corrections cancel for a device told later. The waiting
    // client's synchronisation starts from it. Worked out wide: words past any clock are refused.
    const int64_t start = int64_t{GetSessionBaseTime()} + sentAt - (int64_t{kStartAnnouncementMs} - untilStart);
    if (start < std::numeric_limits<int32_t>::min() || start > std::numeric_limits<int32_t>::max()) {
        vantor::os::Printer::log("MP_StartGame: message refused, its times are past any clock\n", vantor::ELL_WARNING);
        return false;
    }
    SetStartTime(static_cast<int32_t>(start));
    vantor::os::Printer::logf(vantor::ELL_INFORMATION, "STARTGAME in %d, timeSent %d currtime: %d\n",
                              static_cast<int>(untilStart), static_cast<int>(sentAt),
                              static_cast<int>(GetSessionTime()));
    SetRandomSeed(message_words::GetWord(message + 9));
    const auto spawnPoint = static_cast<int32_t>(message_words::GetWord(message + 13));
    if (MpPlayer* own = FindPlayer(m_myPlayerId)) {
        own->lastSpawnPointId = spawnPoint;
    }
    if (CLevel* level = GetLevel()) {
        if (PlayerComponent* player = level->GetPlayerComponent()) {
            player->SetMpSpawnPoint(level->FindSpawnPoint(spawnPoint));
        }
    }
    // A client waiting in its loading screen starts on this word (a deferred joiner at the synchronised start).
    if (!IsDeferredJoining()) {
        SetSyncState(kSyncStartTold);
    }
    return true;
}

void GameMpManager::HandleBaseMessages(uint8_t type, const uint8_t* message, size_t size, int32_t device) {
    if (type != kMessageStartGame) {
        MpManager::HandleBaseMessages(type, message, size, device);
        return;
    }
    if (IsServer() || device != 0) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "HandleBaseMessages: host message %d from device %d ignored\n",
                                  static_cast<int>(type), static_cast<int>(device));
        return;
    }
    HandleStartGameMessage(message, size);
}
