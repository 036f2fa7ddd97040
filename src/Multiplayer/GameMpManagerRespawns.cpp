// Respawns: a client's dead player asks the host (32), the host picks the spawn point, brings the avatar back
// there and tells every device (31), which places its copy at the same point.
#include "Multiplayer/GameMpManager.h"

#include "Level/CLevel.h"
#include "Level/CSpawnPointObject.h"
#include "Multiplayer/MessageWords.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "Player/PlayerComponent.h"

#include "vantor/os/Printer.h"

namespace {

// The respawned player's place, as this device has it.
void LogRespawnPlace(const MpPlayer& player) {
    if (player.gameObject != nullptr) {
        const vantor::core::vector3df& at = player.gameObject->GetPosition();
        MpRespawnLine(player.playerIndex, at.X, at.Y, at.Z);
    }
}

} // namespace

void GameMpManager::MP_ClientAddRequestRespawnMessage(int32_t playerIndex) {
    if (FindPlayer(playerIndex) == nullptr) {
        vantor::os::Printer::log("MP_ClientAddRequestRespawnMessage for NULL player!\n", vantor::ELL_WARNING);
        return;
    }
    const uint8_t message[kRespawnRequestMessageSize] = {kMessageRequestRespawn, static_cast<uint8_t>(playerIndex)};
    AppendToPacket(message, sizeof message);
}

void GameMpManager::MP_SendRespawnMessage(int32_t playerIndex, int32_t spawnPointId) {
    uint8_t message[kRespawnMessageSize] = {kMessageRespawn};
    message_words::PutWord(message + 1, static_cast<uint32_t>(GetSessionTime()));
    message[5] = static_cast<uint8_t>(playerIndex);
    message_words::PutWord(message + 6, static_cast<uint32_t>(spawnPointId));
    AppendToPacket(message, sizeof message);
    if (MpPlayer* player = FindPlayer(playerIndex)) {
        // The point just used is the one the next choice skips, for the host's own player as for the others.
        player->lastSpawnPointId = spawnPointId;
        player->armour = 0.0f;
        player->dead = false;
        // Cleared on the host as on every client, so that both count the round's survivors alike.
        player->knockedDownThisRound = false;
        // Every caller has placed the player before telling the others.
        LogRespawnPlace(*player);
    }
}

bool GameMpManager::HandleRespawnRequestMessage(const uint8_t* message, size_t size, int32_t /*device*/) {
    if (message == nullptr || size < kRespawnRequestMessageSize || !IsServer()) {
        return false;
    }
    const int32_t playerIndex = message[1];
    MpPlayer* player = FindPlayer(playerIndex);
    CLevel* level = GetLevel();
    auto* remote = player != nullptr && player->gameObject != nullptr
                       ? dynamic_cast<RemotePlayerComponent*>(player->gameObject->GetComponent(COMPONENT_REMOTE_PLAYER))
                       : nullptr;
    if (remote == nullptr || level == nullptr) {
        return true;
    }
    const int32_t spawnPointId = level->ChooseSpawnPoint(playerIndex);
    const bool stayDown = IsGameMode2() && player->downed;
    remote->SetSpawnPointId(spawnPointId);
    remote->RespawnAtSpawnPoint();
    MP_SendTeamAndClass(playerIndex, level->FindSpawnPoint(spawnPointId));
    if (stayDown) {
        // A player who was down stays down where it comes back, on every device.
        MP_SendPlayerDowned(playerIndex);
    }
    return true;
}

bool GameMpManager::HandleRespawnMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < kRespawnMessageSize) {
        return false;
    }
    const int32_t playerIndex = message[5];
    const auto spawnPointId = static_cast<int32_t>(message_words::GetWord(message + 6));
    vantor::os::Printer::logf(vantor::ELL_INFORMATION, "Respawn player %d, spawnId %d\n", playerIndex, spawnPointId);
    MpPlayer* player = FindPlayer(playerIndex);
    if (player == nullptr) {
        return true;
    }
    player->dead = false;
    player->armour = 0.0f;
    player->knockedDownThisRound = false;
    player->lastSpawnPointId = spawnPointId;
    CGameObject* object = player->gameObject;
    if (object == nullptr) {
        return true;
    }
    if (auto* own = dynamic_cast<PlayerComponent*>(object->GetComponent(COMPONENT_PLAYER))) {
        CLevel* level = GetLevel();
        own->SetMpSpawnPoint(level != nullptr ? level->FindSpawnPoint(spawnPointId) : nullptr);
        own->Respawn();
    } else if (auto* remote = dynamic_cast<RemotePlayerComponent*>(object->GetComponent(COMPONENT_REMOTE_PLAYER))) {
        remote->SetSpawnPointId(spawnPointId);
        remote->RespawnAtSpawnPoint();
    }
    LogRespawnPlace(*player);
    return true;
}
