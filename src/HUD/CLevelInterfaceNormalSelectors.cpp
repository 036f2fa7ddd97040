// The normal interface's four selectors (weapons, grenades, powers, consumables): how each is filled from
// the player's state, what its sweeps and taps do, and the sniper mode with its zoom slider.
#include "HUD/CButtonSpr.h"
#include "HUD/CFloatSlider.h"
#include "HUD/CHud.h"
#include "HUD/CHudSweepSelector.h"
#include "HUD/CLevelInterfaceNormal.h"
#include "HUD/CSpriteManager.h"
#include "HUD/CSweepSelector.h"
#include "HUD/LevelInterfaceLayout.h"
#include "Level/CLevel.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Player/CPlayerPowersComponent.h"
#include "Player/CWeaponComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"
#include "Progress/CConsumableInventory.h"
#include "Sound/CSoundManager.h"

namespace {

// Fills the interface's selectors from the player's state and turns their sweeps and taps back
// into calls on that state. Each rebuild reads the selected key or id, clears the selector, adds
// what the player can use now and selects the remembered entry again. Callbacks tell the selectors
// apart by address and pass the entry's key or id to the weapon manager, powers component or
// consumable inventory, so those numbers must mean the same thing on both sides. The sniper part
// pushes the interface state before switching controls off and pops it afterwards, while the zoom
// slider drives the camera's field of view and the player's look sensitivity.
struct SPowerFrames {
    int32_t frame;
    int32_t alternate;
};

// The power selector's frames of "controls.bsprite" by power type.
SPowerFrames PowerFrames(int32_t type) {
    // The second frame is the one RebuildPowers asks for while a power is not ready: type 3 uses
    // 27, and 29 until it is ready. Types 10, 12 and 16 repeat one frame, so they look the same in
    // both states. A type without a case gets frame 0 for both.
    switch (type) {
    case 3:
        return {27, 29};
    case 4:
        return {21, 23};
    case 7:
        return {24, 26};
    case 8:
    case 9:
        return {4, 13};
    case 10:
    case 16:
        return {4, 4};
    case 11:
        return {13, 4};
    case 12:
        return {21, 21};
    case 18:
        return {26, 24};
    default:
        return {0, 0};
    }
}

void PlaySound(const char* name) {
    // Without a sound manager the request is dropped, so callers need no check.
    if (CSoundManager* sounds = CSoundManager::Get()) {
        sounds->PlaySoundByName(name, 0, 0);
    }
}

// +1 when the press that swept began left of the control, else -1.
int32_t SweepDirection(const CButton& control) {
    // With the control at x 400, a press at 350 gives 50 and so +1, and a press at 450 gives -50
    // and so -1. A press exactly at the control's x counts as -1.
    return control.GetX() - control.GetPressPoint().x > 0 ? 1 : -1;
}

// Sprites named by game data come from the sprite cache.
CSprite* CachedSprite(const char* name) {
    // Answers null for a missing name or manager, and the rebuild passes that on as the item's
    // sprite instead of skipping the item.
    const CSpriteManager* sprites = CSpriteManager::Get();
    return sprites != nullptr && name != nullptr ? sprites->GetSprite(name) : nullptr;
}

} // namespace

// --- Consumables ------------------------------------------------------------------------------------------

void CLevelInterfaceNormal::RebuildConsumables(bool selectFirst) {
    // Read before the selector is cleared, so that the selection can be restored at the end.
    const int32_t remembered = m_consumablesSelector->GetSelectedId();
    m_consumables.clear();
    m_consumablesSelector->Clear();
    const CConsumableInventory* inventory = CConsumableInventory::Get();
    int32_t total = 0;
    for (int32_t kind = 0; inventory != nullptr && kind < CConsumableInventory::kKindCount; ++kind) {
        // A negative count is taken as 0 so that it cannot cancel another kind's stock: counts of
        // 2, -1 and 0 give a total of 2.
        total += std::max(0, inventory->GetCount(kind));
    }
    // This also covers a missing inventory: the loop above does not run, the total stays 0, and
    // the unchecked inventory calls below are not reached.
    if (total < 1) {
        m_consumablesSelector->SetEnabled(false);
        return;
    }
    // The list is filled in single player too, but the selector can be used only in a multiplayer
    // game.
    m_consumablesSelector->SetEnabled(GameMpManager::IsMultiplayerGame());
    int32_t id = 0;
    for (int32_t kind = 0; kind < CConsumableInventory::kKindCount; ++kind) {
        const int32_t count = inventory->GetCount(kind);
        if (count <= 0) {
            continue;
        }
        // The kind's definition names its icon: the sheet and the frame.
        const char* sheet = nullptr;
        int32_t frame = 0;
        inventory->LookupDefinition(kind, &sheet, &frame, true);
        // The id is the entry's position in m_consumables, not its kind, and OnPowerTapped uses it
        // as an index. With counts 0, 3, 0, 1 the entries are kind 1 with id 0 and kind 3 with id
        // 1. The vector and the selector must therefore be filled together and in the same order.
        m_consumables.push_back({kind, count, id});
        m_consumablesSelector->AddItem(CachedSprite(sheet), frame, frame, id, -1, nullptr, -1);
        ++id;
    }
    m_consumablesSelector->SelectById(!selectFirst && remembered >= 0 && remembered < total ? remembered : 0);
}

// --- Weapons ----------------------------------------------------------------------------------------------

void CLevelInterfaceNormal::RebuildWeapons() {
    // Taken before the clear; the key is an inventory index, so it still names the same weapon
    // when the selector's order changes, as long as the inventory keeps its order.
    const int32_t remembered = m_weaponSelector->GetSelectedKey();
    m_weaponSelector->Clear();
    const PlayerComponent* player = Player();
    const CWeaponManager* weapons = player != nullptr ? player->GetWeaponManager() : nullptr;
    if (weapons == nullptr) {
        return;
    }
    for (const int32_t templateId : weapons->GetSlotList()) {
        const int index = weapons->FindWeapon(templateId);
        // Skips slots whose template is not in the inventory and weapons that cannot be used now,
        // so the selector may hold fewer entries than the slot list.
        if (index < 0 || !weapons->IsWeaponUsable(index)) {
            continue;
        }
        // The weapon's picture is the first frame of its crosshair sheet.
        CWeaponComponent* weapon = weapons->GetInventory()[static_cast<size_t>(index)].weapon;
        // Entries appear in slot order but are keyed by inventory index, the number that
        // OnSelectorChanged hands to RequestSwitch.
        m_weaponSelector->AddItem(weapon != nullptr ? weapon->GetCrosshairSprite() : nullptr,
                                  CWeaponComponent::kIconFrame, index);
    }
    m_weaponSelector->SelectByKey(remembered);
}

void CLevelInterfaceNormal::SelectCurrentWeapon(int32_t index) {
    // Rebuilding first brings the entries up to date, so a weapon that has just become usable can
    // be selected below.
    RebuildWeapons();
    // Recorded before the manager is checked, so the index counts as shown even when there is no
    // player to read from.
    m_shownWeapon = index;
    const PlayerComponent* player = Player();
    const CWeaponManager* weapons = player != nullptr ? player->GetWeaponManager() : nullptr;
    if (weapons == nullptr) {
        return;
    }
    const int current = weapons->GetCurrentIndex();
    // An unusable weapon got no entry in the rebuild, so the selection is left alone in that case.
    if (weapons->IsWeaponUsable(current)) {
        m_weaponSelector->SelectByKey(index);
    }
    // The selector is on only when the current weapon is available and the level's layout has a
    // weapon selector at all.
    m_weaponSelector->SetEnabled(weapons->IsWeaponAvailable(current) && levelinterfacelayout::HasWeaponSelector(m_level));
}

// --- Throwables -------------------------------------------------------------------------------------------

void CLevelInterfaceNormal::RebuildThrowables() {
    const int32_t remembered = m_grenadeSelector->GetSelectedKey();
    m_grenadeSelector->Clear();
    // In a multiplayer game the selector stays empty; its enabled state is not touched here.
    if (GameMpManager::IsMultiplayerGame()) {
        return;
    }
    const PlayerComponent* player = Player();
    const CSpecialPowersComponent* powers = player != nullptr ? player->GetSpecialPowers() : nullptr;
    if (powers == nullptr) {
        return;
    }
    // The last definition is the detonation grenade, which only the detonator throws.
    for (int item = 0; item + 1 < powers->GetItemEntryCount(); ++item) {
        // The loop stops one short of the end: four entries add items 0, 1 and 2, and a single
        // entry adds nothing. The key is the item's index in the powers component, as SelectItem
        // expects it.
        m_grenadeSelector->AddItem(powers->GetItemSprite(item), 0, item);
    }
    m_grenadeSelector->SelectByKey(remembered);
}

void CLevelInterfaceNormal::SelectThrowable(int32_t index) {
    m_grenadeSelector->SelectByKey(index);
}

// --- Powers -----------------------------------------------------------------------------------------------

void CLevelInterfaceNormal::RebuildPowers() {
    CSweepSelector* selector = PowerSelector();
    if (selector == nullptr) {
        return;
    }
    // The id is a slot number, so it stays valid when other slots are unlocked between rebuilds.
    const int32_t remembered = selector->GetSelectedId();
    selector->Clear();
    const PlayerComponent* player = Player();
    const CSpecialPowersComponent* powers = player != nullptr ? player->GetSpecialPowers() : nullptr;
    CSprite* sheet = levelinterfacelayout::ControlsSheet();
    // Without a powers component nothing is added, and the item count of 0 then disables the
    // selector below.
    for (int slot = 0; powers != nullptr && slot < powers->GetPowerSlotCount(); ++slot) {
        if (!powers->IsPowerUnlocked(slot)) {
            continue;
        }
        const SPowerFrames frames = PowerFrames(powers->GetPowerType(slot));
        // The id is the slot, not the position in the selector, because locked slots are skipped.
        // With slots 0 and 2 unlocked, the entries at positions 0 and 1 carry the ids 0 and 2.
        selector->AddItem(sheet, frames.frame, frames.alternate, slot, -1, nullptr, -1);
        if (!powers->IsPowerReady(slot)) {
            // This call takes a position rather than an id, hence the index of the entry just
            // added.
            selector->SetItemAlternate(selector->GetItemCount() - 1, true);
        }
    }
    selector->SetEnabled(selector->GetItemCount() > 0 && !GameMpManager::IsMultiplayerGame());
    selector->SelectById(remembered);
}

void CLevelInterfaceNormal::SelectPower(int32_t index) {
    // The rebuild comes first because it puts back the old selection; run after SelectById, it
    // would work on stale entries until then.
    RebuildPowers();
    if (CSweepSelector* selector = PowerSelector()) {
        selector->SelectById(index);
    }
    PlayerComponent* player = Player();
    const CSpecialPowersComponent* powers = player != nullptr ? player->GetSpecialPowers() : nullptr;
    // The test for a negative index keeps "no power selected" from being taken for the jetpack,
    // whatever FindPower answers when it finds none.
    const bool jetpack = powers != nullptr && index >= 0 &&
                         index == powers->FindPower(CSpecialPowersComponent::kPowerJetpack, true);
    // The indicator and the sound are set on each call, with false as well, so choosing another
    // power switches the jetpack's off.
    if (CHud* hud = GetHud()) {
        hud->ShowIndicator(jetpack);
    }
    if (player != nullptr) {
        player->SetJetpackSound(jetpack);
    }
}

// --- Callbacks --------------------------------------------------------------------------------------------

void CLevelInterfaceNormal::OnSelectorChanged(CHudSweepSelector& selector, int32_t key) {
    PlayerComponent* player = Player();
    if (&selector == m_weaponSelector.get()) {
        if (CWeaponManager* weapons = player != nullptr ? player->GetWeaponManager() : nullptr) {
            // The key is the inventory index given in RebuildWeapons; the direction tells the
            // manager which way the player swept.
            weapons->RequestSwitch(key, SweepDirection(selector));
        }
        // Set for the sweep itself, even when there was no player or manager to carry it out.
        SetTutorialFlag(ACTION_WEAPON_CHANGED, true);
    } else if (&selector == m_grenadeSelector.get()) {
        PlaySound("sfx_change_weapon");
        if (CSpecialPowersComponent* powers = player != nullptr ? player->GetSpecialPowers() : nullptr) {
            powers->SelectItem(key);
        }
        SetTutorialFlag(ACTION_GRENADE_CHANGED, true);
    }
}

// A tap acts on the current entry: on the weapon selector it reloads, on the grenade selector it
// throws. TogglePower takes false for the grenade and true for a special power, as OnPowerTapped
// passes it.
void CLevelInterfaceNormal::OnSelectorTapped(CHudSweepSelector& selector) {
    PlayerComponent* player = Player();
    if (&selector == m_weaponSelector.get()) {
        if (CWeaponManager* weapons = player != nullptr ? player->GetWeaponManager() : nullptr) {
            weapons->ReloadCurrentWeapon();
        }
        SetTutorialFlag(ACTION_RELOAD, true);
    } else if (&selector == m_grenadeSelector.get()) {
        if (player != nullptr) {
            player->TogglePower(false);
        }
        SetTutorialFlag(ACTION_GRENADE_THROWN, true);
    }
}

void CLevelInterfaceNormal::OnSelectorLongPress(CHudSweepSelector& selector) {
    // Holding the grenade selector does the same as a tap; a long press on the weapon selector
    // does nothing.
    if (&selector == m_grenadeSelector.get()) {
        OnSelectorTapped(selector);
    }
}

void CLevelInterfaceNormal::OnPowerChanged(CSweepSelector& selector, int32_t id) {
    // The consumables selector is ignored here: sweeping it only moves its selection, which
    // OnPowerTapped reads when the item is used.
    if (&selector != PowerSelector()) {
        return;
    }
    PlaySound("sfx_change_powers");
    const PlayerComponent* player = Player();
    if (CSpecialPowersComponent* powers = player != nullptr ? player->GetSpecialPowers() : nullptr) {
        powers->SelectPower(id);
    }
    SetTutorialFlag(ACTION_POWER_CHANGED, true);
}

void CLevelInterfaceNormal::OnPowerTapped(CSweepSelector& selector) {
    if (&selector == PowerSelector()) {
        PlayerComponent* player = Player();
        if (CSpecialPowersComponent* powers = player != nullptr ? player->GetSpecialPowers() : nullptr) {
            // The selected slot is stored before the toggle so that TogglePower acts on the power
            // the selector shows. The player needs no check of its own, since powers can be
            // non-null only when the player is.
            powers->SetSelectedPower(selector.GetSelectedId());
            player->TogglePower(true);
        }
        SetTutorialFlag(ACTION_POWER_USED, true);
        return;
    }
    if (&selector != m_consumablesSelector.get()) {
        return;
    }
    const int32_t id = selector.GetSelectedId();
    CConsumableInventory* inventory = CConsumableInventory::Get();
    // Guards the index into m_consumables: a negative id or one past the end of the list uses
    // nothing.
    if (inventory == nullptr || id < 0 || static_cast<size_t>(id) >= m_consumables.size()) {
        return;
    }
    const int32_t kind = m_consumables[static_cast<size_t>(id)].kind;
    inventory->Use(kind);
    // The list changes only when a kind runs out. Going from 3 to 2 keeps it, with the count
    // stored at build time; going from 1 to 0 rebuilds it without the kind and shifts the ids
    // after it.
    if (inventory->GetCount(kind) < 1) {
        RebuildConsumables(false);
    }
}

// --- Sniper zoom ------------------------------------------------------------------------------------------

void CLevelInterfaceNormal::SetSniperMode(bool on) {
    m_zoomSlider->SetEnabled(on);
    if (!on) {
        // Off without a matching on pops nothing.
        if (m_sniperStatePushed) {
            PopState();
        }
        m_sniperStatePushed = false;
        return;
    }
    // A second on keeps the one pushed state, so that one off restores the controls.
    if (!m_sniperStatePushed) {
        // The push has to come before the controls are switched off below, so that the saved state
        // holds them as they were and the matching pop brings them back.
        PushState();
        m_sniperStatePushed = true;
    }
    // Runs on a repeated on as well, so controls that were enabled in the meantime are switched
    // off again.
    if (m_scheme != nullptr) {
        m_scheme->EnableShootSecondControl(false);
        m_scheme->EnablePowersControl(false);
    }
    m_grenadeSelector->SetEnabled(false);
    m_specialPowerButton->SetEnabled(false);
    m_consumablesSelector->SetEnabled(false);
    m_detonatorButton->SetEnabled(false);
    if (CHud* hud = GetHud()) {
        hud->ShowGrenadeButtonTwin(false);
    }
}

void CLevelInterfaceNormal::UpdateZoomSlider() {
    // SetSniperMode enables the slider, so outside the scoped view this step costs nothing and
    // leaves the camera alone.
    if (!m_zoomSlider->IsEnabled()) {
        return;
    }
    m_zoomSlider->Update();
    const bool held = m_zoomSlider->IsHeld();
    const bool activated = m_zoomSlider->IsActivated();
    if ((held || activated) && m_level != nullptr) {
        const float fov = m_zoomSlider->GetSliderValue();
        // The comparison must come before SetCameraFov below; once the new value is stored the two
        // would match, and neither the sound nor the sensitivity would follow the drag.
        if (m_level->GetRequestedFov() != fov) {
            CSoundManager* sounds = CSoundManager::Get();
            // The zoom sound is not started again while it is still playing, since a drag can
            // change the value on every update.
            if (sounds != nullptr && !sounds->IsSoundNamePlaying("sfx_sniper_zoom")) {
                sounds->PlaySoundByName("sfx_sniper_zoom", 0, 0);
            }
            SetZoomFactor(true);
        }
        m_level->SetCameraFov(fov);
    }
    if (activated) {
        m_zoomDragging = true;
    } else if (!m_zoomDragging) {
        return;
    }
    // The drag ends at the first update where the slider is not both activated and held, and the
    // stop sound plays once because the flag is cleared with it. An activation that is no longer
    // held starts and ends within the same update.
    if (m_zoomDragging && !(activated && held)) {
        m_zoomDragging = false;
        PlaySound("sfx_sniper_rifle_zoom_stop");
    }
}

void CLevelInterfaceNormal::SetZoomFactor(bool on) {
    PlayerComponent* player = Player();
    if (player == nullptr) {
        return;
    }
    // Needs neither slider nor weapon, so the normal look speed returns even if the weapon is
    // gone.
    if (!on) {
        player->lookSensitivity = 1.0f;
        return;
    }
    const float minimum = m_zoomSlider->GetMinimum();
    const float range = m_zoomSlider->GetMaximum() - minimum;
    // Equal bounds leave the knob at the start, so the zoom counts as the slider's minimum.
    const float t = range != 0.0f ? (m_zoomSlider->GetSliderValue() - minimum) / range : 0.0f;
    const CWeaponManager* weapons = player->GetWeaponManager();
    const CWeaponComponent* weapon = weapons != nullptr ? weapons->GetCurrentWeapon() : nullptr;
    // The weapon receives the slider's place between its bounds: with 10 as minimum, 60 as maximum
    // and a value of 35, t is 25 / 50 = 0.5. Without a weapon the sensitivity is the neutral 1.
    player->lookSensitivity = weapon != nullptr ? weapon->GetZoomSensitivity(t) : 1.0f;
}

float CLevelInterfaceNormal::OpenScope(float minimum, float maximum, const float* start) {
    SetSniperMode(true);
    m_zoomSlider->SetMinimum(minimum);
    m_zoomSlider->SetMaximum(maximum);
    // With no start given the slider keeps the value it already had.
    if (start != nullptr) {
        m_zoomSlider->SetSliderValue(*start);
    }
    m_zoomSlider->UpdateKnob();
    // Must follow the bounds and the value, because the sensitivity is worked out from all three.
    SetZoomFactor(true);
    return m_zoomSlider->GetSliderValue();
}

void CLevelInterfaceNormal::CloseScope() {
    SetSniperMode(false);
    SetZoomFactor(false);
}
