#include "HUD/CButtonSpr.h"
#include "HUD/CFloatSlider.h"
#include "HUD/CHud.h"
#include "HUD/CHudSweepSelector.h"
#include "HUD/CLevelInterfaceNormal.h"
#include "HUD/CLevelInterfaceReduced.h"
#include "HUD/CSpriteManager.h"
#include "HUD/CSweepSelector.h"
#include "HudTestSupport.h"
#include "Level/CLevel.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Physics/CPlayerJeepComponent.h"
#include "Physics/CVehicleCarComponent.h"
#include "Progress/CConsumableInventory.h"
#include "Screens/CGameSettings.h"
#include "Screens/StateTypeIds.h"
#include "tests/src/Multiplayer/VehicleMessageDecoder.h"
#include "tests/src/Screens/CountingState.h"
#include "tests/src/Screens/ScreensTestGame.h"

#include <gtest/gtest.h>

namespace {

// The level's seven schemes, as the interfaces take them.
class LevelInterfaceTest : public ::testing::Test {
protected:
    LevelInterfaceTest() {
        for (int32_t index = 0; index < CControlScheme::kSchemeCount; ++index) {
            owned.push_back(CControlScheme::Create(index));
            schemes.push_back(owned.back().get());
        }
    }
    ~LevelInterfaceTest() override {
        CLevel::SetLevelTimer(-1.0f);
        CLevel::SetLevelTimerPaused(false);
    }

    ScreenSizeScope screen{480, 320};
    CGameSettings settings;
    std::vector<std::unique_ptr<CControlScheme>> owned;
    std::vector<CControlScheme*> schemes;
    CHud hud;
};

// Kinds 0 to 4 take schemes 0 to 4, kind 5 the seventh scheme; any other kind is stored as 0.
TEST_F(LevelInterfaceTest, TheControlKindChoosesTheScheme) {
    CLevelInterfaceReduced view(nullptr, schemes, &hud, false);
    const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {4, 4}, {5, 6}, {9, 0}, {-1, 0}};
    for (const auto& [kind, scheme] : cases) {
        view.SetControlScheme(kind);
        EXPECT_EQ(view.GetControlScheme(), schemes[static_cast<size_t>(scheme)]) << kind;
        EXPECT_EQ(settings.controlScheme, kind == 9 || kind == -1 ? 0 : kind) << kind;
    }
    // With the device flag the reduced view takes scheme 0 whatever the setting.
    settings.controlScheme = 2;
    CLevelInterfaceReduced device(nullptr, schemes, &hud, true);
    EXPECT_EQ(device.GetControlScheme(), schemes[0]);
}

// Reset pops every saved state, so the controls end as the oldest push saved them; a stray pop does nothing.
TEST_F(LevelInterfaceTest, ResetRestoresTheFirstPushedState) {
    settings.controlScheme = 2;
    CLevelInterfaceReduced view(nullptr, schemes, &hud, false);
    CControlScheme* scheme = view.GetControlScheme();
    scheme->Activate(true);
    scheme->EnableJumpControl(false);
    const CControlScheme::EnabledStates first = scheme->GetEnabledStates();
    view.PushState();
    scheme->EnableMoveControl(false);
    view.PushState();
    scheme->Activate(false);
    view.PushState();
    scheme->EnableRushControl(true);
    CLevel::SetLevelTimer(12.0f);

    view.Reset();
    EXPECT_EQ(view.GetSavedStateCount(), 0u);
    EXPECT_EQ(scheme->GetEnabledStates(), first);
    EXPECT_LT(CLevel::GetLevelTimer(), 0.0f);
    view.PopState();
    EXPECT_EQ(scheme->GetEnabledStates(), first);
}

// A 3 s countdown ticks as it passes below 3, 2 and 1 second, not below 0, and then stops; a paused one
// holds its value.
TEST_F(LevelInterfaceTest, TheCountdownTicksEachWholeSecond) {
    SoundLog sounds;
    CLevel::SetLevelTimer(3.0f);
    std::vector<std::string> shown;
    for (int frame = 0; frame < 9; ++frame) {
        shown.push_back(CLevelInterface::FormatTimeCounter(CLevel::GetLevelTimer()));
        CLevelInterface::UpdateTimeCounter(500);
    }
    EXPECT_EQ(sounds.played, std::vector<std::string>(3, "sfx_ui_time_counter"));
    EXPECT_EQ(shown, (std::vector<std::string>{"00:03", "00:02", "00:02", "00:01", "00:01", "00:00", "00:00", "", ""}));

    CLevel::SetLevelTimer(10.0f);
    CLevel::SetLevelTimerPaused(true);
    CLevelInterface::UpdateTimeCounter(4000);
    EXPECT_EQ(CLevel::GetLevelTimer(), 10.0f);
    CLevel::SetLevelTimerPaused(false);
    CLevelInterface::UpdateTimeCounter(4000);
    EXPECT_FLOAT_EQ(CLevel::GetLevelTimer(), 6.0f);

    EXPECT_EQ(CLevelInterface::FormatTimeCounter(75.0f), "01:15");
    EXPECT_EQ(CLevelInterface::FormatTimeCounter(754.9f), "12:34");
}

// Shown, the normal view switches its scheme on and the HUD's parts with it; its own controls are saved with
// the state stack and given back.
TEST_F(LevelInterfaceTest, TheNormalViewShowsAndSavesItsControls) {
    settings.controlScheme = 5;
    CLevelInterfaceNormal view(nullptr, schemes, &hud);
    EXPECT_EQ(view.GetControlScheme(), schemes[6]);
    view.SetActive(true);
    EXPECT_TRUE(hud.IsShown());
    EXPECT_TRUE(hud.IsGrenadeButtonShown());
    EXPECT_FALSE(hud.AreWeaponsShown()); // no player object offers weapons
    EXPECT_TRUE(view.GetControlScheme()->GetPowersControl()->IsEnabled());

    view.ShowUseButton(true);
    EXPECT_EQ(view.GetUseButton()->GetY(), 160 + 100);
    view.OnDialogueShown();
    EXPECT_EQ(view.GetUseButton()->GetY(), 160 + 20);

    // The saved bytes hold the selectors, the special-power button, the detonator, the consumables
    // selector and the release button; the use button is shown again by whoever wants it.
    view.GetDetonatorButton()->SetEnabled(true);
    view.PushState();
    view.SetActive(false);
    EXPECT_FALSE(hud.IsShown());
    EXPECT_FALSE(view.GetUseButton()->IsEnabled());
    EXPECT_FALSE(view.GetDetonatorButton()->IsEnabled());
    EXPECT_FALSE(view.GetControlScheme()->GetJumpControl()->IsEnabled());
    view.PopState();
    EXPECT_TRUE(hud.IsShown());
    EXPECT_TRUE(hud.IsGrenadeButtonShown());
    EXPECT_TRUE(view.GetDetonatorButton()->IsEnabled());
    EXPECT_TRUE(view.GetControlScheme()->GetJumpControl()->IsEnabled());
}

// The normal view's record holds the consumables selector and the special-power button; the controls side
// mirrors the selector once per change.
TEST_F(LevelInterfaceTest, TheNormalViewLayoutAndSide) {
    CLevelInterfaceNormal view(nullptr, schemes, &hud);
    tools::StringWriteFile file;
    ASSERT_TRUE(view.SaveLayout(file));
    // (480 - 75, 320 - 70) and (480 - 50, 320 - 70 - 93).
    EXPECT_EQ(file.getBytes(), std::string("\x95\x01\xFA\x00\xAE\x01\x9D\x00", 8));

    view.SetControlsSide(true);
    view.SetControlsSide(true);
    EXPECT_EQ(view.GetConsumablesSelector()->GetX(), 75);
    view.ResetControlPositions();
    EXPECT_EQ(view.GetConsumablesSelector()->GetX(), 75);
    view.GetSpecialPowerButton()->SetX(3);
    ASSERT_TRUE(view.LoadLayout(*ReadBytes(file.getBytes())));
    EXPECT_EQ(view.GetConsumablesSelector()->GetX(), 405);
    EXPECT_EQ(view.GetSpecialPowerButton()->GetX(), 430);
    // The reduced view has no record.
    CLevelInterfaceReduced reduced(nullptr, schemes, &hud, false);
    tools::StringWriteFile none;
    EXPECT_TRUE(reduced.SaveLayout(none));
    EXPECT_TRUE(none.getBytes().empty());
}

// The item and credits notices share one place: a new pick-up restarts the item notice, and credits wait
// for it to run out before their own 2000 ms.
TEST_F(LevelInterfaceTest, TheTwoNoticesShareOnePlace) {
    CLevelInterfaceNormal view(nullptr, schemes, &hud);
    view.ShowTimedIcon(nullptr, 3);
    view.Update(1500);
    EXPECT_EQ(view.GetItemNoticeTime(), 500);
    view.ShowTimedIcon(nullptr, 5);
    EXPECT_EQ(view.GetItemNoticeTime(), 2000) << "a second pick-up restarts the notice";
    view.ShowTimedValue(250);
    EXPECT_FALSE(view.IsCreditsNoticeActive());
    const struct {
        int32_t elapsed;
        int32_t item;
        bool itemActive;
        int32_t credits;
        bool creditsActive;
    } frames[] = {
        {1000, 1000, true, 2000, false}, // the credits wait
        {1000, 0, true, 2000, false},
        {500, -500, false, 1500, true},  // the item has run out: the credits count in the same frame
        {1000, -500, false, 500, true},
        {600, -500, false, -100, false},
    };
    for (const auto& frame : frames) {
        view.Update(frame.elapsed);
        EXPECT_EQ(view.GetItemNoticeTime(), frame.item);
        EXPECT_EQ(view.IsItemNoticeActive(), frame.itemActive);
        EXPECT_EQ(view.GetCreditsNoticeTime(), frame.credits);
        EXPECT_EQ(view.IsCreditsNoticeActive(), frame.creditsActive);
    }
}

// Sniper mode pushes one state and switches the other selectors off; off restores exactly what was
// enabled, and a second off pops nothing.
TEST_F(LevelInterfaceTest, SniperModeOnAndOffRestoresTheControls) {
    settings.controlScheme = 2;
    CLevelInterfaceNormal view(nullptr, schemes, &hud);
    view.SetActive(true);
    view.GetDetonatorButton()->SetEnabled(true);
    CControlScheme& scheme = *view.GetControlScheme();
    const CControlScheme::EnabledStates before = scheme.GetEnabledStates();
    ASSERT_TRUE(view.IsGrenadeSelectorEnabled());
    ASSERT_TRUE(scheme.GetPowersControl()->IsEnabled());

    view.SetSniperMode(true);
    EXPECT_EQ(view.GetSavedStateCount(), 1u);
    EXPECT_TRUE(view.GetZoomSlider()->IsEnabled());
    EXPECT_FALSE(view.IsGrenadeSelectorEnabled());
    EXPECT_FALSE(view.GetDetonatorButton()->IsEnabled());
    EXPECT_FALSE(scheme.GetPowersControl()->IsEnabled());
    EXPECT_FALSE(hud.IsGrenadeButtonShown());

    view.SetSniperMode(false);
    EXPECT_EQ(view.GetSavedStateCount(), 0u);
    EXPECT_FALSE(view.GetZoomSlider()->IsEnabled());
    EXPECT_EQ(scheme.GetEnabledStates(), before);
    EXPECT_TRUE(view.IsGrenadeSelectorEnabled());
    EXPECT_TRUE(view.GetDetonatorButton()->IsEnabled());
    EXPECT_TRUE(hud.IsGrenadeButtonShown());

    view.PushState();
    view.SetSniperMode(false);
    EXPECT_EQ(view.GetSavedStateCount(), 1u) << "off without on pops nothing";
}

// The zoom knob taken to the top end narrows the level's view from 35 towards 10 degrees with one zoom
// sound; a frame at the same value plays nothing; letting go plays the stop sound.
TEST_F(LevelInterfaceTest, TheZoomKnobAtTheTopNarrowsTheView) {
    CSpriteManager sprites;
    std::vector<std::pair<int32_t, int32_t>> frames(64, {32, 32});
    frames[39] = frames[40] = {20, 200};
    sprites.AdoptSprite(CControlScheme::kSpriteFile, std::make_unique<RecordingSprite>(frames));
    SoundLog sounds;
    CLevel level;
    CLevelInterfaceNormal view(&level, schemes, &hud);
    CFloatSlider& slider = *view.GetZoomSlider();
    EXPECT_EQ(slider.GetSliderValue(), 35.0f);
    EXPECT_TRUE(slider.IsVertical());
    view.SetSniperMode(true);

    const CButton::Rect& track = slider.GetTrackBounds();
    static const int finger = 0;
    slider.OnTouchBegan({static_cast<int16_t>((track.x0 + track.x1) / 2), track.y0}, &finger);
    view.UpdateZoomSlider();
    EXPECT_NEAR(slider.GetSliderValue(), 10.0f, 0.01f);
    EXPECT_EQ(level.GetRequestedFov(), slider.GetSliderValue());
    view.UpdateZoomSlider();
    EXPECT_EQ(sounds.played, std::vector<std::string>{"sfx_sniper_zoom"});

    slider.OnTouchEnded({static_cast<int16_t>((track.x0 + track.x1) / 2), track.y0}, &finger);
    view.UpdateZoomSlider();
    view.UpdateZoomSlider();
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"sfx_sniper_zoom", "sfx_sniper_rifle_zoom_stop"}));
}

// The consumables selector lists the kinds held, by item id; using the last one of a kind takes its item
// away at once and the selection falls back to the first item.
TEST_F(LevelInterfaceTest, TheLastConsumableOfAKindLeavesTheSelector) {
    CConsumableInventory inventory;
    for (int32_t kind = 0; kind < CConsumableInventory::kKindCount; ++kind) {
        inventory.SetCount(kind, 0);
    }
    inventory.SetCount(2, 1);
    inventory.SetCount(5, 3);
    CLevelInterfaceNormal view(nullptr, schemes, &hud);
    const std::vector<CLevelInterfaceNormal::ConsumablesMap>& list = view.GetConsumables();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].kind, 2);
    EXPECT_EQ(list[1].kind, 5);
    EXPECT_EQ(list[1].count, 3);
    EXPECT_EQ(list[1].id, 1);
    CSweepSelector& selector = *view.GetConsumablesSelector();
    EXPECT_FALSE(selector.IsEnabled()) << "outside a session the selector stays off";
    selector.SelectById(0);
    view.OnPowerTapped(selector);
    EXPECT_EQ(inventory.GetCount(2), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].kind, 5);
    EXPECT_EQ(selector.GetSelectedId(), 0);
    // With nothing left the list empties.
    inventory.SetCount(5, 0);
    view.RebuildConsumables(false);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(selector.GetItemCount(), 0);
}

// Consumables bought on the pause screen reach the bar only once the level is on top again: rebuilt under the
// pause screen, the bar's selector would take that screen's touches.
TEST_F(LevelInterfaceTest, ConsumablesChangedUnderAnotherScreenShowOnceTheLevelIsOnTop) {
    CConsumableInventory inventory;
    for (int32_t kind = 0; kind < CConsumableInventory::kKindCount; ++kind) {
        inventory.SetCount(kind, 0);
    }
    inventory.SetCount(2, 1);
    CLevelInterfaceNormal view(nullptr, schemes, &hud);
    ASSERT_EQ(view.GetConsumables().size(), 1u);
    ScreensTestGame game;
    game.Stack().PushState(new CountingState(nullptr, StateTypeId::kGameplay));
    game.Stack().PushState(new CountingState(nullptr, StateTypeId::kPauseMenu));
    inventory.SetCount(4, 1);
    view.MarkConsumablesChanged();
    view.Update(16);
    EXPECT_EQ(view.GetConsumables().size(), 1u) << "not under the pause screen";
    EXPECT_TRUE(view.AreConsumablesChanged());
    game.Stack().PopState();
    view.Update(16);
    EXPECT_EQ(view.GetConsumables().size(), 2u);
    EXPECT_FALSE(view.AreConsumablesChanged());
}

// The countdown's frame 230 of the chat sheet sits centred at y 48 with the interface's alpha.
TEST_F(LevelInterfaceTest, TheCountdownDrawsItsFrameCentred) {
    CSpriteManager sprites;
    std::vector<std::pair<int32_t, int32_t>> frames(231, {8, 8});
    frames[230] = {100, 30};
    auto owned = std::make_unique<RecordingSprite>(frames);
    RecordingSprite& chatboard = *owned;
    sprites.AdoptSprite("Chatboard.bsprite", std::move(owned));
    const RecordingSprite::PaintScope scope;
    CLevelInterfaceNormal view(nullptr, schemes, &hud);
    view.Draw();
    EXPECT_TRUE(chatboard.Paints().empty()) << "no countdown runs";
    CLevel::SetLevelTimer(3.0f);
    view.Draw();
    const std::vector<RecordingSprite::SPaint> paints = chatboard.Paints();
    ASSERT_EQ(paints.size(), 1u);
    // The recorder names frames only up to 127; the 100-pixel width tells frame 230 by its place.
    EXPECT_EQ(paints[0].x, (480 - 100) / 2);
    EXPECT_EQ(paints[0].y, 48);
    EXPECT_EQ(paints[0].alpha, 255);
}

// A session of player 0, as server or client.
class SeatSession : public GameMpManager {
public:
    explicit SeatSession(bool hosting) {
        m_transport = std::make_unique<Comms>(hosting, true);
        m_myPlayerId = 0;
    }
};

// A driver whose gunner seat is free is offered that seat, a gunner whose driver seat is free the driver's; a
// full car, or one without the player, offers neither. Pressed on the server the player changes seats at once
// and the peers are told, and the player's behaviour in the car moves to the new seat; a client asks the server.
TEST_F(LevelInterfaceTest, TheSeatButtonsOfferTheFreeSeatOfThePlayersVehicle) {
    CGameObject player(1);
    CGameObject other(2);
    CGameObject vehicle(3);
    auto* car = new CVehicleCarComponent(&vehicle);
    vehicle.AddComponent(car);
    auto* jeep = new CPlayerJeepComponent(&player);
    player.AddComponent(jeep);
    CLevelInterfaceNormal view(nullptr, schemes, &hud);
    for (const bool hosting : {true, false}) {
        SeatSession session(hosting);
        session.GetPlayer(0).gameObject = &player;
        session.AddVehicle(&vehicle);
        const struct {
            CGameObject* driver;
            CGameObject* gunner;
            bool gunnerOffered;
            bool driverOffered;
        } seats[] = {{&player, nullptr, true, false},
                     {nullptr, &player, false, true},
                     {&player, &other, false, false},
                     {&other, nullptr, false, false}};
        for (const auto& seat : seats) {
            car->SetDriver(seat.driver);
            car->SetGunner(seat.gunner);
            view.UpdateSeatButtons();
            EXPECT_EQ(view.GetGunnerSeatButton()->IsEnabled(), seat.gunnerOffered);
            EXPECT_EQ(view.GetDriverSeatButton()->IsEnabled(), seat.driverOffered);
        }

        car->SetDriver(&player);
        car->SetGunner(nullptr);
        // The session seated the player as the driver.
        session.GetPlayer(0).vehicleObject = vehicle.GetHandle();
        jeep->SetEnabled(false);
        jeep->EnterVehicle(car, true);
        jeep->TakeDriverSeat();
        jeep->SetEnabled(true);
        view.ChangeSeat();
        const std::vector<tests::DecodedRide> sent = tests::DecodeRides(session.GetBroadcastPacket());
        if (hosting) {
            EXPECT_EQ(car->GetGunner(), &player);
            EXPECT_EQ(car->GetDriver(), nullptr);
            EXPECT_TRUE(jeep->IsEnabled());
            EXPECT_TRUE(jeep->IsGunner()) << "the player's behaviour in the car takes the gun";
            EXPECT_FALSE(jeep->IsDriver());
            EXPECT_EQ(jeep->GetVehicle(), car);
            ASSERT_EQ(sent.size(), 2u);
            EXPECT_EQ(sent[0].type, GameMpManager::kMessageVehicleLeft);
            EXPECT_EQ(sent[1].type, GameMpManager::kMessageVehicleEntered);
            EXPECT_EQ(sent[1].third, 1) << "the gunner's seat";
        } else {
            EXPECT_EQ(car->GetDriver(), &player) << "the client waits for the server";
            EXPECT_TRUE(jeep->IsDriver());
            EXPECT_FALSE(jeep->IsGunner());
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].type, GameMpManager::kMessageVehicleEnterRequest);
            EXPECT_EQ(sent[0].third, 1);
        }
    }
}

} // namespace
