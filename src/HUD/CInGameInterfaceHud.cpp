// The HUD step of the overlay: objective markers and panel, the aim HUD, the cool-down gauges over the rush and
// second-shot controls, the grenade warnings, the health values, the hit marker, the damage direction, the
// tutorial and quick-time layers and the level's buttons. Jetpack flight hides what would clutter the view.
#include "HUD/CInGameInterface.h"
#include "HUD/CSpriteAnimPlayer.h"

#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CButtonSpr.h"
#include "HUD/CControlScheme.h"
#include "HUD/CHud.h"
#include "HUD/CHudButton.h"
#include "HUD/CLevelInterface.h"
#include "HUD/CLevelUi.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/GrenadeIndicator.h"
#include "HUD/LayoutScale.h"
#include "HUD/SpriteClipRect.h"
#include "Level/CGameObjectPool.h"
#include "Level/CLevel.h"
#include "Level/CWayPointObject.h"
#include "Level/ILevelPopup.h"
#include "Menu/CSideTabButton.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MpPlayer.h"
#include "Objects/CGameObject.h"
#include "Objects/CGrenadeComponent.h"
#include "Physics/IPlayerVehicleHud.h"
#include "Player/CWeaponComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerBaseComponent.h"
#include "Player/PlayerComponent.h"
#include "Screens/CStateStack.h"
#include "Screens/gxGameState.h"

#include "vantor/scene/ISceneNode.h"

namespace {

constexpr int kHudRoleControls = 2;
constexpr int kHudRoleLayers = 3;
constexpr int kHudRoleAim = 6;
constexpr const char* kGaugeSheet = "controls.bsprite";
constexpr const char* kHitMarkerSheet = "chatboard.bsprite";
constexpr const char* kGrenadeSheet = "hud3d.bsprite";
constexpr int32_t kRushGaugeFrame = 57;
constexpr int32_t kSecondShotGaugeFrame = 32;
constexpr int32_t kGrenadeMarkerFrame = 15;
constexpr int32_t kHitMarkerFrame = 231;
constexpr uint32_t kRushHeldColour = 0xFFFFDF65u; // light blue (101, 223, 255)
constexpr uint32_t kUntinted = 0xFFFFFFFFu;
constexpr int32_t kHudOpaque = 255;
// Fire mode whose recharge the second-shot gauge shows.
constexpr int kSecondFireMode = 1;
// Running post effect under which no crosshair is drawn.
constexpr int32_t kNoCrosshairPostEffect = 1;
// Armour that fills the armour bar.
constexpr float kFullArmour = 75.0f;
// The damage-direction arrows: one animation frame per eighth of the circle.
constexpr int32_t kDamageDirectionSectors = 8;

bool IsHudRoleShown(int role) {
    // Without the application (tests of the overlay alone) every role shows on the one screen.
    const CGame* game = GetGameIfCreated();
    return game == nullptr || game->IsLayoutVariantActive(role);
}

// 0 without the application, so timers aged by it stand still.
int32_t HudFrameTimeMs() {
    const CGame* game = GetGameIfCreated();
    return game != nullptr ? game->GetFrameGameDelta() : 0;
}

// Null when the level has no interface or one of another class; callers test for it.
CLevelUi* HudUiOf(const CLevel& level) {
    return dynamic_cast<CLevelUi*>(level.GetUi());
}

// Any missing link from the interface through its current view gives null, which callers treat as
// having no controls.
CControlScheme* HudScheme(const CLevel& level) {
    const CLevelUi* ui = HudUiOf(level);
    const CLevelInterface* view = ui != nullptr ? ui->GetCurrentView() : nullptr;
    return view != nullptr ? view->GetControlScheme() : nullptr;
}

// A missing control counts as disabled, so a true result also tells the caller that the pointer
// can be used.
bool IsControlEnabled(const CButton* control) {
    return control != nullptr && control->IsEnabled();
}

bool InJetpackFlight(const CLevel& level) {
    const PlayerComponent* walker = level.GetPlayerComponent();
    return walker != nullptr && walker->IsJetpackActive();
}

// The control's height and lower edge: its touch rectangle's.
int32_t ControlHeight(const CButton& control) {
    return control.GetTouchRect().y1 - control.GetTouchRect().y0;
}

} // namespace

// The bar is linear between 30 % of the maximum and the maximum. For a maximum of 100, health 30
// gives 0, 65 gives 35 / 70 = 0.5 and 100 gives 1.
float CInGameInterface::HealthBarValue(float health, float maximum) {
    // Keeps the divisions below away from a zero maximum.
    if (maximum <= 0.0f) {
        return 0.0f;
    }
    // Health over the maximum is not clamped: 120 of 100 returns 1.2.
    if (health > maximum) {
        return health / maximum;
    }
    const float empty = 0.3f * maximum;
    return health >= empty ? (health - empty) / (maximum - empty) : 0.0f;
}

// The level is checked once here; the private steps called below use m_level without a test of
// their own. The order of the calls is the paint order, later layers covering earlier ones.
void CInGameInterface::DrawHud(int32_t alpha) {
    if (m_level == nullptr) {
        return;
    }
    CLevel& level = *m_level;
    const bool controls = IsHudRoleShown(kHudRoleControls);
    const bool hud = IsHudRoleShown(kHudRoleLayers);
    const bool aim = IsHudRoleShown(kHudRoleAim);
    if (hud) {
        DrawObjectiveMarkers();
        DrawObjectives();
    }
    // Called before the HUD role is tested, because the aim HUD has a role of its own and may
    // belong to a display that shows no HUD layers.
    DrawAimHud(alpha, aim);
    const bool jetpack = InJetpackFlight(level);
    SLevelHudLayers& layers = level.GetHudLayers();
    // The refresh flag overrides jetpack flight here, and it also lets the health values through
    // while the HUD is not visible.
    if (!jetpack || layers.refresh) {
        if (controls) {
            DrawCooldownGauges();
            DrawGrenadeIndicators();
        }
        if (hud && (level.IsHudVisible() || layers.refresh)) {
            UpdateHealthValues();
        }
    }
    if (!hud) {
        return;
    }
    // Drawing the marker also ages it, so a second call in the same frame would shorten its life.
    DrawHitMarker();
    DrawDamageDirection();
    CLevelUi* ui = HudUiOf(level);
    // The refresh flag plays no part here: jetpack flight hides the popup and the animation player
    // even while the flag is set. The quick-time layer and the level's buttons are drawn either
    // way.
    if (ILevelPopup* popup = level.GetCurrentTutorialStep(); popup != nullptr && !jetpack) {
        popup->Draw();
    }
    if (ui != nullptr) {
        ui->GetQte().Draw();
    }
    if (layers.animPlayer != nullptr && !jetpack) {
        layers.animPlayer->Paint(kHudOpaque);
    }
    if (ui != nullptr) {
        DrawLevelButtons(*ui);
    }
}

CInGameInterface::EAimHud CInGameInterface::ChooseAimHud(bool aimRoleShown, bool jetpackFlight, bool riding,
                                                         int32_t postEffectType, bool shootEnabled) {
    // The order of the tests is the rule. A hidden role or jetpack flight beats everything, and
    // riding is decided before the post effect and the shoot control are looked at, so a rider
    // with shooting disabled still gets kVehicle.
    if (!aimRoleShown || jetpackFlight) {
        return EAimHud::kNone;
    }
    if (riding) {
        return EAimHud::kVehicle;
    }
    return postEffectType != kNoCrosshairPostEffect && shootEnabled ? EAimHud::kCrosshair : EAimHud::kNone;
}

void CInGameInterface::DrawAimHud(int32_t alpha, bool aimRoleShown) {
    CGameObject* player = m_level != nullptr ? m_level->GetPlayer() : nullptr;
    if (player == nullptr) {
        return;
    }
    // Null means the player is on foot; this one lookup decides both the riding flag and whose HUD
    // is drawn.
    IPlayerVehicleHud* vehicle = FindPlayerVehicleHud(player);
    const CControlScheme* scheme = HudScheme(*m_level);
    // Without a control scheme shooting counts as disabled, so no crosshair is drawn on foot.
    const bool shootEnabled = scheme != nullptr && IsControlEnabled(scheme->GetShootControl());
    switch (ChooseAimHud(aimRoleShown, InJetpackFlight(*m_level), vehicle != nullptr, m_level->GetPostEffect().type,
                         shootEnabled)) {
    // kVehicle is returned only for a riding player, and riding was passed as vehicle != nullptr,
    // so the pointer needs no test here.
    case EAimHud::kVehicle:
        // The jeep in a session draws only for its driver.
        vehicle->DrawHud(alpha);
        break;
    case EAimHud::kCrosshair:
        if (PlayerComponent* walker = m_level->GetPlayerComponent();
            walker != nullptr && walker->GetWeaponManager() != nullptr) {
            walker->GetWeaponManager()->DrawCrosshair(alpha);
        }
        break;
    case EAimHud::kNone:
        break;
    }
}

void CInGameInterface::DrawObjectiveMarkers() {
    if (!m_level->GetHudLayers().objectiveMarkers) {
        return;
    }
    const auto* base = dynamic_cast<const PlayerBaseComponent*>(m_level->GetPlayerBaseComponent());
    if (base == nullptr) {
        return;
    }
    // The guide waypoint is marked in addition to the objectives, not in place of them.
    if (const CWayPointObject* guide = base->GetGuideWaypoint()) {
        DrawTargetMarker(guide->GetPosition());
    }
    for (const PlayerBaseComponent::TObjective& objective : base->GetObjectives()) {
        // An objective whose object can no longer be reached is skipped; the others are still
        // marked.
        const CGameObject* object = objective.object.Get();
        if (object == nullptr) {
            continue;
        }
        // The node may be missing; the marker then falls back to the object's own position. A
        // named part that is not found leaves the whole object's node in place.
        vantor::Ptr<vantor::scene::ISceneNode> node = object->GetSceneNode();
        if (node != nullptr && !objective.name.empty()) {
            // A named part of the object (a door of a building) is marked in place of the whole.
            if (vantor::Ptr<vantor::scene::ISceneNode> part = node->getSceneNodeFromName(objective.name.c_str())) {
                node = part;
            }
        }
        DrawTargetMarker(node != nullptr ? node->getAbsolutePosition() : object->GetAbsolutePosition());
    }
}

void CInGameInterface::DrawCooldownGauges() {
    const CControlScheme* scheme = HudScheme(*m_level);
    CSprite* sheet = CSpriteManager::GetCachedSprite(kGaugeSheet);
    if (scheme == nullptr || sheet == nullptr) {
        return;
    }
    // The rush gauge fills its control from the bottom up as the rush recharges.
    const CButton* rush = scheme->GetRushControl();
    const PlayerComponent* walker = m_level->GetPlayerComponent();
    if (IsControlEnabled(rush) && walker != nullptr) {
        // A control 80 pixels high at a fraction of 0.5 gives a gauge of 40 rows. Less than one
        // whole row is not drawn at all.
        const auto gauge = static_cast<int32_t>(static_cast<float>(ControlHeight(*rush)) * walker->GetSprintFraction());
        if (gauge >= 1) {
            // Only the rows matter: the clip spans the screen's width and starts the gauge's
            // height above the control's lower edge, so the whole frame is painted but just its
            // lower part shows.
            SetClipRect(0, rush->GetTouchRect().y1 - gauge, ScreenWidth, gauge);
            sheet->color = rush->IsHeld() ? kRushHeldColour : kUntinted;
            sheet->PaintFrame(kRushGaugeFrame, static_cast<float>(rush->GetX()), static_cast<float>(rush->GetY()),
                              scheme->IsLeftHanded() ? CSprite::kFlipX : 0, kHudOpaque);
            // The sheet is a cached sprite that other code paints from as well, so the tint must
            // not stay on it, nor the clip rectangle on the screen.
            sheet->color = kUntinted;
            ResetClipRect();
        }
    }
    // The second-shot gauge grows downwards from half its frame above the control as the shot recharges.
    const CButton* second = scheme->GetShootSecondControl();
    // Returning here is enough, since the second-shot gauge is the last step.
    if (!IsControlEnabled(second)) {
        return;
    }
    float fraction = 0.0f;
    CGameObject* player = m_level->GetPlayer();
    // A ridden vehicle's recharge comes before that of the weapon in hand, which is not looked at
    // while riding.
    if (const IPlayerVehicleHud* vehicle = FindPlayerVehicleHud(player)) {
        fraction = vehicle->GetRechargeFraction(kSecondFireMode);
    } else {
        const CWeaponManager* weapons = walker != nullptr ? walker->GetWeaponManager() : nullptr;
        const CWeaponComponent* weapon = weapons != nullptr ? weapons->GetCurrentWeapon() : nullptr;
        // A weapon with a single fire mode has no second shot to recharge, so no gauge is drawn
        // for it.
        if (weapon == nullptr || !weapon->HasSeveralFireModes()) {
            return;
        }
        fraction = VehicleGunRechargeFraction(weapon, kSecondFireMode);
    }
    const int32_t frameHeight = sheet->GetFrameHeight(kSecondShotGaugeFrame);
    const auto gauge = static_cast<int32_t>(static_cast<float>(frameHeight) * fraction);
    if (gauge >= 1) {
        // The clip starts half a frame above the control's y and grows down. A frame 60 high at
        // 0.5 shows 30 rows, from y - 30 to y; at 1 it reaches y + 30.
        SetClipRect(0, second->GetY() - frameHeight / 2, ScreenWidth, gauge);
        sheet->PaintFrame(kSecondShotGaugeFrame, static_cast<float>(second->GetX()), static_cast<float>(second->GetY()),
                          0, kHudOpaque);
        ResetClipRect();
    }
}

void CInGameInterface::DrawGrenadeIndicators() {
    if (m_level == nullptr) {
        return;
    }
    CSprite* sheet = CSpriteManager::GetCachedSprite(kGrenadeSheet);
    const CGameObject* player = m_level->GetPlayer();
    if (sheet == nullptr || player == nullptr) {
        return;
    }
    for (const int32_t templateId : m_level->GetHudLayers().watchedGrenades) {
        const CGameObjectPool* pool = m_level->FindObjectPool(templateId);
        if (pool == nullptr) {
            // The list is kept in order of the pools made; one missing ends the pass.
            return;
        }
        // Goes over the pool's whole capacity, because active grenades may sit in any slot; empty
        // and inactive slots, and objects without a grenade component, are passed over.
        for (int32_t index = 0; index < pool->GetCapacity(); ++index) {
            const CGameObject* object = pool->GetObject(index);
            const auto* grenade =
                object != nullptr && object->IsActive()
                    ? dynamic_cast<const CGrenadeComponent*>(object->GetComponent(CGrenadeComponent::kTypeId))
                    : nullptr;
            if (grenade == nullptr) {
                continue;
            }
            SGrenadeMarker marker;
            // The marker holds a position and alpha to paint only when this returns true. The
            // explosion radius is cut to whole units on the way in.
            if (PlaceGrenadeMarker(player->GetPosition(), player->GetForwardAxis(), object->GetPosition(),
                                   static_cast<int32_t>(grenade->GetExplosionRadius()), ScreenWidth, ScreenHeight,
                                   marker)) {
                sheet->PaintFrame(kGrenadeMarkerFrame, marker.x, marker.y, 0, marker.alpha);
            }
        }
    }
}

void CInGameInterface::UpdateHealthValues() {
    CLevelUi* ui = HudUiOf(*m_level);
    const CGameObject* player = m_level->GetPlayer();
    if (ui == nullptr || player == nullptr) {
        return;
    }
    CHud& hud = ui->GetHud();
    // Set from health first; worn armour replaces this value below, so the order of the two
    // matters.
    hud.SetHealthBar(HealthBarValue(player->GetHealth(), player->GetMaxHealth()));
    // Outside a multiplayer game the armour bar is not touched.
    if (GameMpManager* session = GameMpManager::GetMultiplayerGame()) {
        const MpPlayer* me = session->GetMyMpPlayer();
        // A session without a local player counts as no armour, which empties the bar.
        const float armour = me != nullptr ? me->armour : 0.0f;
        if (armour > 0.0f) {
            // Armour is worn down before health: the health bar stays full meanwhile.
            hud.SetHealthBar(1.0f);
            // 37.5 armour fills half the bar. The result is not clamped here, so 90 passes on 1.2.
            hud.SetArmourBar(armour / kFullArmour);
        } else {
            hud.SetArmourBar(0.0f);
        }
    }
}

void CInGameInterface::DrawHitMarker() {
    CLevel::SHitMarker& marker = m_level->GetHitMarker();
    CSprite* sheet = CSpriteManager::GetCachedSprite(kHitMarkerSheet);
    if (marker.durationMs < 1) {
        return;
    }
    // Aged before the sheet is tested, so the marker runs out even when its picture cannot be
    // painted. The frame that uses up the time still paints: 10 ms left in a 16 ms frame becomes
    // -6 and shows once more.
    marker.durationMs -= HudFrameTimeMs();
    if (sheet == nullptr) {
        return;
    }
    int32_t width = 0;
    int32_t height = 0;
    GetLayoutViewportSize(width, height);
    // The marker's place is stored in screen coordinates and moved by the margin that centres the
    // screen in the viewport: a viewport of 1,000 over a screen of 960 adds 20.
    sheet->PaintFrame(kHitMarkerFrame, static_cast<float>(marker.x + (width - ScreenWidth) / 2),
                      static_cast<float>(marker.y + (height - ScreenHeight) / 2), 0, kHudOpaque);
}

void CInGameInterface::DrawDamageDirection() {
    const CLevel::SDamageDirection& indicator = m_level->GetDamageDirection();
    // A negative timer means no indicator; 0 still counts as running, though with alpha 0.
    if (indicator.timer < 0.0f) {
        return;
    }
    if (CSprite* sheet = CSpriteManager::GetCachedSprite(kGaugeSheet)) {
        int32_t width = 0;
        int32_t height = 0;
        GetLayoutViewportSize(width, height);
        // The arrow of the eighth of the circle the hit came from; the alpha fades with the timer.
        const int32_t sector =
            static_cast<int32_t>(indicator.angle / (360.0f / kDamageDirectionSectors) + 0.5f) % kDamageDirectionSectors;
        sheet->color = kUntinted;
        // Adding 0.5 rounds to the nearest of the 45 degree sectors: 100 degrees gives 2.7, so
        // sector 2, and 350 gives 8.3, which the remainder wraps to sector 0. A remainder keeps
        // its sign in C++, so 8 is added to a negative one to stay within the animation's frames.
        sheet->PaintAFrame(0, sector < 0 ? sector + kDamageDirectionSectors : sector, static_cast<float>(width / 2),
                           static_cast<float>(height / 2), 0, 0.0f, 0.0f, static_cast<int32_t>(indicator.timer) & 0xFF);
        sheet->color = kUntinted;
    }
    // Called with or without the sheet, so the indicator's progress does not hang on its picture.
    m_level->UpdateDamageDirection();
}

void CInGameInterface::DrawLevelButtons(CLevelUi& ui) {
    const auto paintEnabled = [](CButton& button) {
        if (button.IsEnabled()) {
            button.Paint(kHudOpaque);
        }
    };
    paintEnabled(ui.GetPauseButton());
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    CGame* game = GetGameIfCreated();
    const gxGameState* top = game != nullptr ? game->GetStateStack().GetTop() : nullptr;
    // An empty state stack, or no application, counts as not being on the in-game screen, so both
    // buttons can show.
    if (session != nullptr && (top == nullptr || !top->IsType(kInGameScreenType))) {
        paintEnabled(ui.GetScoreboardButton());
        if (CSideTabButton* chat = ui.GetChatTab()) {
            paintEnabled(*chat);
        }
    }
    paintEnabled(ui.GetContinueButton());
    CButtonSpr& skip = ui.GetSkipButton();
    // While the button is disabled its position and the stored offsets both stay as they are, so
    // they still match when it is next enabled.
    if (!skip.IsEnabled()) {
        return;
    }
    // The skip button follows the screen's centring inside the viewport.
    int32_t width = 0;
    int32_t height = 0;
    GetLayoutViewportSize(width, height);
    const int32_t offsetX = (width - ScreenWidth) / 2;
    const int32_t offsetY = (height - ScreenHeight) / 2;
    // The button may lie outside the current clip, so the clip is opened to the whole viewport for
    // it and put back afterwards.
    const SClipRect saved = SpriteClipRect;
    SetClipRect(0, 0, width, height);
    // Takes back the offset applied last time before adding the new one. With an offset of 20, x
    // goes from 100 to 120 and stays there; without the subtraction it would drift 20 further each
    // frame. If the margin drops to 0, x returns to 100.
    skip.SetX(skip.GetX() + offsetX - m_state.skipButtonOffsetX);
    skip.SetY(skip.GetY() + offsetY - m_state.skipButtonOffsetY);
    // Kept in the overlay state together with the move above; changing one without the other would
    // leave the button displaced for good.
    m_state.skipButtonOffsetX = offsetX;
    m_state.skipButtonOffsetY = offsetY;
    // The touch area is the whole viewport, not just the picture, and is set again on each draw to
    // follow the viewport's size.
    skip.SetTouchRect({0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)});
    skip.Paint(kHudOpaque);
    SetClipRectFrom(saved);
}
