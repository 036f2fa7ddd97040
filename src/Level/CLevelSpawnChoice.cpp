// Where a session participant comes back after a death.
#include "Level/CLevel.h"

#include "Level/CSpawnPointObject.h"
#include "Level/CZone.h"
#include "Multiplayer/GameMpManager.h"

#include <vector>

// Collects the active spawn points of all zones that have team 0 or the player's team, then picks
// one by player index; null when none is open.
CSpawnPointObject* CLevel::ChooseSpawnPoint(int32_t playerIndex) const {
    GameMpManager* session = GameMpManager::Get();
    const MpPlayer* player = session != nullptr ? session->FindPlayer(playerIndex) : nullptr;
    // Without a session or a record for this index, only team 0 points qualify.
    const int32_t team = player != nullptr ? player->team : 0;
    std::vector<CSpawnPointObject*> open;
    for (CZone* zone : m_zoneManager.GetZones()) {
        for (CSpawnPointObject* spawnPoint : zone->GetSpawnPoints()) {
            if (spawnPoint->IsActive() && (spawnPoint->GetTeam() == 0 || spawnPoint->GetTeam() == team)) {
                open.push_back(spawnPoint);
            }
        }
    }
    if (open.empty()) {
        return nullptr;
    }
    // With 3 open points, index 4 gives 4 % 3 = 1, the second.
    return open[static_cast<size_t>(playerIndex < 0 ? 0 : playerIndex) % open.size()];
}
