// The lookup of a player's record in the session's player table by player id.
#include "Multiplayer/GameMpManager.h"

#include "vantor/os/Printer.h"

MpManager::PlayerRecord GameMpManager::GetPlayerDetailsForPlayerId(int32_t playerId) const {
    if (const PlayerRecord* record = MpManager::FindPlayer(playerId)) {
        return *record;
    }
    vantor::os::Printer::logf(vantor::ELL_ERROR,
                              "MpManager: GetPlayerDetailsForPlayerId no playerDetails for playerId %d!\n",
                              static_cast<int>(playerId));
    return PlayerRecord{};
}
