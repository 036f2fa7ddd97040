/*
 * Blinks the HUD's weapon display until the player has reloaded to a full clip or the time runs
 * out. Start arms the timers and clears the reload flag, Update checks for the end, and Stop ends
 * the step early.
 */
#include "HUD/CReloadTutorial.h"

#include "HUD/CHud.h"
#include "HUD/CLevelInterfaceNormal.h"
#include "Level/CLevel.h"
#include "Player/CWeaponComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"

// A missing level, player, weapon manager or weapon counts as not full, which leaves the time
// limit to end the step.
bool CReloadTutorial::IsClipFull() const {
    const PlayerComponent* player = GetLevel() != nullptr ? GetLevel()->GetPlayerComponent() : nullptr;
    const CWeaponManager* weapons = player != nullptr ? player->GetWeaponManager() : nullptr;
    const CWeaponComponent* weapon = weapons != nullptr ? weapons->GetCurrentWeapon() : nullptr;
    return weapon != nullptr && weapon->GetClip(weapon->GetMode()) == weapon->GetClipCapacity();
}

void CReloadTutorial::ShowWeaponDisplay() {
    if (CHud* hud = Hud()) {
        hud->ShowWeaponDisplay(true);
    }
}

void CReloadTutorial::Start(int32_t durationMs) {
    m_blinkState = true;
    SetTimeLimit(durationMs);
    m_blinkTimerMs = kBlinkMs;
    m_active = true;
    EnableWeaponSelector();
    ClearAction(CLevelInterfaceNormal::ACTION_RELOAD);
}

void CReloadTutorial::Update(float elapsedMs) {
    const bool timeUp = CountDownTimeLimit(elapsedMs);
    if (Blink(m_blinkTimerMs, m_blinkState, elapsedMs)) {
        if (CHud* hud = Hud()) {
            hud->ShowWeaponDisplay(m_blinkState);
        }
    }
    if (!m_active) {
        return;
    }
    const bool reloaded = IsActionDone(CLevelInterfaceNormal::ACTION_RELOAD);
    // Both conditions are needed: a clip already full at the start does not end the step, and a
    // reload begun at 12 of 30 rounds ends it only once the clip holds 30.
    if ((reloaded && IsClipFull()) || timeUp) {
        m_active = false;
        StopCurrentStream();
        // The display is shown again because the blink may have stopped in its hidden phase.
        Finish([this] { ShowWeaponDisplay(); });
    }
}

void CReloadTutorial::Stop() {
    StopCurrentStream();
    m_active = false;
    Finish([this] {
        EnableWeaponSelector();
        ShowWeaponDisplay();
    });
}
