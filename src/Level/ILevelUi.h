#pragma once

#include "Level/CLevel.h"
#include "Level/ILevelPopup.h"
#include "Level/SHudVehicleAim.h"

#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CDataStream;

namespace vantor::io {
class IReadFile;
class IWriteFile;
} // namespace vantor::io

// The level's interface objects as the level and the world's code see them: the control schemes, the normal
// and the reduced interface view with the current one, the level's sprite buttons, the 3-D HUD, the dialogue
// box and the message lines. They live in the interface above the world; the application installs the maker
// (SetLevelUiFactory) and the level makes them with itself and owns them. Without a maker the level has none
// and these steps do nothing.
class ILevelUi {
public:
    // The control roles a scheme answers (move, rotate, shoot, second shoot, jump, iron sight, rush, powers).
    enum EControlRole : int32_t {
        CONTROL_MOVE = 0,
        CONTROL_ROTATE,
        CONTROL_SHOOT,
        CONTROL_SHOOT_SECOND,
        CONTROL_JUMP,
        CONTROL_IRON_SIGHT,
        CONTROL_RUSH,
        CONTROL_POWERS,
    };

    virtual ~ILevelUi() = default;

    // --- Interface views --------------------------------------------------------------------------------
    // Builds the normal and the reduced view, both hidden (once; later calls keep them).
    virtual void CreateViews() = 0;
    // The normal view becomes the current one and is shown.
    virtual void ShowNormalView() = 0;
    virtual bool HasCurrentView() const = 0;
    // 1 hides the normal view when shown; 0 hides the reduced view when shown and shows the normal view when
    // hidden (a cut-scene's interface switch).
    virtual void SetInterfaceMode(int32_t /*mode*/) {}
    // The level restarts: the current view's use button goes, the reduced view is reset and hidden, the
    // normal view is reset (every saved controls state popped) and shown.
    virtual void ResetViews() {}
    // The current view's frame, with the dialogue box and the message lines after it.
    virtual void Update(int32_t elapsedMs) = 0;
    // Shows or hides the current view's controls as the player's state allows.
    virtual void ShowControls(bool shown) = 0;
    // Saves the enabled state of every on-screen control on a stack; the pop restores the last one.
    virtual void PushControlsState() = 0;
    virtual void PopControlsState() = 0;
    // One control of the current view's scheme, when it has one.
    virtual void EnableControl(EControlRole role, bool enabled) = 0;
    // The normal view's items (grenade) and weapons selectors with their HUD parts.
    virtual void EnableItemsControl(bool /*enabled*/) {}
    virtual void EnableWeaponsControl(bool /*enabled*/) {}
    virtual void ShowUseButton(bool shown) = 0;
    // The current scheme's move-control steering flags (1 and 2); false without a scheme.
    virtual bool GetMoveSteeringFlag(int32_t /*which*/) const { return false; }
    virtual void SetMoveSteeringFlag(int32_t /*which*/, bool /*on*/) {}
    // The activity switches of the skip button and of the current view: a screen that covers the game-play
    // screen mutes them.
    virtual void SetInterfaceActive(bool /*active*/) {}
    // The flag switch of the current view's control scheme (set while the player mans a vehicle's gun).
    virtual void SetControlSchemeFlag(bool /*flag*/) {}
    // Hides (disables) the pause button, or shows it again and takes the skip button away.
    virtual void SetPauseButtonHidden(bool /*hidden*/) {}
    // The normal view's panel state, which the weapon asks before firing; 0 without a normal view.
    virtual int32_t GetInterfacePanelState() const { return 0; }
    // The cut-scene skip button shown (and taking presses) or hidden, and whether it is pressed.
    virtual void ShowSkipButton(bool /*shown*/) {}
    virtual bool IsSkipButtonPressed() const { return false; }
    // The popups' skip button (the continue button beside it), shown and taking presses only while the current
    // popup may be skipped; a change only when the state differs. TakePopupSkip runs the shown button's frame and
    // tells whether it was pressed in it.
    virtual void ShowPopupSkipButton(bool /*shown*/) {}
    virtual bool TakePopupSkip() { return false; }

    // --- Controls layout ---------------------------------------------------------------------------------
    // The scale "controls.bsprite" is drawn at (1 unless scaling is on with both factors equal).
    virtual float GetControlsSpriteScale() const = 0;
    // Before the records are read: the scale goes to the control sheets, the controls and the power
    // selector go back to their default places.
    virtual void BeginLayoutLoad(float spriteScale) = 0;
    // The records of the sprite buttons, the normal view, the reduced view and the seven schemes, in this
    // order; false when a record falls short.
    virtual bool SaveLayoutRecords(vantor::io::IWriteFile& file) = 0;
    virtual bool LoadLayoutRecords(vantor::io::IReadFile& file) = 0;
    // The schemes and views take the controls side of the player's settings.
    virtual void ApplyControlsSide() = 0;
    // Places the continue and skip buttons at the screen corner, then lays the current view out again.
    virtual void LayoutMessageButtons() = 0;

    // --- HUD -----------------------------------------------------------------------------------------------
    virtual void SetHudShield(bool shown) = 0;
    // The whole HUD, and its indicator object (the first object the HUD holds).
    virtual void ShowHud(bool /*shown*/) {}
    virtual void ShowHudIndicator(bool /*shown*/) {}
    // The vehicle display (the HUD's second object), the vehicle's health share and its gun's crosshair.
    virtual void ShowHudVehicleDisplay(bool /*shown*/) {}
    virtual void SetHudVehicleHealth(float /*ratio*/) {}
    virtual void SetHudVehicleAim(const SHudVehicleAim& /*aim*/) {}
    // The multiplayer target indicator over the enemy player under the aim: shown or hidden, and busy while
    // it plays out (the player then leaves it on).
    virtual void ShowTargetIndicator(bool /*shown*/) {}
    virtual bool IsTargetIndicatorShown() const { return false; }
    virtual bool IsTargetIndicatorBusy() const { return false; }
    // The HUD's frost overlay (started and stopped over ms, its maximum share of the clip) and flashback
    // picture (texture file, duration, fade-in and fade-out in ms).
    virtual void StartHudFrost(int32_t /*ms*/) {}
    virtual void StopHudFrost(int32_t /*ms*/) {}
    virtual void SetHudFrostMaxFactor(float /*factor*/) {}
    virtual void StartHudFlashback() {}
    virtual void StopHudFlashback() {}
    virtual void ShowHudFlashbackPicture(const char* /*textureFile*/, int32_t /*durationMs*/, int32_t /*fadeInMs*/,
                                         int32_t /*fadeOutMs*/) {}
    // The special powers' selection and state: the selected power and item slots, and the powers display
    // (cooldowns, locks) drawn again. The health kit's use sets a flag of the HUD.
    virtual void ShowSelectedPower(int32_t /*slot*/) {}
    virtual void ShowSelectedItem(int32_t /*slot*/) {}
    virtual void RefreshPowers() {}
    virtual void SetHealthKitUsed() {}
    // A pickup's icon with a number for a while: a throwable's (by its item type) or a weapon's (by its
    // template id; throwable type -1).
    virtual void ShowTimedIcon(int32_t /*throwableType*/, int32_t /*weaponId*/, int32_t /*value*/,
                               int32_t /*durationMs*/) {}
    // The tutorial's taught actions (the normal view's action bytes): the player's moves and shots, and its
    // vehicles' shots.
    static constexpr int32_t kActionMoved = 3;
    static constexpr int32_t kActionFired = 5;
    static constexpr int32_t kActionJeepRocket = 11;
    static constexpr int32_t kActionJeepGun = 12;
    static constexpr int32_t kActionMechRocket = 13;
    static constexpr int32_t kActionMechGun = 14;
    virtual void SetTutorialAction(int32_t /*action*/) {}
    // The credits just earned, shown for a while.
    virtual void ShowCreditsNotice(int32_t /*value*/) {}
    // The weapon buttons are built again from the weapons available.
    virtual void RebuildWeaponButtons() {}
    // A scoped weapon's zoom overlay: the normal view's slider over minimum..maximum degrees, set to start when
    // given; false without a normal view, else value is the slider's field of view. Close ends it.
    virtual bool OpenScopeOverlay(float /*minimum*/, float /*maximum*/, const float* /*start*/, float& /*value*/) {
        return false;
    }
    virtual void CloseScopeOverlay() {}
    // The open zoom overlay's slider value in degrees; false while no overlay is open.
    virtual bool GetScopeOverlayValue(float& /*value*/) const { return false; }
    virtual void ShowHudGrenadeButton(bool shown) = 0;
    // The HUD's damage overlay after a hit of the player (health over its maximum), and its release once the
    // player's hurt state ends.
    virtual void ShowHudDamage(float /*healthFraction*/) {}
    virtual void ReleaseHudDamage() {}
    // The HUD's record of the level's checkpoint (its frost; nothing without a frost object).
    virtual void SaveHudCheckpoint(CDataStream& /*stream*/) const {}
    virtual void LoadHudCheckpoint(CDataStream& /*stream*/) {}
    // The HUD's effects back to rest (the level's restart and the player's respawn).
    virtual void ResetHud() {}
    // The consumables owned changed outside play (a purchase on the pause screen): the consumables bar is
    // rebuilt once the level is on top again.
    virtual void MarkConsumablesChanged() {}
    // The HUD's tutorial arrows: 0 none, 1 the arrows, 2 the grenade arrows.
    virtual void SetHudTutorialArrows(int32_t /*kind*/) {}
    // The frame's HUD layer over the drawn world: the 3-D HUD with its own camera, then the objectives panel.
    virtual void DrawHud() {}
    // The level's whole frame: the world, the HUD, the overlay and the on-screen controls, in their fixed order.
    // False when this interface draws none.
    virtual bool DrawInterface() { return false; }
    virtual void SetHudCameraView(const vantor::core::vector3df& position,
                                  const vantor::core::vector3df& direction) = 0;
    // The camera shake's jitter (offset and rotation) poses the HUD while it shakes; its end (shaking false)
    // gives the HUD back to the sway.
    virtual void SetHudShake(bool /*shaking*/, const vantor::core::vector3df& /*offset*/,
                             const vantor::core::quaternion& /*rotation*/) {}
    // The HUD's digit strings of "hud3d.bsprite" (see CLevel::DrawHudDigits); 0 x 0 and -1 without the sheet.
    virtual void MeasureHudDigits(const char* digits, int32_t& width, int32_t& height) const = 0;
    virtual int32_t DrawHudDigits(const char* digits, int32_t x, int32_t y, uint8_t alignment) = 0;

    // --- Popups ---------------------------------------------------------------------------------------------
    // A new tutorial step popup of the kind (CTutorialStep::EKind) for this level, not yet started; null
    // without one.
    virtual std::unique_ptr<ILevelPopup> MakeTutorialStep(int32_t /*kind*/) { return nullptr; }

    // --- Quick-time events -------------------------------------------------------------------------------
    // An event of that gesture name ("move", "fire", "repel", in any case), its stop and the slow-time segments
    // (target time scale, milliseconds) around it; see CQTEManager.
    virtual void StartQte(std::string_view /*name*/) {}
    virtual void StopQte() {}
    virtual void AddQteSlowTime(float /*target*/, float /*durationMs*/) {}
    // The events' frame (the game's slowed milliseconds) and their reset as the level starts or restarts.
    virtual void UpdateQte(int32_t /*elapsedMs*/) {}
    virtual void ResetQte() {}

    // --- Messages ------------------------------------------------------------------------------------------
    // A conversation in the dialogue box; false when the box did not take it.
    virtual bool ShowDialogue(const std::vector<int32_t>& textIds, const std::vector<CLevel::SDialogName>& speakers,
                              int32_t holdMs) = 0;
    // The dialogue box closes and the message lines go.
    virtual void HideMessages() {}
    // Only the dialogue box closes (a restart from a checkpoint).
    virtual void HideDialogue() {}
    // One message line of the level's message list.
    virtual void AddMessageLine(int32_t textId, int32_t durationMs, int32_t wrapWidth, int32_t fontKind) = 0;
    // The match-message line of a multiplayer match (the start countdown, the waiting text); empty hides it.
    virtual void SetMatchMessage(std::string_view /*text*/) {}
    // A chat phrase of the player: a chat entry of the in-game overlay, shown for 3000 ms.
    virtual void AddAnnouncement(int32_t /*playerIndex*/, int32_t /*textId*/) {}
    // A game-action pop-up of the local player (its four values as the session gives them).
    virtual void AddGameAction(int32_t /*a*/, int32_t /*b*/, int32_t /*c*/, int32_t /*d*/) {}
    // A notice of the interface: the text of the string id formatted with the value.
    virtual void AddFormattedNotice(int32_t /*stringId*/, int32_t /*value*/) {}
    // A kill of the kill feed (players by id); a local player killed by another also sees its killer.
    virtual void AddKillFeedEntry(int32_t /*killerId*/, int32_t /*victimId*/, int32_t /*weaponId*/,
                                  int32_t /*sourceKind*/, bool /*headShot*/) {}
    // A knock-down (kind 1) or a revive (kind 2) of the kill feed: the other party over the player concerned.
    virtual void AddPlayerStateFeedEntry(int32_t /*otherId*/, int32_t /*subjectId*/, int32_t /*kind*/) {}
};

using LevelUiFactory = std::unique_ptr<ILevelUi> (*)(CLevel& level);
// The installed maker stays the installer's; null removes it.
void SetLevelUiFactory(LevelUiFactory factory);
// The interface objects of a new level, or null without a maker.
std::unique_ptr<ILevelUi> CreateLevelUi(CLevel& level);
