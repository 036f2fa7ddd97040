#pragma once

#include "HUD/CHudFlashback.h"
#include "HUD/CHudFrost.h"

#include "Level/SHudVehicleAim.h"

#include "vantor/core/vector3d.h"

#include <cstdint>

// The 3-D HUD of a running level, as far as the level and its interfaces switch it: the whole HUD, its
// "shield" part, the grenade button and the weapon and ammunition parts, and the camera view it sways with.
// Its scene nodes come with the HUD's model; until then it keeps what it was told.
class CHud {
public:
    void ShowHud(bool shown) { m_shown = shown; }
    bool IsShown() const { return m_shown; }
    // The "shield" part shown for a non-zero value.
    void SetShield(int32_t value) { m_shieldShown = value != 0; }
    bool IsShieldShown() const { return m_shieldShown; }
    void ShowGrenadeButton(bool shown) { m_grenadeButtonShown = shown; }
    bool IsGrenadeButtonShown() const { return m_grenadeButtonShown; }
    void ShowWeapons(bool shown) { m_weaponsShown = shown; }
    bool AreWeaponsShown() const { return m_weaponsShown; }
    // The indicator object (the jetpack's); its node comes with the HUD's model.
    void ShowIndicator(bool shown) { m_indicatorShown = shown; }
    bool IsIndicatorShown() const { return m_indicatorShown; }
    // The multiplayer target indicator, and whether it is busy playing out (nothing plays it yet: its sprite
    // animation comes with the HUD's model).
    void ShowTargetIndicator(bool shown) { m_targetIndicatorShown = shown; }
    bool IsTargetIndicatorShown() const { return m_targetIndicatorShown; }
    void SetTargetIndicatorBusy(bool busy) { m_targetIndicatorBusy = busy; }
    bool IsTargetIndicatorBusy() const { return m_targetIndicatorBusy; }

    // The vehicle display (the HUD's second object), shown while the player sits in a vehicle.
    void ShowVehicleDisplay(bool shown) { m_vehicleDisplayShown = shown; }
    bool IsVehicleDisplayShown() const { return m_vehicleDisplayShown; }
    // The vehicle's health as a share of its maximum: the display stands at frame ratio × (frames − 1) in its
    // "Normal" state, and shows its empty state at 0 or below.
    void SetVehicleHealth(float ratio) { m_vehicleHealth = ratio; }
    float GetVehicleHealth() const { return m_vehicleHealth; }
    bool IsVehicleHealthEmpty() const { return m_vehicleHealth <= 0.0f; }
    int32_t GetVehicleHealthFrame(int32_t frameCount) const {
        return IsVehicleHealthEmpty() ? 0 : static_cast<int32_t>(m_vehicleHealth * static_cast<float>(frameCount - 1));
    }
    // The vehicle gun's crosshair and aim rectangle.
    void SetVehicleAim(const SHudVehicleAim& aim) { m_vehicleAim = aim; }
    const SHudVehicleAim& GetVehicleAim() const { return m_vehicleAim; }

    // The camera's view; the sway follows the change of yaw and pitch (degrees) since the last call.
    void SetCameraView(const vantor::core::vector3df& position, const vantor::core::vector3df& direction);
    const vantor::core::vector3df& GetCameraPosition() const { return m_cameraPosition; }
    const vantor::core::vector3df& GetCameraDirection() const { return m_cameraDirection; }
    float GetYawChange() const { return m_yawChange; }
    float GetPitchChange() const { return m_pitchChange; }

    // The two effects level scripts drive: the frost overlay and the flashback picture.
    CHudFrost& GetFrost() { return m_frost; }
    CHudFlashback& GetFlashback() { return m_flashback; }
    // The effects' frame.
    void UpdateEffects(int32_t elapsedMs) {
        m_flashback.Update(elapsedMs);
        m_frost.Update(elapsedMs);
    }

private:
    CHudFrost m_frost;
    CHudFlashback m_flashback;
    bool m_shown = true;
    bool m_shieldShown = true;
    bool m_grenadeButtonShown = true;
    bool m_weaponsShown = true;
    bool m_indicatorShown = true;
    bool m_vehicleDisplayShown = false;
    float m_vehicleHealth = 0.0f;
    SHudVehicleAim m_vehicleAim;
    bool m_targetIndicatorShown = false;
    bool m_targetIndicatorBusy = false;
    vantor::core::vector3df m_cameraPosition;
    vantor::core::vector3df m_cameraDirection;
    bool m_hasView = false;
    float m_yaw = 0.0f;
    float m_pitch = 0.0f;
    float m_yawChange = 0.0f;
    float m_pitchChange = 0.0f;
};
