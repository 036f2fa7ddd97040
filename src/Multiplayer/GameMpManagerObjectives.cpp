// The objectives of a match back to their start when the match begins: flags, capture points, the
// participants' objective state and the team scores.

#include "Level/CLevel.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CFlagComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Player/CHealthComponent.h"

// Works in two parts. With a level present, the game mode decides which level objects go back: the
// flags of teams 1 and 2 through their component, or the capture points through the level. The
// participant, score and perk resets after that depend on neither the mode nor the level.
void GameMpManager::ResetMatchObjectives() {
    CLevel* level = GetLevel();
    if (level != nullptr && IsGameMode3()) {
        for (const int32_t team : {1, 2}) {
            CGameObject* flagObject = level->FindObject(level->GetFlagRecord(team).objectId);
            auto* flag = flagObject != nullptr
                             ? dynamic_cast<CFlagComponent*>(flagObject->GetComponent(CFlagComponent::kTypeId))
                             : nullptr;
            if (flag != nullptr) {
                flag->ReturnToBase();
            }
        }
    }
    if (level != nullptr && IsGameMode4()) {
        level->ResetCapturePoints();
    }
    // Goes over m_players without testing whether an entry is active, so a slot without a game
    // object is reset too.
    for (MpPlayer& player : m_players) {
        player.ResetMatchStats();
        player.currentCapturePoint = ObjectHandle();
        player.triggerCountdownMs = kObjectiveCountdownMs;
        player.downed = false;
        auto* health = player.gameObject != nullptr
                           ? dynamic_cast<CHealthComponent*>(player.gameObject->GetComponent(COMPONENT_HEALTH))
                           : nullptr;
        // Clearing downed does not touch the component, so the flash that goes with it is switched
        // off separately.
        if (health != nullptr) {
            health->SetHurtFlash(false);
        }
    }
    m_teamScores[0] = 0;
    m_teamScores[1] = 0;
    m_matchTotals.Reset();
    ClearPerkTimes();
}
