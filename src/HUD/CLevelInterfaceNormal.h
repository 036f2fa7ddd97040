#pragma once

#include "HUD/CLevelInterface.h"

#include <memory>

class CButtonSpr;

// The interface every level uses while it is played: the control scheme of the player's setting and the
// level's own controls. So far the consumables selector (the selector of the controls side), the
// special-power button, the use button and the release button, with the switches of the weapon and grenade
// selectors that the HUD's buttons carry; the selectors' items, the notices, the vehicle and seat buttons and
// the zoom slider come with their Parts of the interface.
class CLevelInterfaceNormal : public CLevelInterface {
public:
    CLevelInterfaceNormal(CLevel* level, std::vector<CControlScheme*> schemes, CHud* hud);
    ~CLevelInterfaceNormal() override;

    void Update(int32_t elapsedMs) override;
    void Draw() override;
    void SetActive(bool active) override;
    // Shown (enabled) at half the screen height plus 100, or plus 20 while a dialogue box is open.
    void ShowUseButton(bool shown) override;
    void SetLayoutEditing(bool on) override;
    void ResetControlPositions() override;
    // The consumables selector's and the special-power button's positions (the HUD's selectors keep none).
    bool SaveLayout(vantor::io::IWriteFile& file) override;
    bool LoadLayout(vantor::io::IReadFile& file) override;
    void PushState() override;
    void PopState() override;
    // Mirrors the consumables selector to the other side when the side changed.
    void SetControlsSide(bool leftHanded) override;
    // A dialogue box opened: a wanted use button moves up out of its way.
    void OnDialogueShown();
    void SetDialogueOpen(bool open) { m_dialogueOpen = open; }

    CButtonSpr* GetConsumablesSelector() const { return m_consumablesSelector.get(); }
    CButtonSpr* GetSpecialPowerButton() const { return m_specialPowerButton.get(); }
    CButtonSpr* GetUseButton() const { return m_useButton.get(); }
    bool IsWeaponSelectorEnabled() const { return m_weaponSelectorEnabled; }
    bool IsGrenadeSelectorEnabled() const { return m_grenadeSelectorEnabled; }
    void SetPowerButtonEnabled(bool enabled);
    // The grenade (items) and weapon selectors, as scripts switch them.
    void EnableItemsControl(bool enabled) { m_grenadeSelectorEnabled = enabled; }
    void EnableWeaponsControl(bool enabled) { m_weaponSelectorEnabled = enabled; }
    // Which selector panel is open, which the weapon asks before firing: 0 while none is. The selectors open no
    // panel of their own yet, so none is ever open.
    int32_t GetPanelState() const { return 0; }

private:
    void ShowHudParts();

    bool m_useButtonWanted = false;
    bool m_dialogueOpen = false;
    bool m_leftHanded = false;
    bool m_weaponSelectorEnabled = true;
    bool m_grenadeSelectorEnabled = true;
    std::unique_ptr<CButtonSpr> m_consumablesSelector;
    std::unique_ptr<CButtonSpr> m_specialPowerButton;
    std::unique_ptr<CButtonSpr> m_useButton;
};
