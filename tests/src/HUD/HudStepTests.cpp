// The HUD step of the level's overlay: which layers show in jetpack flight, the aim HUD's choice, the health
// and armour values, the grenade warnings and the level's buttons.
#include "Data/CDataStream.h"
#include "HUD/CButtonSpr.h"
#include "HUD/CControlScheme.h"
#include "HUD/CHud.h"
#include "HUD/CInGameInterface.h"
#include "HUD/CLevelInterface.h"
#include "HUD/CLevelUi.h"
#include "HUD/CSpriteAnimPlayer.h"
#include "HUD/CSpriteManager.h"
#include "HUD/GrenadeIndicator.h"
#include "HudTestSupport.h"
#include "Level/CLevel.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/CGrenadeComponent.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentGrenade.h"
#include "Objects/Records/CComponentPlayerComponent.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "Objects/RegisterObjectComponents.h"
#include "Player/PlayerComponent.h"
#include "Screens/CGameSettings.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using vantor::core::vector3df;

namespace {

class HudSession : public GameMpManager {
public:
    explicit HudSession(int32_t myIndex) {
        m_transport = std::make_unique<Comms>(true, true);
        m_myPlayerId = myIndex;
        GetPlayer(myIndex).active = true;
    }
};

bool Painted(const RecordingSprite& sheet, int32_t frame) {
    const auto paints = sheet.Paints();
    return std::any_of(paints.begin(), paints.end(), [frame](const auto& paint) { return paint.frame == frame; });
}

class HudStepTest : public ::testing::Test {
protected:
    HudStepTest() {
        SetLevelUiFactory(&CLevelUi::Create);
        settings.controlScheme = 2;
        level = std::make_unique<CLevel>();
        level->CreateInterfaces();
        auto player = std::make_unique<CGameObject>(15);
        walker = new PlayerComponent(player.get());
        walkerData.SprintTime = 1.0f;
        walker->SetData(&walkerData);
        player->AddComponent(walker);
        level->SetPlayer(std::move(player));
    }
    ~HudStepTest() override {
        level.reset();
        SetLevelUiFactory(nullptr);
    }

    CLevelUi& Ui() { return *dynamic_cast<CLevelUi*>(level->GetUi()); }
    CInGameInterface Overlay() { return Ui().GetInGameInterface(); }
    CControlScheme& Scheme() { return *Ui().GetCurrentView()->GetControlScheme(); }
    RecordingSprite& AddSheet(const char* name, size_t frames, bool animated = false) {
        auto sheet =
            std::make_unique<RecordingSprite>(std::vector<std::pair<int32_t, int32_t>>(frames, {20, 20}), animated);
        RecordingSprite& result = *sheet;
        sprites.AdoptSprite(name, std::move(sheet));
        return result;
    }

    ScreenSizeScope screen{480, 320};
    RecordingSprite driverHolder;
    CGameSettings settings;
    CSpriteManager sprites;
    LevelTextHost texts;
    CComponentPlayerComponent walkerData;
    std::unique_ptr<CLevel> level;
    PlayerComponent* walker = nullptr;
};

TEST(HudValuesTest, TheHealthBarIsEmptyAtThirtyPerCentAndOverfillsAboveTheMaximum) {
    const struct {
        float health;
        float maximum;
        float value;
    } cases[] = {
        {30.0f, 100.0f, 0.0f},  {10.0f, 100.0f, 0.0f},  {65.0f, 100.0f, 0.5f},
        {100.0f, 100.0f, 1.0f}, {150.0f, 100.0f, 1.5f}, {5.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(CInGameInterface::HealthBarValue(c.health, c.maximum), c.value, 1e-5f)
            << c.health << " of " << c.maximum;
    }
}

// The warning sits on the 110-pixel ring, turned by the grenade's bearing from the player's facing.
TEST(GrenadeMarkerTest, TheMarkerTurnsWithTheBearingAndFadesTowardsTheRadius) {
    const struct {
        vector3df facing;
        vector3df grenade;
        float x;
        float y;
        int32_t alpha;
    } cases[] = {
        {{0, 1, 0}, {0, 2, 0}, 240.0f, 160.0f - 110.0f, 239},           // straight ahead: above the centre
        {{0, 1, 0}, {0, 0, 0}, 240.0f + 110.0f, 160.0f, 255},           // at the player's own x, y: 90 degrees
        {{1, 0, 0}, {-1, 1, 0}, 240.0f - 77.78f, 160.0f + 77.78f, 247}, // behind on the left: -135 degrees
    };
    for (const auto& c : cases) {
        SGrenadeMarker marker;
        ASSERT_TRUE(PlaceGrenadeMarker({0, 0, 0}, c.facing, c.grenade, 8, 480, 320, marker));
        EXPECT_NEAR(marker.x, c.x, 0.05f);
        EXPECT_NEAR(marker.y, c.y, 0.05f);
        EXPECT_EQ(marker.alpha, c.alpha);
    }
    SGrenadeMarker marker;
    EXPECT_FALSE(PlaceGrenadeMarker({0, 0, 0}, {0, 1, 0}, {0, 8, 0}, 8, 480, 320, marker)) << "at the radius";
    EXPECT_FALSE(PlaceGrenadeMarker({0, 0, 0}, {0, 1, 0}, {0, 0, 9}, 8, 480, 320, marker)) << "height counts";
}

TEST(AimHudTest, TheVehicleDecidesAloneAndTheCrosshairNeedsTheShootControl) {
    using E = CInGameInterface::EAimHud;
    const struct {
        bool role;
        bool jetpack;
        bool riding;
        int32_t postEffect;
        bool shoot;
        E shown;
    } cases[] = {
        {true, false, false, -1, true, E::kCrosshair},
        {true, false, false, -1, false, E::kNone}, // the shoot control disabled
        {true, false, false, 1, true, E::kNone},   // post effect 1 hides the crosshair
        {true, false, false, 2, true, E::kCrosshair},
        {true, false, true, 1, false, E::kVehicle}, // a ridden vehicle draws its own (or nothing)
        {true, true, true, -1, true, E::kNone},     // jetpack flight
        {false, false, false, -1, true, E::kNone},  // the aim role not on this display
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CInGameInterface::ChooseAimHud(c.role, c.jetpack, c.riding, c.postEffect, c.shoot), c.shown)
            << c.role << c.jetpack << c.riding << c.postEffect << c.shoot;
    }
}

// In jetpack flight with the refresh flag clear the gauges, values and animation player go; the hit marker
// and the damage direction stay. With the flag set the gauges and values come back, the animation does not.
TEST_F(HudStepTest, JetpackFlightHidesTheGaugesValuesAndAnimationUnlessRefreshed) {
    RecordingSprite& controls = AddSheet(CControlScheme::kSpriteFile, 60, true);
    RecordingSprite& chatboard = AddSheet("Chatboard.bsprite", 250);
    RecordingSprite& animation = AddSheet("anim.bsprite", 1, true);
    const RecordingSprite::PaintScope scope;
    CButton* rush = Scheme().GetRushControl();
    ASSERT_NE(rush, nullptr);
    rush->SetEnabled(true);
    rush->SetX(100);
    rush->SetY(100);
    rush->SetTouchRect({100, 100, 120, 120});
    CSpriteAnimPlayer player(10, 10, &animation);
    player.SetAnim(0);
    level->GetHudLayers().animPlayer = &player;

    const struct {
        bool jetpack;
        bool refresh;
        bool gaugesAndValues;
        bool animation;
    } cases[] = {
        {false, false, true, true},
        {true, false, false, false},
        {true, true, true, false},
    };
    for (const auto& c : cases) {
        walker->SetMovementState(c.jetpack ? PlayerComponent::kJetpackFlight : PlayerComponent::kMovementGround);
        level->GetHudLayers().refresh = c.refresh;
        level->ShowHitMarker(100);
        level->ShowDamageDirection(nullptr, 60, 0.0f, -1);
        Ui().GetHud().SetHealthBar(-5.0f);
        controls.ClearPaints();
        chatboard.ClearPaints();
        animation.ClearPaints();

        Overlay().DrawHud(255);
        const std::string what = std::string(c.jetpack ? "jetpack" : "on foot") + (c.refresh ? ", refresh" : "");
        EXPECT_EQ(Painted(controls, 57), c.gaugesAndValues) << what;
        EXPECT_EQ(Ui().GetHud().GetHealthValue() != -5.0f, c.gaugesAndValues) << what;
        EXPECT_EQ(!animation.Paints().empty(), c.animation) << what;
        EXPECT_TRUE(Painted(chatboard, 231)) << what << ": the hit marker";
        EXPECT_TRUE(Painted(controls, 0)) << what << ": the damage direction";
    }
    level->GetHudLayers().animPlayer = nullptr;
}

// The rush gauge fills from the bottom of its control by the recharge, light blue while held.
TEST_F(HudStepTest, TheRushGaugeIsClippedToItsRechargeFromTheBottom) {
    RecordingSprite& controls = AddSheet(CControlScheme::kSpriteFile, 60);
    const RecordingSprite::PaintScope scope;
    CButton* rush = Scheme().GetRushControl();
    ASSERT_NE(rush, nullptr);
    rush->SetEnabled(true);
    rush->SetX(100);
    rush->SetY(100);
    rush->SetTouchRect({100, 100, 120, 120});
    Overlay().DrawHud(255);
    const auto paints = controls.Paints();
    ASSERT_EQ(std::count_if(paints.begin(), paints.end(), [](const auto& p) { return p.frame == 57; }), 1);
    EXPECT_EQ(paints.back().rgb, 0xFFFFFFu);
    EXPECT_EQ(SpriteClipRect.right, ScreenWidth) << "the clip is reset after";
}

// In a session the armour wears down first: the health bar stays full while there is armour.
TEST_F(HudStepTest, ArmourFillsTheHealthBarInASession) {
    CGameObject* me = level->GetPlayer();
    HudSession session(0);
    session.GetPlayer(0).gameObject = me;
    session.GetPlayer(0).armour = 75.0f;
    Overlay().DrawHud(255);
    EXPECT_FLOAT_EQ(Ui().GetHud().GetHealthValue(), 1.0f);
    EXPECT_FLOAT_EQ(Ui().GetHud().GetArmourValue(), 1.0f);
    session.GetPlayer(0).armour = 0.0f;
    Overlay().DrawHud(255);
    EXPECT_FLOAT_EQ(Ui().GetHud().GetHealthValue(), 0.0f) << "a player without health";
    EXPECT_FLOAT_EQ(Ui().GetHud().GetArmourValue(), 0.0f);
}

// Grenades of the watched templates near the player get a marker each; a template without a pool ends the
// pass, also for the templates after it.
TEST_F(HudStepTest, AWatchedTemplateWithoutAPoolEndsTheGrenadePass) {
    RecordingSprite& hud3d = AddSheet("hud3d.bsprite", 20);
    const RecordingSprite::PaintScope scope;
    constexpr int32_t kGrenadeTemplate = 900;
    RegisterComponentRecords();
    RegisterObjectComponents();
    CObjectLibraryWriter writer;
    writer.AddTemplate(kGrenadeTemplate).Add(CComponentBase{}, true);
    const std::string bytes = writer.Build();
    std::vector<char> copy(bytes.begin(), bytes.end());
    CDataStream stream(copy.data(), static_cast<int>(copy.size()), false);
    CGameObjectManager library(0, stream);
    level->SetObjectManager(&library);
    CGameObject* grenade = level->AcquireObject(kGrenadeTemplate);
    ASSERT_NE(grenade, nullptr);
    CComponentGrenade record;
    record.ExplosionRadius = 5.0f;
    auto* fuse = new CGrenadeComponent(grenade);
    fuse->SetData(&record);
    grenade->AddComponent(fuse);
    grenade->SetActive(true);
    level->GetPlayer()->SetPosition({0, 0, 0});
    grenade->SetPosition({0, 2, 0});

    const struct {
        std::vector<int32_t> watched;
        size_t markers;
    } cases[] = {{{kGrenadeTemplate}, 1}, {{kGrenadeTemplate, 901}, 1}, {{901, kGrenadeTemplate}, 0}};
    for (const auto& c : cases) {
        level->GetHudLayers().watchedGrenades = c.watched;
        hud3d.ClearPaints();
        Overlay().DrawGrenadeIndicators();
        EXPECT_EQ(hud3d.Paints().size(), c.markers) << c.watched.front();
    }
    grenade->SetPosition({0, 6, 0});
    level->GetHudLayers().watchedGrenades = {kGrenadeTemplate};
    hud3d.ClearPaints();
    Overlay().DrawGrenadeIndicators();
    EXPECT_TRUE(hud3d.Paints().empty()) << "beyond the blast radius";
    level->DestroyPools();
}

// The skip button follows the screen's centring in the viewport: moved by the change of the offsets only.
TEST_F(HudStepTest, TheSkipButtonFollowsTheCentringOfTheScreen) {
    AddSheet(CControlScheme::kSpriteFile, 60);
    const RecordingSprite::PaintScope scope;
    CButtonSpr& skip = Ui().GetSkipButton();
    skip.SetEnabled(true);
    skip.SetX(50);
    skip.SetY(60);
    // The recording driver's viewport is 256 x 256 on a 480 x 320 screen: offsets (-112, -32).
    Overlay().DrawHud(255);
    EXPECT_EQ(skip.GetX(), 50 - 112);
    EXPECT_EQ(skip.GetY(), 60 - 32);
    Overlay().DrawHud(255);
    EXPECT_EQ(skip.GetX(), 50 - 112) << "the same offsets move it no further";
    EXPECT_EQ(skip.GetTouchRect().x1, 256);
}

} // namespace
