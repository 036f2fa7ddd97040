/*
 * Runs a timed tutorial step that blinks a control until the player acts or the time runs out. The
 * plain form blinks the grenade button and waits for a throw; the variant blinks the two arrows
 * and waits for a grenade change. Start prepares the level, selector and timers, and Update then
 * drives the step.
 */
#include "HUD/CGrenadeTutorial.h"

#include "HUD/CHud.h"
#include "HUD/CHudSweepSelector.h"
#include "HUD/CLevelInterfaceNormal.h"
#include "Level/CLevel.h"

namespace {

constexpr int32_t kGrenadeLeftArrow = 6;
constexpr int32_t kGrenadeRightArrow = 7;

void PressGrenadeArrows(CHud& hud, bool pressed) {
    hud.SetButtonPressed(kGrenadeLeftArrow, pressed);
    hud.SetButtonPressed(kGrenadeRightArrow, pressed);
}

} // namespace

void CGrenadeTutorial::StartWithVariant(int32_t durationMs, int32_t variant) {
    // Set before Start, which leaves the variant as it finds it.
    m_variant = variant != 0;
    Start(durationMs);
}

void CGrenadeTutorial::Start(int32_t durationMs) {
    m_blinkState = true;
    SetTimeLimit(durationMs);
    if (CLevel* level = GetLevel()) {
        level->ShowHudGrenadeButton(true);
    }
    if (CLevelInterfaceNormal* view = NormalView(); view != nullptr && view->GetGrenadeSelector() != nullptr) {
        view->GetGrenadeSelector()->SetEnabled(true);
    }
    m_blinkTimerMs = kBlinkMs;
    m_active = true;
    // An action done before the step began would otherwise end it at the first Update.
    ClearAction(CLevelInterfaceNormal::ACTION_GRENADE_THROWN);
    ClearAction(CLevelInterfaceNormal::ACTION_GRENADE_CHANGED);
}

void CGrenadeTutorial::Update(float elapsedMs) {
    const bool timeUp = CountDownTimeLimit(elapsedMs);
    CHud* hud = Hud();
    // Blink comes first in the condition so that its timer runs even without a HUD.
    if (Blink(m_blinkTimerMs, m_blinkState, elapsedMs) && hud != nullptr) {
        if (m_variant) {
            PressGrenadeArrows(*hud, m_blinkState);
        } else {
            hud->ShowGrenadeButton(m_blinkState);
        }
    }
    const int32_t action =
        m_variant ? CLevelInterfaceNormal::ACTION_GRENADE_CHANGED : CLevelInterfaceNormal::ACTION_GRENADE_THROWN;
    if (!IsActionDone(action) && !timeUp) {
        return;
    }
    StopCurrentStream();
    Finish([this, hud] {
        if (hud == nullptr) {
            return;
        }
        if (m_variant) {
            PressGrenadeArrows(*hud, false);
        }
        // The blink may have stopped in its hidden phase, so the button is shown again.
        hud->ShowGrenadeButton(true);
    });
}
