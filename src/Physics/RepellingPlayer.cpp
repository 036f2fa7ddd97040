#include "Physics/RepellingPlayer.h"

#include "Level/CLevel.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MpPlayer.h"

const CGameObject* FindRepellingPlayer(int32_t participantIndex, bool hostOnly) {
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session != nullptr && (!hostOnly || session->IsServer())) {
        // The index comes from another device: only a slot the session holds names a player.
        const std::vector<MpPlayer>& players = session->GetPlayers();
        if (participantIndex < 0 || static_cast<size_t>(participantIndex) >= players.size()) {
            return nullptr;
        }
        return players[static_cast<size_t>(participantIndex)].gameObject;
    }
    const CLevel* level = GetLevel();
    return level != nullptr ? level->GetPlayer() : nullptr;
}
