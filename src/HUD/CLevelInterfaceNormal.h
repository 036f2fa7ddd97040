#pragma once

#include "HUD/CLevelInterface.h"

#include <array>
#include <memory>
#include <vector>

class CButtonSpr;
class CFloatSlider;
class CFont;
class CHudSweepSelector;
class CSprite;
class CSweepSelector;
class PlayerComponent;

namespace vantor::scene {
class ISceneNode;
}

// The interface every level uses while it is played: the control scheme of the player's setting and the
// level's own controls: the weapon and grenade selectors over the HUD's buttons, the consumables selector,
// the use, release, detonator, special-power and medical-box buttons, the jeep's accelerator and brake, the
// sniper zoom slider, the item and credits notices and the level countdown. Each frame it turns the presses
// into calls on the player's components and keeps one byte per taught action for the tutorial.
class CLevelInterfaceNormal : public CLevelInterface {
public:
    // The tutorial's taught actions, one byte each.
    enum ETutorialAction : int32_t {
        ACTION_DETONATION = 0,
        ACTION_RELOAD,
        ACTION_WEAPON_CHANGED,
        ACTION_MOVED,
        ACTION_JUMPED,
        ACTION_FIRED,
        ACTION_GRENADE_THROWN,
        ACTION_GRENADE_CHANGED,
        ACTION_IRON_SIGHT,
        ACTION_POWER_USED,
        ACTION_POWER_CHANGED,
        ACTION_JEEP_ROCKET,
        ACTION_JEEP_GUN,
        ACTION_MECH_ROCKET,
        ACTION_MECH_GUN,
        ACTION_COUNT
    };
    // One kind shown in the consumables selector: its kind, the count when the list was built and its item id.
    struct ConsumablesMap {
        int32_t kind = 0;
        int32_t count = 0;
        int32_t id = 0;
    };
    static constexpr int32_t kNoticeMs = 2000;
    // The grenade the detonator throws.
    static constexpr int32_t kDetonationGrenadeType = 20;
    // The zoom slider's field of view: the wide end, the narrow end and where it starts.
    static constexpr float kZoomWide = 60.0f;
    static constexpr float kZoomNarrow = 10.0f;
    static constexpr float kZoomStart = 35.0f;
    // The rush control's colour word.
    static constexpr uint32_t kRushColour = 0xFF40B9FFu;

    CLevelInterfaceNormal(CLevel* level, std::vector<CControlScheme*> schemes, CHud* hud);
    ~CLevelInterfaceNormal() override;

    void Update(int32_t elapsedMs) override;
    void Draw() override;
    void SetActive(bool active) override;
    // Shown (enabled) at half the screen height plus 100, or plus 20 while a dialogue box is open.
    void ShowUseButton(bool shown) override;
    void SetLayoutEditing(bool on) override;
    void ResetControlPositions() override;
    // The four selectors in order; the two HUD selectors keep nothing, so the record holds the consumables
    // selector's and the special-power button's positions.
    bool SaveLayout(vantor::io::IWriteFile& file) override;
    bool LoadLayout(vantor::io::IReadFile& file) override;
    void PushState() override;
    void PopState() override;
    void OnControlSchemeChanged() override;
    void Reset() override;
    // Mirrors the consumables selector to the other side when the side changed.
    void SetControlsSide(bool leftHanded) override;
    // The HUD's selectors are placed over its buttons again.
    void Relayout() override;
    // A dialogue box opened: a wanted use button moves up out of its way.
    void OnDialogueShown();
    void SetDialogueOpen(bool open) { m_dialogueOpen = open; }
    void ShowMedBoxButton(bool shown);
    void SetPowerButtonEnabled(bool enabled);
    // The next pop enables the consumables selector (the upgrades screen).
    void EnableConsumablesOnRestore();

    // --- Selectors ---------------------------------------------------------------------------------------
    void RebuildConsumables(bool selectFirst);
    // The bar is rebuilt at the first update with the level on top: rebuilt under another screen, its
    // selector would take that screen's touches.
    void MarkConsumablesChanged() { m_consumablesChanged = true; }
    bool AreConsumablesChanged() const { return m_consumablesChanged; }
    void RebuildWeapons();
    void SelectCurrentWeapon(int32_t index);
    void RebuildThrowables();
    void RebuildPowers();
    void SelectPower(int32_t index);
    // The grenade selector follows the special powers' selected item.
    void SelectThrowable(int32_t index);
    // Scoped view: the zoom slider on and one pushed state that switches the other selectors off; off pops it.
    void SetSniperMode(bool on);
    void UpdateZoomSlider();
    // On: the player's look factor follows the current weapon's zoom sensitivity at the slider; off: 1.
    void SetZoomFactor(bool on);
    // A scoped weapon's view: sniper mode with the slider over the weapon's bounds (degrees), its value set to
    // start when given; answers the slider's value, the field of view to zoom to. Closing ends both.
    float OpenScope(float minimum, float maximum, const float* start);
    void CloseScope();

    // --- Notices -----------------------------------------------------------------------------------------
    // The picked-up item's icon with its count, or the credits earned, for kNoticeMs; they share one place.
    void ShowTimedIcon(CSprite* icon, int32_t count);
    void ShowTimedValue(int32_t value);
    int32_t GetItemNoticeTime() const { return m_itemNotice.time; }
    bool IsItemNoticeActive() const { return m_itemNotice.active; }
    CSprite* GetItemNoticeIcon() const { return m_itemNotice.icon; }
    int32_t GetCreditsNoticeTime() const { return m_creditsNotice.time; }
    bool IsCreditsNoticeActive() const { return m_creditsNotice.active; }

    // --- Tutorial ----------------------------------------------------------------------------------------
    bool GetTutorialFlag(int32_t action) const;
    void SetTutorialFlag(int32_t action, bool on);

    // --- Controls ----------------------------------------------------------------------------------------
    CSweepSelector* GetConsumablesSelector() const { return m_consumablesSelector.get(); }
    CHudSweepSelector* GetWeaponSelector() const { return m_weaponSelector.get(); }
    CHudSweepSelector* GetGrenadeSelector() const { return m_grenadeSelector.get(); }
    CButtonSpr* GetSpecialPowerButton() const { return m_specialPowerButton.get(); }
    CButtonSpr* GetUseButton() const { return m_useButton.get(); }
    // The use button drawn over the held object or the console, and whether this frame placed it.
    CButtonSpr* GetOnObjectButton() const { return m_onObjectButton.get(); }
    bool IsOnObjectButtonPlaced() const { return m_onObjectButtonPlaced; }
    CButtonSpr* GetDetonatorButton() const { return m_detonatorButton.get(); }
    CButtonSpr* GetMedBoxButton() const { return m_medBoxButton.get(); }
    CButtonSpr* GetAcceleratorButton() const { return m_acceleratorButton.get(); }
    CButtonSpr* GetBrakeButton() const { return m_brakeButton.get(); }
    CButtonSpr* GetGunnerSeatButton() const { return m_gunnerSeatButton.get(); }
    CButtonSpr* GetDriverSeatButton() const { return m_driverSeatButton.get(); }
    // The seat buttons offered for the first of the match's vehicles where the player can change seats (a
    // driver to a free gunner seat, a gunner to a free driver seat), and that change when one is pressed.
    void UpdateSeatButtons();
    void ChangeSeat();
    CFloatSlider* GetZoomSlider() const { return m_zoomSlider.get(); }
    const std::vector<ConsumablesMap>& GetConsumables() const { return m_consumables; }
    int32_t GetAcceleratorHoldTime() const { return m_acceleratorHoldMs; }
    int32_t GetBrakeHoldTime() const { return m_brakeHoldMs; }
    int32_t GetJetpackCountdown() const { return m_jetpackCountdown; }
    bool IsSniperStatePushed() const { return m_sniperStatePushed; }
    bool IsWeaponSelectorEnabled() const;
    bool IsGrenadeSelectorEnabled() const;
    // The grenade (items) and weapon selectors, as scripts switch them.
    void EnableItemsControl(bool enabled);
    void EnableWeaponsControl(bool enabled);
    // Which selector panel is open, which the weapon asks before firing: the selectors open none.
    int32_t GetPanelState() const { return 0; }

    // The selectors' callbacks: the sweep's direction is +1 when the press began left of the control.
    void OnSelectorChanged(CHudSweepSelector& selector, int32_t key);
    void OnSelectorTapped(CHudSweepSelector& selector);
    void OnSelectorLongPress(CHudSweepSelector& selector);
    void OnPowerChanged(CSweepSelector& selector, int32_t id);
    void OnPowerTapped(CSweepSelector& selector);

private:
    struct SItemNotice {
        int32_t time = -1;
        CSprite* icon = nullptr;
        int32_t count = 0;
        bool active = false;
    };
    struct SCreditsNotice {
        int32_t time = -1;
        int32_t value = 0;
        bool active = false;
    };

    PlayerComponent* Player() const;
    CSweepSelector* PowerSelector() const;
    void ShowHudParts();
    void BindHudSelectors();
    void InstallPowerCallbacks();
    // Update's steps.
    void UpdateSelectors();
    void UpdateVehicleButtons(int32_t elapsedMs);
    void UpdateUseButtons();
    // Moves the on-object use button over the node on screen; placed once the node projects.
    void PlaceOnObjectButton(const vantor::scene::ISceneNode& node);
    void UpdateNotices(int32_t elapsedMs);
    void UpdateSchemeControls(int32_t elapsedMs);
    void UpdateJetpack(int32_t elapsedMs);
    void UpdateJetpackGauge();
    void HandleActivations();
    void Detonate();
    // Draw's steps.
    int32_t InterfaceAlpha() const;
    void DrawAmmunition();
    void DrawNotices(int32_t alpha);
    void DrawTimeCounter(int32_t alpha);

    bool m_dialogueOpen = false;
    bool m_leftHanded = false;
    std::unique_ptr<CButtonSpr> m_gunnerSeatButton;
    std::unique_ptr<CButtonSpr> m_driverSeatButton;
    std::unique_ptr<CButtonSpr> m_acceleratorButton;
    std::unique_ptr<CButtonSpr> m_brakeButton;
    int32_t m_acceleratorHoldMs = 0;
    int32_t m_brakeHoldMs = 0;
    std::array<uint8_t, ACTION_COUNT> m_tutorialFlags{};
    bool m_sniperStatePushed = false;
    bool m_useButtonWanted = false;
    bool m_onObjectButtonPlaced = false;
    bool m_medBoxButtonWanted = false;
    std::unique_ptr<CHudSweepSelector> m_weaponSelector;
    std::vector<ConsumablesMap> m_consumables;
    bool m_consumablesChanged = false;
    std::unique_ptr<CSweepSelector> m_consumablesSelector;
    std::unique_ptr<CButtonSpr> m_useButton;
    std::unique_ptr<CButtonSpr> m_onObjectButton;
    std::unique_ptr<CButtonSpr> m_detonatorButton;
    std::unique_ptr<CButtonSpr> m_medBoxButton;
    std::unique_ptr<CHudSweepSelector> m_grenadeSelector;
    std::unique_ptr<CButtonSpr> m_specialPowerButton;
    std::unique_ptr<CFloatSlider> m_zoomSlider;
    bool m_zoomDragging = false;
    SItemNotice m_itemNotice;
    SCreditsNotice m_creditsNotice;
    int32_t m_jetpackCountdown = 0;
    int32_t m_jetpackGaugeState = -1;
    bool m_ironSightArmed = true;
    // The weapon the selector last showed as current, so a switch elsewhere is shown.
    int32_t m_shownWeapon = -1;
};
