// Tutorial mode: the level's tutorial steps and the on-screen controls, HUD parts and weapons it switches off
// and on, also for the player component when it holds the player's controls.

#include "Level/CLevel.h"
#include "Level/CTutorialStep.h"
#include "Level/ILevelPopup.h"
#include "Level/ILevelUi.h"
#include "Objects/CGameObject.h"
#include "Player/CPlayerPowersComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"

#include <initializer_list>

namespace {

// Does nothing without a player component or its weapon manager, so callers need no check of their
// own.
void ShowPlayerWeapons(const CLevel& level, bool visible) {
    const PlayerComponent* player = level.GetPlayerComponent();
    if (CWeaponManager* weapons = player != nullptr ? player->GetWeaponManager() : nullptr) {
        weapons->SetWeaponsVisible(visible);
    }
}

void EnableControls(ILevelUi& ui, std::initializer_list<ILevelUi::EControlRole> roles, bool enabled) {
    for (const ILevelUi::EControlRole role : roles) {
        ui.EnableControl(role, enabled);
    }
}

} // namespace

CLevel::STutorial::STutorial() {
    // KIND_COUNT is the bound checked before a kind indexes the slots, so a differing kKinds stops
    // the build.
    static_assert(kKinds == CTutorialStep::KIND_COUNT);
}
// Defined here, where ILevelPopup is a complete type, as the slots' unique_ptrs need to delete
// their popups.
CLevel::STutorial::~STutorial() = default;

// Leaves m_tutorial alone: a step that is already current goes on being updated.
void CLevel::StartTutorial() {
    ShowPlayerWeapons(*this, false);
    SetHudVisible(false);
    ShowHudGrenadeButton(false);
    if (m_ui != nullptr) {
        m_ui->EnableWeaponsControl(false);
        m_ui->EnableItemsControl(false);
        EnableControls(*m_ui,
                       {ILevelUi::CONTROL_ROTATE, ILevelUi::CONTROL_MOVE, ILevelUi::CONTROL_SHOOT,
                        ILevelUi::CONTROL_SHOOT_SECOND, ILevelUi::CONTROL_JUMP, ILevelUi::CONTROL_IRON_SIGHT,
                        ILevelUi::CONTROL_RUSH, ILevelUi::CONTROL_POWERS},
                       false);
    }
}

void CLevel::EndTutorial() {
    // Only the pointer is dropped. The popup stays in its slot, neither stopped nor deleted, but
    // UpdateTutorialStep no longer advances it.
    m_tutorial.current = nullptr;
    ShowPlayerWeapons(*this, true);
    SetHudVisible(true);
    ShowHudGrenadeButton(true);
    if (m_ui != nullptr) {
        m_ui->EnableWeaponsControl(true);
        // The second shoot control stays as the current weapon's fire modes left it.
        EnableControls(*m_ui,
                       {ILevelUi::CONTROL_ROTATE, ILevelUi::CONTROL_MOVE, ILevelUi::CONTROL_SHOOT,
                        ILevelUi::CONTROL_JUMP, ILevelUi::CONTROL_IRON_SIGHT, ILevelUi::CONTROL_RUSH,
                        ILevelUi::CONTROL_POWERS},
                       true);
    }
}

// Unlike EndTutorial, this leaves the weapons, the HUD's visibility and the controls as they are.
void CLevel::ClearTutorialHint() {
    m_tutorial.current = nullptr;
    m_tutorial.hintKind = 0;
    if (m_ui != nullptr) {
        m_ui->SetHudTutorialArrows(0);
    }
}

// Narrower than StartTutorial: jump, iron sight, rush, powers, the HUD and the weapons keep their
// state.
void CLevel::LockVehicleTutorialControls() {
    if (m_ui != nullptr) {
        EnableControls(
            *m_ui,
            {ILevelUi::CONTROL_ROTATE, ILevelUi::CONTROL_MOVE, ILevelUi::CONTROL_SHOOT, ILevelUi::CONTROL_SHOOT_SECOND},
            false);
    }
}

// Works in both directions from one flag and does not touch m_tutorial, so a current step keeps
// running.
void CLevel::SetPlayerControlsEnabled(bool enabled) {
    ShowPlayerWeapons(*this, enabled);
    SetHudVisible(enabled);
    // The grenade button shows only with a power selected.
    const CGameObject* player = GetPlayer();
    const auto* powers =
        player != nullptr
            ? dynamic_cast<const CSpecialPowersComponent*>(player->GetComponent(CSpecialPowersComponent::kTypeId))
            : nullptr;
    // Index 0 is a selected power too, hence >= 0. Without a player or a powers component the
    // button is hidden even when enabling.
    ShowHudGrenadeButton(enabled && powers != nullptr && powers->GetSelectedPower() >= 0);
    if (m_ui != nullptr) {
        m_ui->EnableWeaponsControl(enabled);
        // The powers control keeps its state.
        EnableControls(*m_ui,
                       {ILevelUi::CONTROL_ROTATE, ILevelUi::CONTROL_MOVE, ILevelUi::CONTROL_SHOOT,
                        ILevelUi::CONTROL_JUMP, ILevelUi::CONTROL_IRON_SIGHT, ILevelUi::CONTROL_RUSH},
                       enabled);
    }
}

// The returned popup belongs to its slot: callers must not delete it, and it dies when the same
// kind starts again or DeleteMovementTutorialSteps clears it. On a null return the current step is
// unchanged.
ILevelPopup* CLevel::StartTutorialStep(int32_t kind, int32_t value, bool flag) {
    if (kind < 0 || kind >= CTutorialStep::KIND_COUNT || m_ui == nullptr) {
        return nullptr;
    }
    std::unique_ptr<ILevelPopup> step = m_ui->MakeTutorialStep(kind);
    if (step == nullptr) {
        return nullptr;
    }
    std::unique_ptr<ILevelPopup>& slot = m_tutorial.steps[static_cast<size_t>(kind)];
    // Deletes the popup this slot held before. If that one was current, the pointer dangles until
    // the next line sets it, so keep the two together.
    slot = std::move(step);
    m_tutorial.current = slot.get();
    // For kinds without a variant the flag is ignored.
    if (CTutorialStep::TakesVariant(kind)) {
        slot->StartWithVariant(value, flag ? 1 : 0);
    } else {
        slot->Start(value);
    }
    return slot.get();
}

// Null for a kind out of range and for an empty slot; a popup returned here need not be the
// current one.
ILevelPopup* CLevel::GetTutorialStep(int32_t kind) const {
    return kind >= 0 && kind < CTutorialStep::KIND_COUNT ? m_tutorial.steps[static_cast<size_t>(kind)].get() : nullptr;
}

void CLevel::UpdateTutorialStep(int32_t elapsedMs) {
    if (m_tutorial.current != nullptr) {
        m_tutorial.current->Update(static_cast<float>(elapsedMs));
    }
    // The step above advances even without an interface; only the skip button needs one.
    if (m_ui == nullptr) {
        return;
    }
    // Only the move, rotate and shield steps may be skipped; the skip stops the step (its voice-over with it).
    const ILevelPopup* current = m_tutorial.current;
    // The null test matters: GetTutorialStep returns null for an empty slot, so without it "no
    // current step" would match such a slot and show the button.
    const bool skippable = current != nullptr && (current == GetTutorialStep(CTutorialStep::KIND_MOVE) ||
                                                  current == GetTutorialStep(CTutorialStep::KIND_ROTATE) ||
                                                  current == GetTutorialStep(CTutorialStep::KIND_SHIELD));
    m_ui->ShowPopupSkipButton(skippable);
    // TakePopupSkip stands first so that it is called on each update, also while no step is
    // current.
    if (m_ui->TakePopupSkip() && m_tutorial.current != nullptr) {
        // The stopped step stays current and in its slot.
        m_tutorial.current->Stop();
    }
}

void CLevel::DeleteMovementTutorialSteps() {
    // The popup is owned by its slot: only the pointer goes here, the slot deletes it (if it is one of these).
    m_tutorial.current = nullptr;
    // Pointers to these five kinds handed out earlier are invalid afterwards; an empty slot is
    // simply left empty.
    for (const int32_t kind : {CTutorialStep::KIND_ROTATE, CTutorialStep::KIND_MOVE, CTutorialStep::KIND_SHOOT,
                               CTutorialStep::KIND_JUMP, CTutorialStep::KIND_RUSH}) {
        m_tutorial.steps[static_cast<size_t>(kind)].reset();
    }
}
