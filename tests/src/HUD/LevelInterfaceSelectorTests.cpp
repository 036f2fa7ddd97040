// The normal interface's selectors against a player with weapons and special powers: what fills them and
// what their taps and sweeps ask of the player's components.
#include "Events/EventIds.h"
#include "HUD/CFloatSlider.h"
#include "HUD/CHud.h"
#include "HUD/CHudSweepSelector.h"
#include "HUD/CLevelInterfaceNormal.h"
#include "HUD/CLevelUi.h"
#include "HUD/CSpriteManager.h"
#include "HUD/CSweepSelector.h"
#include "HudTestSupport.h"
#include "Physics/CPlayerJeepComponent.h"
#include "Player/CWeaponComponent.h"
#include "Screens/CGameSettings.h"

#include "tests/src/Level/NullLevelUi.h"
#include "tests/src/Player/PowersTestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class LevelInterfaceSelectorTest : public tests::PowersWorldTest {
protected:
    void SetUp() override {
        PowersWorldTest::SetUp();
        for (int32_t index = 0; index < CControlScheme::kSchemeCount; ++index) {
            owned.push_back(CControlScheme::Create(index));
            schemes.push_back(owned.back().get());
        }
        // Scheme 2 chooses powers with a selector.
        settings.controlScheme = 2;
        view = std::make_unique<CLevelInterfaceNormal>(&level, schemes, &hud);
    }
    void TearDown() override {
        view.reset();
        PowersWorldTest::TearDown();
    }
    CSweepSelector& PowerSelector() { return *dynamic_cast<CSweepSelector*>(view->GetControlScheme()->GetPowersControl()); }
    // A finger pressed on the control at x and lifted again, so the next press starts anew.
    static void PressAt(CButton& control, int16_t x) {
        static const int finger = 0;
        control.OnTouchEnded({x, 10}, &finger);
        control.Reset();
        control.OnTouchBegan({x, 10}, &finger);
    }

    ScreenSizeScope screen{480, 320};
    CGameSettings settings;
    std::vector<std::unique_ptr<CControlScheme>> owned;
    std::vector<CControlScheme*> schemes;
    CHud hud;
    std::unique_ptr<CLevelInterfaceNormal> view;
};

// The weapon selector offers the usable weapons by inventory index; a tap reloads and a sweep asks for the
// switch in the sweep's direction, each setting only its own tutorial flag.
TEST_F(LevelInterfaceSelectorTest, WeaponTapsReloadAndSweepsSwitchByTheirSide) {
    CHudSweepSelector& weapons = *view->GetWeaponSelector();
    ASSERT_EQ(weapons.GetItemCount(), 1) << "the rail gun is not owned";
    EXPECT_EQ(weapons.GetSelectedKey(), 0);

    view->OnSelectorTapped(weapons);
    EXPECT_TRUE(view->GetTutorialFlag(CLevelInterfaceNormal::ACTION_RELOAD));
    EXPECT_FALSE(view->GetTutorialFlag(CLevelInterfaceNormal::ACTION_WEAPON_CHANGED));
    view->SetTutorialFlag(CLevelInterfaceNormal::ACTION_RELOAD, false);

    weapons.SetX(100);
    const struct {
        int16_t pressX;
        int32_t direction;
    } sweeps[] = {{50, 1}, {150, -1}, {100, -1}};
    for (const auto& sweep : sweeps) {
        Weapons().RequestSwitch(Weapons().GetCurrentIndex(), 0);
        PressAt(weapons, sweep.pressX);
        view->OnSelectorChanged(weapons, 1);
        EXPECT_TRUE(Weapons().IsSwitchPending()) << sweep.pressX;
        EXPECT_EQ(Weapons().GetPendingIndex(), 1) << sweep.pressX;
        EXPECT_EQ(Weapons().GetSwitchDirection(), sweep.direction) << sweep.pressX;
    }
    EXPECT_TRUE(view->GetTutorialFlag(CLevelInterfaceNormal::ACTION_WEAPON_CHANGED));
    EXPECT_FALSE(view->GetTutorialFlag(CLevelInterfaceNormal::ACTION_RELOAD));
}

// Four throwable definitions give three items (the last is the detonator's); a sweep selects the item.
TEST_F(LevelInterfaceSelectorTest, TheGrenadeSelectorLeavesTheLastThrowableOut) {
    CHudSweepSelector& grenades = *view->GetGrenadeSelector();
    ASSERT_EQ(Powers().GetItemEntryCount(), 4);
    ASSERT_EQ(grenades.GetItemCount(), 3);
    EXPECT_EQ(grenades.GetSelectedKey(), 0);
    view->OnSelectorChanged(grenades, 2);
    EXPECT_EQ(Powers().GetSelectedItem(), 2);
    EXPECT_TRUE(view->GetTutorialFlag(CLevelInterfaceNormal::ACTION_GRENADE_CHANGED));
    view->OnSelectorLongPress(grenades);
    EXPECT_TRUE(view->GetTutorialFlag(CLevelInterfaceNormal::ACTION_GRENADE_THROWN));
    // The special powers' selection shows in the selector.
    view->SelectThrowable(1);
    EXPECT_EQ(grenades.GetSelectedKey(), 1);
}

// The power selector shows the unlocked powers by slot with their frames; one cooling down gets its
// alternate look; a sweep selects the power.
TEST_F(LevelInterfaceSelectorTest, ThePowerSelectorShowsUnlockedPowersAndTheirReadiness) {
    MakeIdle();
    Powers().SetSelectedPower(INVISIBILITY);
    playerObject->SetHealth(100.0f);
    Powers().ActivatePower(false);
    ASSERT_FALSE(Powers().IsPowerReady(INVISIBILITY));
    view->RebuildPowers();

    CSweepSelector& powers = PowerSelector();
    ASSERT_EQ(powers.GetItemCount(), 5) << "the lift is locked";
    const struct {
        int32_t id;
        int32_t frame;
        int32_t alternate;
        bool alternateLook;
    } items[] = {{SLOW, 21, 23, false},
                 {SUPER_JUMP, 4, 13, false},
                 {INVISIBILITY, 4, 13, true},
                 {MELEE, 24, 26, false},
                 {REPEL, 4, 4, false}};
    for (int32_t index = 0; index < 5; ++index) {
        const SweepData& item = powers.GetItem(index);
        const auto& expected = items[index];
        EXPECT_EQ(item.id, expected.id) << index;
        EXPECT_EQ(item.frame, expected.frame) << index;
        EXPECT_EQ(item.alternateFrame, expected.alternate) << index;
        EXPECT_EQ(item.alternateLook != 0, expected.alternateLook) << index;
    }
    EXPECT_TRUE(powers.IsEnabled());

    view->OnPowerChanged(powers, MELEE);
    EXPECT_EQ(Powers().GetSelectedPower(), MELEE);
    EXPECT_TRUE(view->GetTutorialFlag(CLevelInterfaceNormal::ACTION_POWER_CHANGED));
    // The special powers' own selection reaches the selector; with no jetpack selected its indicator is off.
    view->SelectPower(REPEL);
    EXPECT_EQ(powers.GetSelectedId(), REPEL);
    EXPECT_FALSE(hud.IsIndicatorShown());
}

// The detonator on foot throws and keeps itself: no vehicle hears of the detonation.
TEST_F(LevelInterfaceSelectorTest, TheDetonatorOnFootStaysEnabled) {
    Powers().SelectItem(1);
    view->GetDetonatorButton()->SetEnabled(true);
    view->GetDetonatorButton()->SetActivationForced(true);
    view->Update(16);
    EXPECT_TRUE(view->GetTutorialFlag(CLevelInterfaceNormal::ACTION_DETONATION));
    EXPECT_TRUE(view->GetDetonatorButton()->IsEnabled());
    EXPECT_EQ(Powers().GetSelectedItem(), 1) << "the selected grenade comes back";
}

// In a jeep the detonator sends the detonation once (no session: player index -1) and takes itself away.
TEST_F(LevelInterfaceSelectorTest, TheDetonatorInAJeepSendsOnceAndGoes) {
    auto* jeep = new CPlayerJeepComponent(playerObject);
    playerObject->AddComponent(jeep);
    jeep->SetEnabled(true);
    ASSERT_EQ(level.GetPlayerJeepComponent(), jeep);
    tests::EventLog log;
    global.AddReceiver(EVENT_DETONATE, &log);
    global.Update();
    CButtonSpr& detonator = *view->GetDetonatorButton();
    detonator.SetEnabled(true);
    detonator.SetActivationForced(true);
    view->Update(16);
    view->Update(16);
    ASSERT_EQ(log.ids, std::vector<int32_t>{EVENT_DETONATE});
    EXPECT_EQ(log.As<EvDetonate>(0).playerIndex, -1);
    EXPECT_FALSE(detonator.IsEnabled());
    global.RemoveReceiver(EVENT_DETONATE, &log);
    global.Update();
    jeep->SetEnabled(false);
}

// A player whose powers end with the jetpack and whose jump must be held 300 ms to take off.
class LevelInterfaceJetpackTest : public LevelInterfaceSelectorTest {
protected:
    static constexpr int kJetpackSlot = 6;
    CComponentPowerManager MakePowerData() const override {
        CComponentPowerManager data = PowerData();
        data.powerSlotCount = 7;
        data.powers.push_back(Power(CSpecialPowersComponent::kPowerJetpack, 0));
        return data;
    }
    void SetUp() override {
        playerData.JetpackHoldTime = 300;
        LevelInterfaceSelectorTest::SetUp();
    }
};

// Holding jump with the jetpack selected takes off after the hold time; letting go starts the count anew.
TEST_F(LevelInterfaceJetpackTest, HoldingJumpWithTheJetpackTakesOff) {
    ASSERT_EQ(Powers().FindPower(CSpecialPowersComponent::kPowerJetpack, true), kJetpackSlot);
    Powers().SetSelectedPower(kJetpackSlot);
    view->SetActive(true);
    CButton& jump = *view->GetControlScheme()->GetJumpControl();
    static const int finger = 0;
    jump.OnTouchBegan({static_cast<int16_t>(jump.GetX()), static_cast<int16_t>(jump.GetY())}, &finger);
    ASSERT_TRUE(jump.IsHeld());
    view->Update(100);
    view->Update(100);
    EXPECT_EQ(view->GetJetpackCountdown(), 100);
    EXPECT_NE(component->GetMovementState(), PlayerComponent::kJetpackFlight);
    EXPECT_TRUE(view->GetTutorialFlag(CLevelInterfaceNormal::ACTION_JUMPED));
    view->Update(100);
    EXPECT_EQ(component->GetMovementState(), PlayerComponent::kJetpackFlight);
    EXPECT_EQ(view->GetJetpackCountdown(), 300);
    // In flight the count waits; released, it starts again.
    view->Update(100);
    EXPECT_EQ(view->GetJetpackCountdown(), 300);
    jump.OnTouchEnded({static_cast<int16_t>(jump.GetX()), static_cast<int16_t>(jump.GetY())}, &finger);
    jump.Reset();
    view->Update(16);
    EXPECT_EQ(view->GetJetpackCountdown(), 300);
}

// The pistol as a scoped weapon whose look slows from 0.8 to 0.4 over the scope's zoom, with a crosshair sheet.
class LevelInterfaceScopeTest : public LevelInterfaceSelectorTest {
protected:
    static constexpr const char* kSheet = "rifle_crosshair.bsprite";
    std::map<int32_t, CComponentWeapon> MakeWeapons() const override {
        CComponentWeapon rifle = Weapon("pistol");
        rifle.Scoped = true;
        rifle.ScopeSpeedAtMin = 0.8f;
        rifle.ScopeSpeedAtMax = 0.4f;
        rifle.ScopeFovMin = 50.0f;
        rifle.ScopeFovMax = 10.0f;
        rifle.CrosshairSprite = kSheet;
        return {{10, rifle}, {20, Weapon("RailGun")}};
    }
};

// The scope opens sniper mode with the weapon's bounds and start; the look factor follows the weapon's zoom
// sensitivity at the slider (equal bounds count as the start, never a division by zero); closing pops the
// one state and gives the look its factor 1 back; a later opening without a start keeps the slider's value.
TEST_F(LevelInterfaceScopeTest, TheScopeSlowsTheLookByTheWeaponsZoom) {
    ASSERT_NE(Weapons().GetCurrentWeapon(), nullptr);
    CFloatSlider& slider = *view->GetZoomSlider();
    const float start = 30.0f;
    EXPECT_EQ(view->OpenScope(50.0f, 10.0f, &start), 30.0f);
    EXPECT_TRUE(view->IsSniperStatePushed());
    EXPECT_TRUE(slider.IsEnabled());
    EXPECT_EQ(slider.GetMinimum(), 50.0f);
    EXPECT_EQ(slider.GetMaximum(), 10.0f);
    EXPECT_FLOAT_EQ(component->lookSensitivity, 0.6f) << "half way from 50 to 10 degrees";

    const struct {
        float fov;
        float factor;
    } zooms[] = {{50.0f, 0.8f}, {10.0f, 0.4f}, {20.0f, 0.5f}};
    for (const auto& zoom : zooms) {
        slider.SetSliderValue(zoom.fov);
        view->SetZoomFactor(true);
        EXPECT_FLOAT_EQ(component->lookSensitivity, zoom.factor) << zoom.fov;
    }

    view->CloseScope();
    EXPECT_EQ(component->lookSensitivity, 1.0f);
    EXPECT_FALSE(view->IsSniperStatePushed());
    EXPECT_EQ(view->GetSavedStateCount(), 0u);
    EXPECT_FALSE(slider.IsEnabled());

    EXPECT_EQ(view->OpenScope(50.0f, 10.0f, nullptr), 20.0f);
    view->CloseScope();
    view->OpenScope(30.0f, 30.0f, &start);
    EXPECT_FLOAT_EQ(component->lookSensitivity, 0.8f);
    view->CloseScope();
    EXPECT_EQ(view->GetSavedStateCount(), 0u);
}

// Each weapon item shows the weapon's picture: the first frame of its crosshair sheet.
TEST_F(LevelInterfaceScopeTest, WeaponItemsShowTheWeaponsPicture) {
    CSpriteManager sprites;
    sprites.AdoptSprite(kSheet, std::make_unique<CSprite>());
    view->RebuildWeapons();
    CHudSweepSelector& weapons = *view->GetWeaponSelector();
    ASSERT_EQ(weapons.GetItemCount(), 1);
    EXPECT_EQ(weapons.GetItemSprite(0), sprites.GetSprite(kSheet));
    EXPECT_NE(weapons.GetItemSprite(0), nullptr);
    EXPECT_EQ(weapons.GetItemFrame(0), 0);
}

// The level's interface as the weapon reads it: an overlay whose slider the player moves.
class ScopeSliderUi : public leveltest::NullLevelUi {
public:
    bool OpenScopeOverlay(float /*minimum*/, float /*maximum*/, const float* /*start*/, float& value) override {
        open = true;
        value = slider;
        return true;
    }
    void CloseScopeOverlay() override { open = false; }
    bool GetScopeOverlayValue(float& value) const override {
        value = slider;
        return open;
    }
    bool open = false;
    float slider = 30.0f;
};

// While the scope is open the player's speed is blended again every frame from where the slider stands, from
// 0.8 at the scope's first bound to 0.4 at its second; closing it gives the player full speed back.
TEST_F(LevelInterfaceScopeTest, WhileTheScopeIsOpenThePlayersSpeedFollowsTheSlider) {
    auto owned = std::make_unique<ScopeSliderUi>();
    ScopeSliderUi& ui = *owned;
    level.SetUi(std::move(owned));
    CWeaponComponent& weapon = *Weapons().GetCurrentWeapon();
    weapon.Aim();
    ASSERT_TRUE(ui.open);
    const struct {
        float fov;
        float speed;
    } frames[] = {{30.0f, 0.6f}, {10.0f, 0.4f}, {50.0f, 0.8f}, {40.0f, 0.7f}};
    for (const auto& frame : frames) {
        ui.slider = frame.fov;
        weapon.Update(16);
        EXPECT_FLOAT_EQ(component->GetSpeedFactor(), frame.speed) << frame.fov;
    }
    weapon.ForceUnaim();
    EXPECT_FALSE(ui.open);
    EXPECT_EQ(component->GetSpeedFactor(), 1.0f);
    ui.slider = 10.0f;
    weapon.Update(16);
    EXPECT_EQ(component->GetSpeedFactor(), 1.0f) << "a closed scope leaves the speed alone";
    level.SetUi(nullptr);
}

// A weapon pick-up's notice shows the weapon's picture, as its selector item does; a weapon the player has no
// record of, or one not held, shows none.
TEST_F(LevelInterfaceScopeTest, AWeaponPickUpNoticeShowsTheWeaponsPicture) {
    CSpriteManager sprites;
    sprites.AdoptSprite(kSheet, std::make_unique<CSprite>());
    CLevelUi ui(level);
    ui.CreateViews();
    CLevelInterfaceNormal& normal = *ui.GetNormalView();
    const struct {
        int32_t weaponId;
        CSprite* icon;
    } pickUps[] = {{10, sprites.GetSprite(kSheet)}, {99, nullptr}, {20, nullptr}};
    for (const auto& pickUp : pickUps) {
        ui.ShowTimedIcon(-1, pickUp.weaponId, 3, 2000);
        EXPECT_EQ(normal.GetItemNoticeIcon(), pickUp.icon) << pickUp.weaponId;
        EXPECT_TRUE(normal.IsItemNoticeActive());
    }
}

} // namespace
