/*
 * Sets up the step that waits for the player to fire. Start clears the fired action and runs the
 * set-up at once, which chooses the hint's place, notes the target handles, shows the weapon
 * displays and hides the shoot control under the hint. HasActed polls the fired action, and the
 * finish and stop hooks bring the control back.
 */
#include "HUD/CShootTutorial.h"

#include "Device/ScreenSize.h"
#include "HUD/CControlScheme.h"
#include "HUD/CHud.h"
#include "HUD/CLevelInterfaceNormal.h"
#include "HUD/HintAnimation.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentTutorial.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"

CButton* CShootTutorial::Control() const {
    const CControlScheme* scheme = ActiveScheme();
    return scheme != nullptr ? scheme->GetShootControl() : nullptr;
}

void CShootTutorial::Start(int32_t durationMs) {
    SetTimeLimit(durationMs);
    ClearAction(CLevelInterfaceNormal::ACTION_FIRED);
    OnTextFinished();
}

void CShootTutorial::OnTextFinished() {
    if (ControlKind() == kTapToShootKind) {
        SetHint(MakeHintAnimation(CControlScheme::kSpriteFile, kHintAnimation, ScreenWidth / 2, ScreenHeight / 2));
    } else {
        SetHint(MakeHintAnimationOn(CControlScheme::kSpriteFile, kHintAnimation, Control()));
    }
    const CGameObject* player = GetPlayer();
    const CZone* zone = player != nullptr ? player->GetZone() : nullptr;
    const CComponentTutorial* data = GetTutorialData();
    // Each slot is written on every set-up; a missing player, zone, tutorial data or object gives
    // a default handle, so no target of an earlier run is kept.
    for (size_t i = 0; i < m_targets.size(); ++i) {
        const CGameObject* target = zone != nullptr && data != nullptr ? zone->FindObject(data->targetIds[i]) : nullptr;
        m_targets[i] = target != nullptr ? target->GetHandle() : ObjectHandle();
    }
    if (CHud* hud = Hud()) {
        hud->ShowWeapons(true);
        hud->ShowWeaponDisplay(true);
    }
    EnableWeaponSelector();
    // Cleared once more after the set-up, so that only firing recorded from here on counts.
    ClearAction(CLevelInterfaceNormal::ACTION_FIRED);
    HideUnderHint(Control());
}

bool CShootTutorial::HasActed() const {
    return IsActionDone(CLevelInterfaceNormal::ACTION_FIRED);
}

void CShootTutorial::RestoreOnFinish() {
    ShowAgain(Control());
}

void CShootTutorial::RestoreOnStop() {
    const PlayerComponent* player = GetLevel() != nullptr ? GetLevel()->GetPlayerComponent() : nullptr;
    if (CWeaponManager* weapons = player != nullptr ? player->GetWeaponManager() : nullptr) {
        weapons->SetWeaponsVisible(true);
    }
    // Enables and shows the control directly, whatever the hint had hidden.
    if (CButton* control = Control()) {
        control->SetEnabled(true);
        control->SetVisible(true);
    }
    if (GetLevel() != nullptr) {
        GetLevel()->SetOverlayRampTarget(0);
    }
}
