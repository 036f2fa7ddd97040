// A multiplayer session's players: the participant objects the level makes at its start, and the session's
// notices the level passes to its interface.

#include "Level/CLevel.h"

#include "Level/CSpawnPointObject.h"
#include "Level/CZone.h"
#include "Level/ILevelUi.h"
#include "Multiplayer/CMPLoadoutComponent.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Player/CGameCamera.h"
#include "Player/PlayerComponent.h"

#include "bkf/DebugOutput.h"

namespace {

constexpr uint8_t kTeamBits = 0x7F;

} // namespace

void CLevel::CreateMpPlayers(int32_t playerCount) {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr || m_objectLibrary == nullptr) {
        return;
    }
    // The remote players, and the local one without a team point, start at the last enabled spawn point.
    int32_t lastEnabled = -1;
    for (const CZone* zone : m_zoneManager.GetZones()) {
        for (const CSpawnPointObject* point : zone->GetSpawnPoints()) {
            if (point->IsActive()) {
                lastEnabled = point->GetId();
            }
        }
    }
    const bool coop = session->IsGameMode7();
    for (int32_t i = 0; i < playerCount; ++i) {
        const bool local = i == session->GetMyPlayerId();
        int32_t templateId = local ? kLocalParticipantTemplate : kRemoteParticipantTemplate;
        if (coop) {
            templateId = local ? kLocalCoopParticipantTemplate : kRemoteCoopParticipantTemplate;
        }
        CGameObject* object = m_objectLibrary->CreateObject(templateId, nullptr, nullptr);
        if (object == nullptr) {
            bkf::Printf("[level] no participant object of template %d for player %d\n", templateId, i);
            continue;
        }
        object->SetActive(false);
        m_participantObjects.emplace_back(object);
        MpPlayer& participant = session->GetPlayer(i);
        participant.playerIndex = i;
        participant.gameObject = object;
        participant.lastSpawnPointId = lastEnabled;
        auto* loadout = dynamic_cast<CMPLoadoutComponent*>(object->GetComponent(CMPLoadoutComponent::kTypeId));
        if (loadout != nullptr) {
            loadout->ApplyLoadout(session->GetLoadoutFromPlayerDetails(i));
        }
        if (!local) {
            // An avatar is made active and shown when its player spawns; until then it is not drawn (a new object
            // is inactive already, so SetActive(false) above leaves its figure shown).
            object->SetNodeVisible(false);
            // The avatar finds its player and its spawn point through these.
            if (auto* remote = dynamic_cast<RemotePlayerComponent*>(object->GetComponent(COMPONENT_REMOTE_PLAYER))) {
                remote->SetPlayerId(i);
                remote->SetSpawnPointId(lastEnabled);
            }
            continue;
        }
        CreateCameraForPlayer();
        if (loadout != nullptr) {
            loadout->ApplyLoadout(session->GetLocalLoadout());
        }
        int32_t spawnPoint = lastEnabled;
        if (session->IsServer() && session->IsLocalConnection()) {
            const int32_t team = session->GetServerTeam();
            participant.team = team;
            object->SetTeam(static_cast<uint8_t>((object->GetTeam() & ~kTeamBits) | (team & kTeamBits)));
            bkf::Printf("Server Player team %d\n", team);
            spawnPoint = PickTeamSpawnPoint(team);
            participant.lastSpawnPointId = spawnPoint;
        }
        // The player's weapons come from the session's local loadout when its weapon manager is built.
        if (PlayerComponent* player = GetPlayerComponent()) {
            player->SetMpSpawnPoint(FindSpawnPoint(spawnPoint));
        }
    }
}

void CLevel::PostChatMessage(int32_t playerIndex, int32_t textId) {
    if (m_ui != nullptr) {
        m_ui->AddAnnouncement(playerIndex, textId);
    }
}

void CLevel::AddLocalGameAction(int32_t a, int32_t b, int32_t c, int32_t d, int32_t playerIndex) {
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (m_ui == nullptr || session == nullptr || playerIndex != session->GetMyPlayerId() ||
        !session->IsMatchRunning()) {
        return;
    }
    m_ui->AddGameAction(a, b, c, d);
}
