/*
 * Blinks the two weapon arrows until a weapon change is reported or the time limit runs out. Start
 * arms the step, Update runs the blink and watches for the end, and Stop ends it early. Both ways
 * out hand Finish a callback that releases the arrows.
 */
#include "HUD/CChangeWeaponTutorial.h"

#include "HUD/CHud.h"
#include "HUD/CLevelInterfaceNormal.h"

namespace {

constexpr int32_t kWeaponLeftArrow = 4;
constexpr int32_t kWeaponRightArrow = 5;

} // namespace

void CChangeWeaponTutorial::ReleaseArrows() {
    if (CHud* hud = Hud()) {
        hud->SetButtonPressed(kWeaponLeftArrow, false);
        hud->SetButtonPressed(kWeaponRightArrow, false);
    }
}

void CChangeWeaponTutorial::Start(int32_t durationMs) {
    SetTimeLimit(durationMs);
    m_active = true;
    m_blinkTimerMs = kBlinkMs;
    m_blinkState = true;
    EnableWeaponSelector();
    // Cleared so that a weapon change from before this step can't end it at once.
    ClearAction(CLevelInterfaceNormal::ACTION_WEAPON_CHANGED);
}

void CChangeWeaponTutorial::Update(float elapsedMs) {
    const bool timeUp = CountDownTimeLimit(elapsedMs);
    if (Blink(m_blinkTimerMs, m_blinkState, elapsedMs)) {
        if (CHud* hud = Hud()) {
            hud->SetButtonPressed(kWeaponLeftArrow, m_blinkState);
            hud->SetButtonPressed(kWeaponRightArrow, m_blinkState);
        }
    }
    if (m_active && (IsActionDone(CLevelInterfaceNormal::ACTION_WEAPON_CHANGED) || timeUp)) {
        // Cleared so that a later Update can't finish the step a second time.
        m_active = false;
        StopCurrentStream();
        Finish([this] { ReleaseArrows(); });
    }
}

void CChangeWeaponTutorial::Stop() {
    StopCurrentStream();
    m_active = false;
    Finish([this] {
        EnableWeaponSelector();
        ReleaseArrows();
    });
}
