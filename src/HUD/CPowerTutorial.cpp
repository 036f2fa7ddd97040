/*
 * Runs the tutorial step for the powers selector in one of two modes, picked by m_variant.
 * StartWithVariant stores the mode before it goes on to Start, which sets the time limit and calls
 * OnTextFinished directly, so the hint, the control's state and the cleared action flags are ready
 * without any text. HasActed then reads the flag that belongs to the mode, and RestoreOnFinish
 * brings the selector back.
 */
#include "HUD/CPowerTutorial.h"

#include "HUD/CControlScheme.h"
#include "HUD/CLevelInterfaceNormal.h"
#include "HUD/CSweepSelector.h"
#include "HUD/HintAnimation.h"
#include "Level/CLevel.h"
#include "Player/CPlayerPowersComponent.h"
#include "Player/PlayerComponent.h"

namespace {

// The cast yields null for a null control or another kind of button, so callers need not check
// what the scheme uses as its selector.
void SetPowersSweepEnabled(CButton* control, bool enabled) {
    if (auto* selector = dynamic_cast<CSweepSelector*>(control)) {
        selector->SetSweepEnabled(enabled);
    }
}

} // namespace

int CSpecialPowerTutorial::UseHintAnimation(const CSpecialPowersComponent* powers) {
    if (powers == nullptr) {
        return 0;
    }
    // Tested in this order; the first name whose power is the selected one wins.
    static constexpr struct {
        const char* name;
        int animation;
    } kByName[] = {{"superjump", 0}, {"invisibility", 0}, {"paralyze", 3},
                   {"slow", 1},      {"melee", 2},        {"jetpack", 1}};
    const int selected = powers->GetSelectedPower();
    for (const auto& entry : kByName) {
        if (selected == powers->FindPowerByName(entry.name, true)) {
            return entry.animation;
        }
    }
    return 0;
}

CButton* CSpecialPowerTutorial::Control() const {
    const CControlScheme* scheme = ActiveScheme();
    return scheme != nullptr ? scheme->GetPowersControl() : nullptr;
}

// The mode must be set before Start, because Start builds the hint from it at once.
void CSpecialPowerTutorial::StartWithVariant(int32_t durationMs, int32_t variant) {
    m_variant = variant != 0;
    Start(durationMs);
}

void CSpecialPowerTutorial::Start(int32_t durationMs) {
    SetTimeLimit(durationMs);
    OnTextFinished();
}

void CSpecialPowerTutorial::OnTextFinished() {
    CButton* control = Control();
    if (m_variant) {
        SetHint(MakeHintAnimationOn("tutorial.bsprite", kChangeHintAnimation, control));
    } else {
        const PlayerComponent* player = GetLevel() != nullptr ? GetLevel()->GetPlayerComponent() : nullptr;
        const int animation = UseHintAnimation(player != nullptr ? player->GetSpecialPowers() : nullptr);
        SetHint(MakeHintAnimationOn(CControlScheme::kSpriteFile, animation, control));
    }
    if (control != nullptr) {
        control->SetEnabled(true);
    }
    // Both flags are cleared so that a power used or changed before the step does not count as the
    // player's answer to it.
    ClearAction(CLevelInterfaceNormal::ACTION_POWER_USED);
    ClearAction(CLevelInterfaceNormal::ACTION_POWER_CHANGED);
    if (!m_variant && control != nullptr) {
        control->SetVisible(false);
        SetPowersSweepEnabled(control, false);
    }
}

bool CSpecialPowerTutorial::HasActed() const {
    return IsActionDone(m_variant ? CLevelInterfaceNormal::ACTION_POWER_CHANGED : CLevelInterfaceNormal::ACTION_POWER_USED);
}

// Looks the control up again rather than keeping a pointer, so it acts on the scheme that is
// active when the step ends.
void CSpecialPowerTutorial::RestoreOnFinish() {
    if (CButton* control = Control()) {
        control->SetVisible(true);
        SetPowersSweepEnabled(control, true);
    }
}
