/*
 * Creates and switches the level's own controls beside the scheme's: two selectors bound to HUD
 * nodes, a consumables selector, and a set of buttons and a zoom slider. SetActive decides what is
 * enabled from the request, the scene, the game mode and remembered wishes such as
 * m_useButtonWanted, and ShowHudParts passes the result on to the HUD. PushState and PopState keep
 * those switches as extra bytes in the base class's entries. The constructor makes the controls
 * before it picks a scheme, and the other methods use them without null tests.
 */
#include "HUD/CLevelInterfaceNormal.h"

#include "Device/ScreenSize.h"
#include "HUD/CButtonSpr.h"
#include "HUD/CFloatSlider.h"
#include "HUD/CHud.h"
#include "HUD/CHudSweepSelector.h"
#include "HUD/CSpriteManager.h"
#include "HUD/CSweepSelector.h"
#include "HUD/LayoutScale.h"
#include "HUD/LevelInterfaceLayout.h"
#include "Level/CLevel.h"
#include "Multiplayer/GameMpManager.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"
#include "Screens/CGameSettings.h"

namespace {

// The saved-state bytes of this interface's own controls.
constexpr size_t kWeaponSelectorByte = 8;
constexpr size_t kGrenadeSelectorByte = 9;
constexpr size_t kSpecialPowerByte = 10;
constexpr size_t kDetonatorByte = 11;
constexpr size_t kConsumablesByte = 12;
constexpr size_t kReleaseButtonByte = 13;

constexpr int32_t kSilentSoundKind = 1;
constexpr int32_t kMedBoxTextId = 382;
constexpr const char* kMedBoxSprite = "Chatboard.bsprite";

// A sprite button of the level's own, disabled until the interface enables it; silent ones play no press sound.
std::unique_ptr<CButtonSpr> MakeButton(int32_t x, int32_t y, int32_t frame, int32_t pressedFrame, bool silent,
                                       const char* sprite = CControlScheme::kSpriteFile, int32_t textId = -1,
                                       int32_t soundKind = kSilentSoundKind) {
    auto button = std::make_unique<CButtonSpr>(x, y, sprite, frame, pressedFrame, textId, soundKind);
    if (silent) {
        button->SetSound("");
    }
    // Like the scheme's controls, these stand above the whole-screen look area, which would take their touches.
    button->SetPriority(1);
    button->SetEnabled(false);
    return button;
}

} // namespace

// The order matters: the selectors must exist before they are bound and filled, the detonator
// button before Relayout places it, and the scheme comes near the end because choosing it calls
// OnControlSchemeChanged. Virtual calls made in here reach this class's versions, not those of a
// class derived from it.
CLevelInterfaceNormal::CLevelInterfaceNormal(CLevel* level, std::vector<CControlScheme*> schemes, CHud* hud)
    : CLevelInterface(level, std::move(schemes), hud) {
    using namespace levelinterfacelayout;
    const CGameSettings* settings = CGameSettings::Get();
    m_leftHanded = settings != nullptr && settings->leftHanded;

    m_weaponSelector = std::make_unique<CHudSweepSelector>(kSilentSoundKind);
    m_weaponSelector->SetSound("");
    // The callbacks capture this; the selectors are owned by this object, so they do not outlive
    // it.
    m_weaponSelector->onChange = [this](CHudSweepSelector& selector, int32_t key) { OnSelectorChanged(selector, key); };
    m_weaponSelector->onTap = [this](CHudSweepSelector& selector) { OnSelectorTapped(selector); };

    m_consumablesSelector = std::make_unique<CSweepSelector>(ConsumablesX(m_leftHanded), ControlsRowY(),
                                                             ControlsSheet(), 3, 30, kSilentSoundKind);
    m_consumablesSelector->SetSound("");
    m_consumablesSelector->leftMargin = 10;
    m_consumablesSelector->rightMargin = 10;
    m_consumablesSelector->SetFlip(m_leftHanded);
    m_consumablesSelector->onChange = [this](CSweepSelector& selector, int32_t id) { OnPowerChanged(selector, id); };
    m_consumablesSelector->onTap = [this](CSweepSelector& selector) { OnPowerTapped(selector); };

    m_grenadeSelector = std::make_unique<CHudSweepSelector>(kSilentSoundKind);
    m_grenadeSelector->SetSound("");
    m_grenadeSelector->SetKeepPressed(true);
    m_grenadeSelector->SetExclusive(false);
    // In multiplayer the grenade selector gets no change callback; taps and long presses are still
    // handled.
    if (!GameMpManager::IsMultiplayerGame()) {
        m_grenadeSelector->onChange = [this](CHudSweepSelector& selector, int32_t key) {
            OnSelectorChanged(selector, key);
        };
    }
    m_grenadeSelector->onTap = [this](CHudSweepSelector& selector) { OnSelectorTapped(selector); };
    m_grenadeSelector->onLongPress = [this](CHudSweepSelector& selector) { OnSelectorLongPress(selector); };
    BindHudSelectors();
    RebuildWeapons();
    // Starts the selector on the weapon the player already holds; its keys are the weapon
    // manager's indices.
    if (PlayerComponent* player = Player(); player != nullptr && player->GetWeaponManager() != nullptr) {
        m_shownWeapon = player->GetWeaponManager()->GetCurrentIndex();
        m_weaponSelector->SelectByKey(m_shownWeapon);
    }
    m_weaponSelector->SetEnabled(true);
    RebuildConsumables(true);
    m_consumablesSelector->SetEnabled(false);
    RebuildThrowables();
    if (!GameMpManager::IsMultiplayerGame()) {
        m_grenadeSelector->SelectByKey(0);
    }
    m_grenadeSelector->SetEnabled(true);

    m_specialPowerButton = MakeButton(SpecialPowerX(), SpecialPowerY(), 37, 38, false, CControlScheme::kSpriteFile, -1, 0);
    m_useButton = MakeButton(ScreenWidth / 2 - ControlsFrameWidth(35) / 2, ScreenHeight / 2 + 100, 35, 36, true);
    m_onObjectButton = MakeButton(0, 0, 35, 36, true);
    m_detonatorButton = MakeButton(0, 0, 43, 44, true);
    m_medBoxButton = MakeButton(ScreenWidth / 2 - SheetFrameWidth(kMedBoxSprite, 27) / 2, ScreenHeight / 2 + 100,
                                26, 27, false, kMedBoxSprite, kMedBoxTextId);
    m_releaseButton = MakeButton(ControlsFrameWidth(52) / 2 + 20, ScreenHeight / 2 + 10, 51, 52, false);
    // Both seat buttons take this same place, to the right of the release button.
    const int32_t seatX = ControlsFrameWidth(51) + ControlsFrameWidth(20) / 2 + 40;
    m_gunnerSeatButton = MakeButton(seatX, ScreenHeight / 2 + 10, 20, 46, false);
    m_driverSeatButton = MakeButton(seatX, ScreenHeight / 2 + 10, 19, 45, false);
    const int32_t pedalY = 4 * ScreenHeight / 5;
    // The accelerator stands three quarters of its width from the right edge, the brake a further
    // accelerator width to the left. With a screen of 1000 and frames 100 wide that gives 925 and
    // 825.
    m_acceleratorButton = MakeButton(ScreenWidth - 3 * ControlsFrameWidth(53) / 4, pedalY, 53, 54, true);
    m_brakeButton = MakeButton(ScreenWidth - 3 * ControlsFrameWidth(55) / 4 - ControlsFrameWidth(53), pedalY, 55,
                               56, true);
    m_zoomSlider = std::make_unique<CFloatSlider>(ZoomSliderX(), ZoomSliderY(), ControlsSheet(), 39, 40, 41, 42,
                                                  kZoomWide, kZoomNarrow, kZoomStart, 0, ZoomSliderMargin());
    m_zoomSlider->SetEnabled(false);
    // The detonator button was made at 0, 0 and gets its real place here.
    Relayout();

    SetControlScheme(settings != nullptr ? settings->controlScheme : 0);
    m_jetpackCountdown = JetpackHoldTime(Player());
}

CLevelInterfaceNormal::~CLevelInterfaceNormal() = default;

PlayerComponent* CLevelInterfaceNormal::Player() const {
    return m_level != nullptr ? m_level->GetPlayerComponent() : nullptr;
}

// Null without a scheme, and also when the scheme's powers control is of another type, so callers
// use the result as the test for a sweep selector.
CSweepSelector* CLevelInterfaceNormal::PowerSelector() const {
    return m_scheme != nullptr ? dynamic_cast<CSweepSelector*>(m_scheme->GetPowersControl()) : nullptr;
}

// Ties the weapon and grenade selectors to their HUD icons and positions. With no HUD, or one not
// built yet, the selectors stay as they are; a later Relayout tries again.
void CLevelInterfaceNormal::BindHudSelectors() {
    CHud* hud = GetHud();
    if (hud == nullptr || !hud->IsBuilt()) {
        return;
    }
    int32_t x = 0;
    int32_t y = 0;
    if (hud->GetWeaponsNode()) {
        hud->GetNodeScreenPosition(*hud->GetWeaponsNode(), x, y);
    }
    m_weaponSelector->Bind(hud, hud->GetWeaponsIcon(), x, y, CHud::kWeaponsButtonIndex);
    m_weaponSelector->SetThreshold(10);
    // Cleared so that a missing grenade node does not inherit the weapon node's position.
    x = 0;
    y = 0;
    if (hud->GetGrenadeButtonNode()) {
        hud->GetNodeScreenPosition(*hud->GetGrenadeButtonNode(), x, y);
    }
    m_grenadeSelector->Bind(hud, hud->GetGrenadeIcon(), x, y, hud->GetButtonIndex(CHud::kGrenadeButtonKind));
    m_grenadeSelector->SetThreshold(0);
}

void CLevelInterfaceNormal::Relayout() {
    BindHudSelectors();
    // Read after the binding above, which may have moved the grenade selector. With that selector
    // at y 300, a frame height of 80 and scale 1, the button lands at 300 + 40 + 10 = 350.
    m_detonatorButton->SetX(m_grenadeSelector->GetX());
    m_detonatorButton->SetY(m_grenadeSelector->GetY() + levelinterfacelayout::ControlsFrameHeight(44) / 2 +
                            static_cast<int32_t>(10.0f * GetLayoutScaleY()));
}

bool CLevelInterfaceNormal::IsWeaponSelectorEnabled() const {
    return m_weaponSelector->IsEnabled();
}

bool CLevelInterfaceNormal::IsGrenadeSelectorEnabled() const {
    return m_grenadeSelector->IsEnabled();
}

void CLevelInterfaceNormal::EnableItemsControl(bool enabled) {
    m_grenadeSelector->SetEnabled(enabled);
}

void CLevelInterfaceNormal::EnableWeaponsControl(bool enabled) {
    m_weaponSelector->SetEnabled(enabled);
}

// A request to show can be refused, and m_active keeps the outcome rather than the request. The
// order counts: general switches first, then the multiplayer exceptions that override them, and
// the HUD last.
void CLevelInterfaceNormal::SetActive(bool requested) {
    const bool multiplayer = GameMpManager::IsMultiplayerGame();
    const PlayerComponent* player = Player();
    const CHud* hud = GetHud();
    // A cut-scene movement without the cut-scene component and a running flashback keep the controls away.
    const bool heldByScene = player != nullptr && player->GetMovementState() == PlayerComponent::kMovementCinematic &&
                             !levelinterfacelayout::IsCinematicComponentEnabled(*player);
    const bool active = requested && !heldByScene && (hud == nullptr || hud->IsFlashbackStopped());
    m_active = active;
    m_weaponSelector->SetEnabled(active && levelinterfacelayout::HasWeaponSelector(m_level));
    if (multiplayer) {
        m_consumablesSelector->SetEnabled(active && m_consumablesSelector->GetItemCount() > 0);
        if (m_scheme != nullptr) {
            m_scheme->EnablePowersControl(false);
        }
    } else {
        m_consumablesSelector->SetEnabled(false);
    }
    m_grenadeSelector->SetEnabled(active);
    // The wish outlives a hidden interface, so the button returns on the next activation without
    // another ShowUseButton.
    m_useButton->SetEnabled(active && m_useButtonWanted && !m_useButton->IsEditMode());
    // Off even when the interface becomes active, as is the special power button below; nothing in
    // this method turns either on again.
    m_detonatorButton->SetEnabled(false);
    m_medBoxButton->SetEnabled(active && m_medBoxButtonWanted);
    if (m_scheme != nullptr) {
        m_scheme->Activate(active);
        // Repeated after Activate, so that multiplayer ends with the powers control off whatever
        // Activate did to it.
        if (multiplayer) {
            m_scheme->EnablePowersControl(false);
        }
    }
    if (multiplayer) {
        const GameMpManager* session = GameMpManager::Get();
        const int32_t mode = session != nullptr ? session->GetGameMode() : 0;
        // Replaces the value set above: modes 5 and 6 have no grenade selector, and other modes
        // need a selected grenade. A missing session counts as mode 0.
        m_grenadeSelector->SetEnabled(active && mode != 5 && mode != 6 && levelinterfacelayout::HasSelectedGrenade(player));
    }
    m_specialPowerButton->SetEnabled(false);
    if (CHud* shownHud = GetHud()) {
        shownHud->ShowHud(active);
    }
    // Comes last because it reads the selectors' final state.
    ShowHudParts();
}

void CLevelInterfaceNormal::ShowHudParts() {
    CHud* hud = GetHud();
    if (hud == nullptr) {
        return;
    }
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    // Outside multiplayer the session is null, so the selector alone decides.
    const bool modeHidesGrenade = session != nullptr && (session->GetGameMode() == 5 || session->GetGameMode() == 6);
    hud->ShowGrenadeButton(m_grenadeSelector->IsEnabled() && !modeHidesGrenade);
    hud->ShowWeapons(m_weaponSelector->IsEnabled());
}

// Records the wish for later SetActive calls and applies it at once, without looking at m_active.
// With a screen height of 600 the button stands at 400, or at 320 while a dialogue is open.
void CLevelInterfaceNormal::ShowUseButton(bool shown) {
    m_useButtonWanted = shown;
    m_useButton->SetEnabled(shown);
    if (shown) {
        m_useButton->SetY(ScreenHeight / 2 + (m_dialogueOpen ? 20 : 100));
    }
}

void CLevelInterfaceNormal::ShowMedBoxButton(bool shown) {
    m_medBoxButtonWanted = shown;
    m_medBoxButton->SetEnabled(shown);
    if (shown) {
        m_medBoxButton->SetY(ScreenHeight / 2 + (m_dialogueOpen ? 20 : 100));
    }
}

void CLevelInterfaceNormal::OnDialogueShown() {
    m_dialogueOpen = true;
    // A button that is hidden now needs no move: ShowUseButton reads m_dialogueOpen when it shows
    // it.
    if (m_useButtonWanted && m_useButton->IsEnabled()) {
        m_useButton->SetY(ScreenHeight / 2 + 20);
    }
}

void CLevelInterfaceNormal::SetLayoutEditing(bool on) {
    m_consumablesSelector->SetEditMode(on);
    m_useButton->SetEditMode(on);
    m_specialPowerButton->SetEditMode(on);
    if (m_scheme != nullptr) {
        m_scheme->SetEditMode(on);
    }
}

// Uses the same layout functions as the constructor. The weapon and grenade selectors are left
// out, since their places come from the HUD nodes.
void CLevelInterfaceNormal::ResetControlPositions() {
    using namespace levelinterfacelayout;
    if (m_scheme != nullptr) {
        m_scheme->ResetLayout();
    }
    m_consumablesSelector->SetX(ConsumablesX(m_leftHanded));
    m_consumablesSelector->SetY(ControlsRowY());
    m_specialPowerButton->SetX(SpecialPowerX());
    m_specialPowerButton->SetY(SpecialPowerY());
}

// LoadLayout reads the same four controls in this order, so the two must change together. The
// first failure ends the chain and the later controls are not written.
bool CLevelInterfaceNormal::SaveLayout(vantor::io::IWriteFile& file) {
    return m_weaponSelector->SaveLayout(file) && m_consumablesSelector->SaveLayout(file) &&
           m_grenadeSelector->SaveLayout(file) && m_specialPowerButton->SaveLayout(file);
}

// A failure part way leaves the earlier controls loaded and the later ones untouched.
bool CLevelInterfaceNormal::LoadLayout(vantor::io::IReadFile& file) {
    return m_weaponSelector->LoadLayout(file) && m_consumablesSelector->LoadLayout(file) &&
           m_grenadeSelector->LoadLayout(file) && m_specialPowerButton->LoadLayout(file);
}

void CLevelInterfaceNormal::PushState() {
    // The base call adds the entry that back() refers to, so it must come first.
    CLevelInterface::PushState();
    LVIState& state = GetStates().back();
    state[kWeaponSelectorByte] = m_weaponSelector->IsEnabled() ? 1 : 0;
    state[kGrenadeSelectorByte] = m_grenadeSelector->IsEnabled() ? 1 : 0;
    state[kSpecialPowerByte] = m_specialPowerButton->IsEnabled() ? 1 : 0;
    state[kDetonatorByte] = m_detonatorButton->IsEnabled() ? 1 : 0;
    state[kConsumablesByte] = m_consumablesSelector->IsEnabled() ? 1 : 0;
    state[kReleaseButtonByte] = m_releaseButton->IsEnabled() ? 1 : 0;
}

void CLevelInterfaceNormal::PopState() {
    // Every push is matched by one pop; a stray pop changes nothing.
    if (GetStates().empty()) {
        return;
    }
    // A reference into the stack: the base PopState removes this entry, so every byte must be read
    // before that call.
    const LVIState& state = GetStates().back();
    m_weaponSelector->SetEnabled(state[kWeaponSelectorByte] != 0);
    m_grenadeSelector->SetEnabled(state[kGrenadeSelectorByte] != 0);
    m_specialPowerButton->SetEnabled(state[kSpecialPowerByte] != 0);
    m_detonatorButton->SetEnabled(state[kDetonatorByte] != 0);
    m_consumablesSelector->SetEnabled(state[kConsumablesByte] != 0);
    m_releaseButton->SetEnabled(state[kReleaseButtonByte] != 0);
    CLevelInterface::PopState();
    // The HUD is shown after any pop that had an entry, and its two parts follow the selectors
    // just restored.
    if (CHud* hud = GetHud()) {
        hud->ShowHud(true);
        hud->ShowGrenadeButton(m_grenadeSelector->IsEnabled());
        hud->ShowWeapons(m_weaponSelector->IsEnabled());
    }
}

// Changes only the newest saved entry, so the selector is enabled when that entry is popped, not
// now. Without an entry the call does nothing.
void CLevelInterfaceNormal::EnableConsumablesOnRestore() {
    if (!GetStates().empty()) {
        GetStates().back()[kConsumablesByte] = 1;
    }
}

void CLevelInterfaceNormal::OnControlSchemeChanged() {
    if (PowerSelector() != nullptr) {
        RebuildPowers();
        InstallPowerCallbacks();
    }
}

void CLevelInterfaceNormal::InstallPowerCallbacks() {
    CSweepSelector* powers = PowerSelector();
    if (powers == nullptr) {
        return;
    }
    // The powers control belongs to the scheme, not to this object, so these callbacks hold only
    // while this interface exists. Each scheme has its own control, hence the call on every scheme
    // change.
    powers->onChange = [this](CSweepSelector& selector, int32_t id) { OnPowerChanged(selector, id); };
    powers->onTap = [this](CSweepSelector& selector) { OnPowerTapped(selector); };
}

void CLevelInterfaceNormal::Reset() {
    CLevelInterface::Reset();
    // The base call has popped every saved state, so the flag must not claim that one is still on
    // the stack.
    m_sniperStatePushed = false;
}

void CLevelInterfaceNormal::SetControlsSide(bool leftHanded) {
    // Mirrors only on a real change, since a repeated call would flip the selector back. On a
    // screen of 1000, x 100 becomes 900.
    if (leftHanded != m_leftHanded) {
        m_consumablesSelector->SetX(ScreenWidth - m_consumablesSelector->GetX());
        m_consumablesSelector->SetFlip(leftHanded);
    }
    m_leftHanded = leftHanded;
}

void CLevelInterfaceNormal::SetPowerButtonEnabled(bool enabled) {
    m_specialPowerButton->SetEnabled(enabled);
}

bool CLevelInterfaceNormal::GetTutorialFlag(int32_t action) const {
    // The range test comes before the cast, which would turn a negative action into a huge index.
    // An unknown action reads as not done, and SetTutorialFlag ignores it.
    return action >= 0 && action < ACTION_COUNT && m_tutorialFlags[static_cast<size_t>(action)] != 0;
}

void CLevelInterfaceNormal::SetTutorialFlag(int32_t action, bool on) {
    if (action >= 0 && action < ACTION_COUNT) {
        m_tutorialFlags[static_cast<size_t>(action)] = on ? 1 : 0;
    }
}
