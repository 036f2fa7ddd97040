/*
 * Hands the owner's position to the match session on each update, unless there is no session or
 * the owner is not the local player's object.
 */
#include "Multiplayer/CPlayerMultiplayerComponent.h"

#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"

void CPlayerMultiplayerComponent::Update(int /*elapsedMs*/) {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    const MpPlayer* own = session != nullptr ? session->GetMyMpPlayer() : nullptr;
    if (own == nullptr || own->gameObject != m_owner) {
        return;
    }
    session->RecordOwnPosition(m_owner->GetPosition());
}
