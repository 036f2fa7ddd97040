// The rounds of the capture mode (game mode 4): a team that holds every capture point for 20 seconds wins the
// round, and the round starts again with neutral points and respawned players.

#include "Level/CLevel.h"

#include "Level/CSpawnPointObject.h"
#include "Multiplayer/CCapturePointComponent.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Player/PlayerComponent.h"
#include "Sound/CSoundManager.h"

namespace {

// A participant just back in the round is not counted in capture points for this long.
constexpr int32_t kRoundStartCountdownMs = 1000;

CCapturePointComponent* CapturePointBehaviour(CGameObject* object) {
    return object != nullptr
               ? dynamic_cast<CCapturePointComponent*>(object->GetComponent(CCapturePointComponent::kTypeId))
               : nullptr;
}

} // namespace

void CLevel::AddCapturePoint(const CGameObject* point) {
    if (point != nullptr) {
        m_capturePoints.push_back(point->GetHandle());
    }
}

int32_t CLevel::GetCapturePointsOwned(int32_t team) const {
    return team == 1 || team == 2 ? m_capturePointsOwned[team - 1] : 0;
}

void CLevel::UpdateCapturePoints(int32_t elapsedMs) {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr) {
        return;
    }
    // 1. The owners at this frame.
    int32_t points = 0;
    m_capturePointsOwned[0] = 0;
    m_capturePointsOwned[1] = 0;
    for (const ObjectHandle& handle : m_capturePoints) {
        const CCapturePointComponent* point = CapturePointBehaviour(handle.Get());
        if (point == nullptr) {
            continue;
        }
        ++points;
        const int32_t owner = point->GetOwnerTeam();
        if (owner == 1 || owner == 2) {
            ++m_capturePointsOwned[owner - 1];
        }
    }
    // 2.
    if (session->IsServer()) {
        session->UpdateCapturePointPresence();
    }
    // A level without capture points has nothing to hold: no team wins a round by holding all of none.
    const bool team1HoldsAll = points > 0 && m_capturePointsOwned[0] == points;
    const bool team2HoldsAll = points > 0 && m_capturePointsOwned[1] == points;
    // 3. A team that takes every point starts the hold.
    if (m_captureHoldTimer < 0) {
        if (!team1HoldsAll && !team2HoldsAll) {
            return;
        }
        if (m_captureHoldingTeam != 0) {
            m_captureHoldTimer = 0;
            return;
        }
        m_captureHoldTimer = kCaptureHoldMs;
        m_captureHoldingTeam = team1HoldsAll ? 1 : 2;
        const MpPlayer* mine = session->GetMyMpPlayer();
        const bool ownTeam = mine != nullptr && mine->team == m_captureHoldingTeam;
        session->AddVoiceQueueEntry(ownTeam ? GameMpManager::kVoiceAllHeldByOwn : GameMpManager::kVoiceAllHeldByOther,
                                    0);
        return;
    }
    // 4.
    if (m_captureHoldTimer <= 0) {
        return;
    }
    // 5. Losing a point stops the hold; the round goes on.
    const bool stillHolds = m_captureHoldingTeam == 1 ? team1HoldsAll : m_captureHoldingTeam == 2 && team2HoldsAll;
    if (!stillHolds) {
        m_captureHoldTimer = -1;
        m_captureHoldingTeam = 0;
        return;
    }
    // 6. The hold ran out: the server ends the round.
    m_captureHoldTimer -= elapsedMs;
    if (m_captureHoldTimer >= 1 || !session->IsServer()) {
        return;
    }
    const int32_t winner = m_captureHoldingTeam;
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->StopStreamGroups();
    }
    session->PlayAnnouncementStream(winner == 1 ? GameMpManager::kStreamRoundWonTeam1
                                                : GameMpManager::kStreamRoundWonTeam2);
    session->AwardRoundWon(winner);
    session->MP_SendCaptureRoundWon(winner);
    RestartCapturePhase();
}

void CLevel::ResetCapturePoints() {
    m_captureHoldTimer = -1;
    m_captureHoldingTeam = 0;
    for (const ObjectHandle& handle : m_capturePoints) {
        if (CCapturePointComponent* point = CapturePointBehaviour(handle.Get())) {
            point->Reset();
        }
    }
}

void CLevel::RestartCapturePhase() {
    ResetCapturePoints();
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr) {
        return;
    }
    const int32_t myIndex = session->GetMyPlayerId();
    if (!session->IsServer()) {
        session->MP_ClientAddLoadoutMessage(myIndex);
        session->MP_ClientAddRequestRespawnMessage(myIndex);
        return;
    }
    const std::vector<ObjectHandle>& listed = session->GetCapturePoints();
    const int32_t players = static_cast<int32_t>(session->GetPlayers().size());
    for (int32_t i = 0; i < players; ++i) {
        MpPlayer& participant = session->GetPlayer(i);
        if (!session->IsPlayerActive(i)) {
            continue;
        }
        if (CGameObject* held = participant.heldObject.Get()) {
            session->MP_SendInteractMessage(held, true);
        }
        participant.heldObject = ObjectHandle();
        participant.classValue = 0;
        // Everyone leaves its point and is not counted again until its countdown ran out.
        for (size_t j = 0; j < listed.size(); ++j) {
            if (listed[j].Get() != nullptr && participant.currentCapturePoint.Get() == listed[j].Get()) {
                session->MP_WriteCapturePointPresence(GameMpManager::kMessageCapturePointLeft, i,
                                                      static_cast<int32_t>(j));
            }
        }
        participant.currentCapturePoint = ObjectHandle();
        participant.triggerCountdownMs = kRoundStartCountdownMs;
    }
    // The server's own player starts the new round at a new spawn point.
    if (MpPlayer* mine = session->GetMyMpPlayer()) {
        const int32_t spawnPoint = ChooseSpawnPoint(myIndex);
        CSpawnPointObject* point = FindSpawnPoint(spawnPoint);
        PlayerComponent* player = GetPlayerComponent();
        if (player != nullptr) {
            player->SetMpSpawnPoint(point);
            player->Respawn();
        }
        mine->lastSpawnPointId = spawnPoint;
        session->MP_SendTeamAndClass(myIndex, point);
    }
    session->RespawnAllVehicles();
}
