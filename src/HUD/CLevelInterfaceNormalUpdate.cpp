// The normal interface's frame: its controls updated and their presses turned into the player's actions.
#include "HUD/CButtonSpr.h"
#include "HUD/CFloatSlider.h"
#include "HUD/CHud.h"
#include "HUD/CHudSweepSelector.h"
#include "HUD/CLevelInterfaceNormal.h"
#include "HUD/CSweepSelector.h"
#include "HUD/LayoutScale.h"
#include "HUD/LevelInterfaceLayout.h"
#include "Anim/CAnimationComponent.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Game/CGame.h"
#include "Level/CLevel.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Physics/CPlayerJeepComponent.h"
#include "Player/CPlayerLimitedControlComponent.h"
#include "Player/CPlayerPowersComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"
#include "Render/CVeskSceneManager.h"
#include "Screens/gxGameState.h"

namespace {

// The jetpack power's type among the special powers.
constexpr int32_t kInterfaceJetpackPowerType = CSpecialPowersComponent::kPowerJetpack;
// Above this share used the gauge's end clip plays.
constexpr float kGaugeFullyUsed = 0.99f;

// The top game state is the game play (no game or no state counts as game play, as under tests).
bool IsGameplayOnTop() {
    // The top state is asked with STATE_IN_GAME and any non-zero answer counts as game play, so a
    // state on top that answers 0 shuts the gated parts of the frame off.
    CGame* game = GetGameIfCreated();
    gxGameState* top = game != nullptr ? game->GetStateStack().GetTop() : nullptr;
    return top == nullptr || top->HandleEvent(CGame::STATE_IN_GAME) != 0;
}

// A selection below zero is ruled out first; otherwise "nothing selected" could compare equal to a
// negative search result.
bool IsJetpackSelected(const CSpecialPowersComponent* powers) {
    return powers != nullptr && powers->GetSelectedPower() >= 0 &&
           powers->GetSelectedPower() == powers->FindPower(kInterfaceJetpackPowerType, true);
}

} // namespace

// Runs in two parts. The buttons and selectors update whatever state is on top; behind the
// game-play test come the consumables, the notices, the scheme and the actions on presses.
// HandleActivations has to stay after the button updates, because it reads the presses they have
// just worked out.
void CLevelInterfaceNormal::Update(int32_t elapsedMs) {
    const bool multiplayer = GameMpManager::IsMultiplayerGame();
    // In a session the power selector is switched off again on each frame; UpdateSelectors then
    // runs the special power button and the consumables selector in its place.
    if (multiplayer && PowerSelector() != nullptr) {
        PowerSelector()->SetEnabled(false);
    }
    UpdateTimeCounter(elapsedMs);
    UpdateSelectors();
    UpdateSeatButtons();
    UpdateVehicleButtons(elapsedMs);
    UpdateUseButtons();
    m_detonatorButton->Update();
    m_releaseButton->Update();
    m_gunnerSeatButton->Update();
    m_driverSeatButton->Update();
    UpdateZoomSlider();
    if (!IsGameplayOnTop()) {
        return;
    }
    // The mark waits while another state is on top. It is cleared before the rebuild, so a change
    // marked during the rebuild is still there for the next frame.
    if (m_consumablesChanged) {
        m_consumablesChanged = false;
        RebuildConsumables(false);
    }
    UpdateNotices(elapsedMs);
    // This reads the held state, not a completed press, so the call repeats on each frame the
    // button stays down.
    if (m_specialPowerButton->IsHeld() && m_specialPowerButton->IsEnabled()) {
        if (PlayerComponent* player = Player()) {
            player->TogglePower(true);
        }
    }
    UpdateSchemeControls(elapsedMs);
    HandleActivations();
    UpdateJetpackGauge();
}

void CLevelInterfaceNormal::UpdateSelectors() {
    const bool multiplayer = GameMpManager::IsMultiplayerGame();
    // A weapon switched elsewhere (the player's code, a pick-up) shows in the selector.
    if (const PlayerComponent* player = Player(); player != nullptr && player->GetWeaponManager() != nullptr) {
        const int32_t current = player->GetWeaponManager()->GetCurrentIndex();
        // The index last shown is compared with the manager's, so the selector is told only when
        // the two differ.
        if (current != m_shownWeapon) {
            SelectCurrentWeapon(current);
        }
    }
    if (m_weaponSelector->IsEnabled()) {
        m_weaponSelector->Process(true);
    }
    // One of the two selectors runs per frame, never both: the powers outside a session, the
    // consumables inside one.
    if (!multiplayer) {
        if (CSweepSelector* powers = PowerSelector(); powers != nullptr && powers->IsEnabled()) {
            powers->Update();
        }
    } else if (m_consumablesSelector->IsEnabled()) {
        m_consumablesSelector->Update();
    }
    // The long press throws only outside a session.
    m_grenadeSelector->Process(!multiplayer);
    if (multiplayer) {
        m_specialPowerButton->Update();
    }
}

// Update calls this before its own game-play test, so the test is repeated here. With another
// state on top the hold times, the enabled flags and the pedals all stay as they were.
void CLevelInterfaceNormal::UpdateVehicleButtons(int32_t elapsedMs) {
    if (!IsGameplayOnTop()) {
        return;
    }
    auto* jeep = m_level != nullptr ? dynamic_cast<CPlayerJeepComponent*>(m_level->GetPlayerJeepComponent()) : nullptr;
    // The pedals need a jeep component, a vehicle and control mode 1. The cast gives null for a
    // component of another type, which then lands in the branch that switches the pedals off.
    if (jeep != nullptr && jeep->GetVehicle() != nullptr && jeep->GetControlMode() == 1) {
        if (!m_acceleratorButton->IsEnabled()) {
            m_acceleratorButton->SetEnabled(true);
            m_brakeButton->SetEnabled(true);
        }
        m_acceleratorButton->Update();
        m_brakeButton->Update();
        // Each hold time adds up while its button is down and drops to 0 on release: three held
        // frames of 33 ms give 99. The jeep is told only whether the time is above 0, so a first
        // held frame with 0 ms elapsed does not press the pedal yet.
        m_acceleratorHoldMs = m_acceleratorButton->IsHeld() ? m_acceleratorHoldMs + elapsedMs : 0;
        m_brakeHoldMs = m_brakeButton->IsHeld() ? m_brakeHoldMs + elapsedMs : 0;
        jeep->SetPedals(m_acceleratorHoldMs > 0, m_brakeHoldMs > 0);
    } else if (m_acceleratorButton->IsEnabled()) {
        m_acceleratorButton->SetEnabled(false);
        m_brakeButton->SetEnabled(false);
    }
}

// The on-object use button over the held interactive object, and over the console while the player works it.
void CLevelInterfaceNormal::UpdateUseButtons() {
    m_useButton->Update();
    // The flag starts false on each frame and is raised only by a successful placement, so the
    // button goes away as soon as its object is let go or no longer projects onto the screen.
    m_onObjectButtonPlaced = false;
    const PlayerComponent* player = Player();
    const CGameObject* object = player != nullptr ? player->GetInteractObject() : nullptr;
    if (object != nullptr && object->GetSceneNode()) {
        PlaceOnObjectButton(*object->GetSceneNode());
    }
    const CLevel* level = GetOwnerLevel();
    const auto* limited =
        level != nullptr
            ? dynamic_cast<const CPlayerLimitedControlComponent*>(level->GetPlayerLimitedControlComponent())
            : nullptr;
    // The console is placed after the held object, so when both are present the console's position
    // wins.
    if (limited != nullptr && limited->IsEnabled() && limited->IsAtConsole()) {
        if (const vantor::Ptr<vantor::scene::ISceneNode> console = limited->FindConsoleNode()) {
            PlaceOnObjectButton(*console);
        }
    }
    // Only the highest driver tier draws the button over the object.
    if (GetVideoDriverTier() != 2) {
        m_onObjectButtonPlaced = false;
    }
}

void CLevelInterfaceNormal::PlaceOnObjectButton(const vantor::scene::ISceneNode& node) {
    CVeskSceneManager* scene = GetVeskSceneManager();
    if (scene == nullptr) {
        return;
    }
    m_onObjectButton->Update();
    int32_t x = 0;
    int32_t y = 0;
    // When the projection fails, the button's position and the flag stay untouched, so an earlier
    // placement in the same frame still stands.
    if (scene->ProjectToScreen(node.getAbsolutePosition(), x, y)) {
        m_onObjectButton->SetX(x);
        m_onObjectButton->SetY(y);
        m_onObjectButtonPlaced = true;
    }
}

void CLevelInterfaceNormal::UpdateNotices(int32_t elapsedMs) {
    // The two notices share one place: the one waiting neither counts down nor shows.
    if (m_itemNotice.time >= 0 && !m_creditsNotice.active) {
        m_itemNotice.time -= elapsedMs;
        m_itemNotice.active = m_itemNotice.time >= 0;
    }
    if (m_creditsNotice.time >= 0 && !m_itemNotice.active) {
        m_creditsNotice.time -= elapsedMs;
        m_creditsNotice.active = m_creditsNotice.time >= 0;
    }
}

// A second call replaces the icon and the count and starts the full time again. While the credits
// notice is up the new one is only stored, with its time untouched until the place is free.
void CLevelInterfaceNormal::ShowTimedIcon(CSprite* icon, int32_t count) {
    m_itemNotice.time = kNoticeMs;
    m_itemNotice.icon = icon;
    m_itemNotice.count = count;
    m_itemNotice.active = !m_creditsNotice.active;
}

void CLevelInterfaceNormal::ShowTimedValue(int32_t value) {
    m_creditsNotice.time = kNoticeMs;
    m_creditsNotice.value = value;
    // Both notices become active only while the other is not, here as in UpdateNotices, so they
    // are never active together.
    m_creditsNotice.active = !m_itemNotice.active;
}

void CLevelInterfaceNormal::UpdateSchemeControls(int32_t elapsedMs) {
    if (m_scheme == nullptr) {
        return;
    }
    // The sticks and fire buttons run their own frame; the roles below are the interface's to act on.
    for (const CControlScheme::ERole role : {CControlScheme::ROLE_MOVE, CControlScheme::ROLE_ROTATE,
                                             CControlScheme::ROLE_SHOOT, CControlScheme::ROLE_SHOOT_SECOND}) {
        if (CButton* control = m_scheme->GetRoleControl(role); control != nullptr && control->IsEnabled()) {
            control->Update();
        }
    }
    PlayerComponent* player = Player();
    if (CButton* jump = m_scheme->GetJumpControl()) {
        jump->Update();
        // The jetpack's thrust reads the held jump from the player's input.
        if (player != nullptr) {
            // Written on each frame, release included, so the player's flag does not stay set
            // after the button is let go.
            player->jumpHeld = jump->IsHeld();
        }
        if (jump->IsHeld()) {
            SetTutorialFlag(ACTION_JUMPED, true);
            if (player != nullptr) {
                player->Jump();
            }
        }
        // Jump() above runs on each held frame; this flag is for a separate press made in the air.
        // It is only raised here, so clearing it falls to the code that reads it.
        if (jump->IsActivated() && player != nullptr &&
            player->GetMovementState() == PlayerComponent::kMovementAirborne) {
            player->jumpPressed = true;
        }
    }
    if (CButton* ironSight = m_scheme->GetIronSightControl()) {
        ironSight->Update();
        if (player != nullptr && player->IsEnabled()) {
            // Arming makes one press toggle the aim once. The first held frame toggles and
            // disarms, further held frames do nothing, and a release arms it again. While the
            // player is disabled the arming does not change.
            if (!ironSight->IsHeld()) {
                m_ironSightArmed = true;
            } else if (m_ironSightArmed) {
                if (CWeaponManager* weapons = player->GetWeaponManager()) {
                    weapons->ToggleAim();
                }
                SetTutorialFlag(ACTION_IRON_SIGHT, true);
                m_ironSightArmed = false;
            }
        }
    }
    if (CButton* rush = m_scheme->GetRushControl()) {
        rush->Update();
        rush->SetSpriteColour(static_cast<int32_t>(kRushColour));
    }
    // This must follow the jump button's update, since it reads that button's held state for the
    // current frame.
    UpdateJetpack(elapsedMs);
}

void CLevelInterfaceNormal::UpdateJetpack(int32_t elapsedMs) {
    PlayerComponent* player = Player();
    if (player == nullptr) {
        return;
    }
    const CButton* jump = m_scheme != nullptr ? m_scheme->GetJumpControl() : nullptr;
    const bool jumping = jump != nullptr && jump->IsHeld();
    // Letting go of jump or selecting another power refills the countdown, so only an unbroken
    // hold starts the flight.
    if (!jumping || !IsJetpackSelected(player->GetSpecialPowers())) {
        m_jetpackCountdown = levelinterfacelayout::JetpackHoldTime(player);
        return;
    }
    // In flight the countdown waits where it is.
    if (player->GetMovementState() == PlayerComponent::kJetpackFlight) {
        return;
    }
    // With a hold time of 300 and frames of 100 ms the countdown goes 200, 100, 0, and the flight
    // starts on the third frame. It is refilled at once, so a jump still held after the flight has
    // to run the full time again.
    m_jetpackCountdown -= elapsedMs;
    if (m_jetpackCountdown <= 0) {
        player->SetMovementState(PlayerComponent::kJetpackFlight);
        m_jetpackCountdown = levelinterfacelayout::JetpackHoldTime(player);
    }
}

void CLevelInterfaceNormal::UpdateJetpackGauge() {
    PlayerComponent* player = Player();
    CHud* hud = GetHud();
    CGameObject* indicator = hud != nullptr ? hud->GetJetPackIndicator() : nullptr;
    if (player == nullptr || indicator == nullptr || !IsJetpackSelected(player->GetSpecialPowers())) {
        return;
    }
    auto* animation = static_cast<CAnimationComponent*>(indicator->GetComponent(COMPONENT_ANIMATED));
    if (animation == nullptr) {
        return;
    }
    // The gauge shows the share used, not the share left: with a quarter of the energy left and a
    // clip length of 101, used is 0.75 and the clip is set to time 75. Taking 1 off the length
    // keeps the time below the clip's length.
    const float used = 1.0f - player->GetJetpackEnergyFraction();
    if (used <= kGaugeFullyUsed) {
        if (m_jetpackGaugeState != 0) {
            animation->Play(0, 0);
        }
        const int32_t length = animation->GetLayerLength(0);
        animation->SetLayerTime(0, static_cast<int32_t>(static_cast<float>(length - 1) * used));
        animation->Update(0);
        // Speed 0 keeps the clip still between frames, so the energy alone moves the gauge.
        animation->SetLayerSpeed(0, 0.0f);
        m_jetpackGaugeState = 0;
    } else if (m_jetpackGaugeState != 1) {
        animation->Play(1, 0);
        m_jetpackGaugeState = 1;
    }
}

void CLevelInterfaceNormal::HandleActivations() {
    PlayerComponent* player = Player();
    if (m_useButton->IsActivated() && player != nullptr) {
        // The button is hidden before the press is passed on, so if the interaction shows it
        // again, that later call wins.
        ShowUseButton(false);
        player->PressInteractive();
    }
    if (m_detonatorButton->IsActivated()) {
        Detonate();
    }
    if (m_releaseButton->IsActivated() && player != nullptr) {
        player->ReleaseInteractObject();
    }
    if (m_gunnerSeatButton->IsActivated() || m_driverSeatButton->IsActivated()) {
        ChangeSeat();
    }
    // The button is hidden on a press in either mode, but the box is thrown only in a session.
    if (m_medBoxButton->IsActivated()) {
        ShowMedBoxButton(false);
        if (player != nullptr && GameMpManager::IsMultiplayerGame()) {
            player->ThrowMedBox();
        }
    }
}

void CLevelInterfaceNormal::Detonate() {
    SetTutorialFlag(ACTION_DETONATION, true);
    PlayerComponent* player = Player();
    CSpecialPowersComponent* powers = player != nullptr ? player->GetSpecialPowers() : nullptr;
    if (powers != nullptr) {
        // The detonation item is selected just long enough to be used, then the player's own
        // choice is put back; without that the selection would stay on the detonation item.
        const int remembered = powers->GetSelectedItem();
        powers->SelectItem(powers->FindItemSlot(kDetonationGrenadeType));
        powers->UseSelectedItem();
        powers->SelectItem(remembered);
    }
    const IComponent* jeep = m_level != nullptr ? m_level->GetPlayerJeepComponent() : nullptr;
    const IComponent* mech = m_level != nullptr ? m_level->GetPlayerMechComponent() : nullptr;
    // The event is meant for vehicles: unless the jeep or the mech component is enabled the method
    // ends here, with no event sent and the detonator button left enabled.
    if ((jeep == nullptr || !jeep->IsEnabled()) && (mech == nullptr || !mech->IsEnabled())) {
        return;
    }
    EvDetonate event;
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    // Outside a session the event carries -1 as the player index.
    event.playerIndex = session != nullptr ? session->GetMyPlayerId() : -1;
    if (GlobalEventManager* events = GlobalEventManager::Get()) {
        events->SendEvent(event);
    }
    m_detonatorButton->SetEnabled(false);
}
