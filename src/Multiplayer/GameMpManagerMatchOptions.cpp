// What the front end hands the match: the options chosen in the menus, the weapon id list's reset, and every
// player's weapons back on their first fire mode.
#include "Multiplayer/GameMpManager.h"

#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"
#include "Progress/IProgressHost.h"

namespace {

// The weapon id list's reset: four empty entries and the knife.
constexpr int32_t kWeaponIdListLast = 23072;

void FirstFireMode(const CGameObject* object) {
    const auto* player =
        object != nullptr ? static_cast<const PlayerComponent*>(object->GetComponent(COMPONENT_PLAYER)) : nullptr;
    if (CWeaponManager* weapons = player != nullptr ? player->GetWeaponManager() : nullptr) {
        weapons->SetFireMode(0);
    }
}

} // namespace

void GameMpManager::ApplyMatchOptions(const SMatchSelection& options) {
    m_currentMap = options.mpLevel;
    m_gameMode = options.gameMode;
    m_timeLimitMinutes = options.timeLimit;
    m_scoreLimit = options.scoreLimit;
    m_maxPlayers = options.maxPlayers;
    m_aimAssist = options.aimAssist;
    m_weaponsStay = options.weaponsStay;
    m_friendlyFire = options.friendlyFire;
    m_teamBalanceOn = options.autoBalance;
    m_killchainsOn = options.killChains;
    m_privateMatch = options.privateMatch;
    // The player's own aim assistance follows the match's.
    if (IProgressHost* host = GetProgressHost()) {
        host->SetAimAssist(options.aimAssist);
    }
}

void GameMpManager::ResetWeaponIdList() {
    m_localLoadout = {-1, -1, -1, -1, kWeaponIdListLast};
}

void GameMpManager::ResetFireModes() {
    if (const MpPlayer* own = GetMyMpPlayer()) {
        FirstFireMode(own->gameObject);
    }
    for (const MpPlayer& player : m_players) {
        if (player.playerIndex < 0 || player.playerIndex == m_myPlayerId ||
            !MpManager::IsPlayerActive(player.playerIndex)) {
            continue;
        }
        FirstFireMode(player.gameObject);
    }
}
