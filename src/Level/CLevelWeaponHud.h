#pragma once

#include <cstdint>

// What the level's HUD shows of the player's weapons and which weapon controls it offers: the weapon
// selector (refilled from the weapon manager's slot list, enabled or not), the current weapon, the lock-on
// marker, the weapon-view flag, the trigger-press flag and the shoot, second-shoot and iron-sight controls.
// The on-screen controls come with the HUD; until they do, the level keeps here what they were told.
class CLevelWeaponHud {
public:
    // Rebuilds the weapon selector from the weapon manager's slot list.
    void RefreshWeaponSelector() { ++m_selectorRefreshes; }
    void SetWeaponSelectorEnabled(bool enabled) { m_selectorEnabled = enabled; }
    // The weapon in hand (its inventory index, -1 none): the game camera follows its camera node.
    void ShowCurrentWeapon(int index) {
        m_currentWeapon = index;
        ++m_currentWeaponShown;
    }
    // Removes the lock-on marker.
    void ClearLockOnTarget() {
        m_lockOnShown = false;
        ++m_lockOnClears;
    }
    void SetLockOnShown(bool shown) { m_lockOnShown = shown; }
    // The first-person weapon is drawn this frame.
    void SetWeaponView(bool on) { m_weaponView = on; }
    // A trigger was pressed.
    void SetTriggerPressed(bool pressed) { m_triggerPressed = pressed; }
    // The second fire button was pressed (a vehicle gun's second fire mode).
    void SetSecondTriggerPressed(bool pressed) { m_secondTriggerPressed = pressed; }
    void EnableShootControl(bool on) { m_shootControl = on; }
    void EnableShootSecondControl(bool on) { m_shootSecondControl = on; }
    void EnableIronSightControl(bool on) { m_ironSightControl = on; }

    int GetSelectorRefreshes() const { return m_selectorRefreshes; }
    bool IsWeaponSelectorEnabled() const { return m_selectorEnabled; }
    int GetCurrentWeapon() const { return m_currentWeapon; }
    int GetCurrentWeaponShown() const { return m_currentWeaponShown; }
    bool IsLockOnShown() const { return m_lockOnShown; }
    int GetLockOnClears() const { return m_lockOnClears; }
    bool IsWeaponView() const { return m_weaponView; }
    bool IsTriggerPressed() const { return m_triggerPressed; }
    bool IsSecondTriggerPressed() const { return m_secondTriggerPressed; }
    bool IsShootControlEnabled() const { return m_shootControl; }
    bool IsShootSecondControlEnabled() const { return m_shootSecondControl; }
    bool IsIronSightControlEnabled() const { return m_ironSightControl; }

private:
    int m_selectorRefreshes = 0;
    bool m_selectorEnabled = true;
    int m_currentWeapon = -1;
    int m_currentWeaponShown = 0;
    bool m_lockOnShown = false;
    int m_lockOnClears = 0;
    bool m_weaponView = false;
    bool m_triggerPressed = false;
    bool m_secondTriggerPressed = false;
    bool m_shootControl = true;
    bool m_shootSecondControl = true;
    bool m_ironSightControl = true;
};
