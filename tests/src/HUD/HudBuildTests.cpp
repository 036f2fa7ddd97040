// The 3-D HUD built from a HUD scene written at test time: its nodes, buttons, bars, frame pose and failures.
#include "HUD/CHudButton.h"
#include "HUD/CHudSceneNode.h"
#include "HUD/CHudSweepSelector.h"
#include "HUD/CLevelInterfaceNormal.h"
#include "HUD/CSpriteManager.h"
#include "HudSceneFixture.h"
#include "Render/CHudQuadBatchSceneNode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vantor::core::vector3df;
using hudtest::kBarLengthMs;
using HudBuildTest = hudtest::HudSceneTest;
using hudtest::SHudScene;

TEST_F(HudBuildTest, BuildsTheButtonsAndPartsOfTheScene) {
    WriteLibrary();
    ASSERT_TRUE(Build());
    EXPECT_EQ(hud->GetButtonCount(), 8);
    EXPECT_EQ(hud->GetButtonIndex(CHud::kPauseButtonKind), 2);
    EXPECT_EQ(hud->GetButtonIndex(CHud::kScoresButtonKind), 3);
    EXPECT_EQ(hud->GetButtonIndex(CHud::kGrenadeButtonKind), 1);
    EXPECT_EQ(hud->GetButtonIndex(3), -1);

    // The weapons zone (20 wide, 100 ahead, in the middle) spans 0.1 / tan(0.6) of the half height (23.4 pixels)
    // each way, each corner rounded by adding a half and truncating.
    const CHudButtonIconSceneNode::SRect zone = hud->GetButtonRectangle(0);
    EXPECT_EQ(zone.left, 218);
    EXPECT_EQ(zone.right, 263);
    EXPECT_EQ(zone.top, 137);
    EXPECT_EQ(zone.bottom, 182);
    EXPECT_EQ(hud->GetWeaponsIcon()->GetRectangle().left, zone.left);
    // The arrows have no nodes here: zero rectangles, indices kept.
    EXPECT_EQ(hud->GetButtonRectangle(4).right, 0);

    // The weapons button's background shows only while the button is pressed.
    const vantor::Ptr<vantor::scene::ISceneNode>& background = hud->GetButton(0)->idle;
    EXPECT_FALSE(OwnVisible(*background));
    hud->SetButtonPressed(0, true);
    EXPECT_TRUE(OwnVisible(*background));
    hud->SetButtonPressed(0, false);
    EXPECT_FALSE(OwnVisible(*background));
    // Indices outside the buttons change nothing.
    hud->SetButtonPressed(8, true);
    hud->SetButtonPressed(-1, true);
    hud->HideButton(99);

    // A single-player game: the multiplayer pause set is hidden, the single-player one is button 2.
    EXPECT_EQ(hud->GetButton(2)->idle->getName(), std::string("pause_idle"));
    EXPECT_FALSE(OwnVisible(*hud->GetSceneRoot()->getSceneNodeFromName("MP_pause_idle")));
    EXPECT_TRUE(OwnVisible(*hud->GetSceneRoot()->getSceneNodeFromName("pause_idle")));
    EXPECT_FALSE(OwnVisible(*hud->GetSceneRoot())) << "the world never draws the HUD";
    EXPECT_FALSE(hud->GetJetPackIndicator()->IsActive());
    EXPECT_FALSE(hud->GetVehicleBar()->IsActive());
    EXPECT_TRUE(hud->GetWeaponDisplay()->IsActive());
    ASSERT_NE(hud->GetAmmoBar(), nullptr);
    EXPECT_EQ(hud->GetHealthBarEmptyRow(), 1);
    EXPECT_EQ(hud->GetAmmoText()->getParent(), hud->GetSceneRoot()->getSceneNodeFromName("ammo").get());
}

// A control bound to the pause button lies over its rectangle, centred, and switches its nodes: active while held,
// idle otherwise, both hidden while disabled. It never enters the layout file.
TEST_F(HudBuildTest, ABoundControlSwitchesItsHudButton) {
    WriteLibrary();
    ASSERT_TRUE(Build());
    CHudButton pause(0, 0, 0);
    hud->BindButton(pause, CHud::kPauseButtonKind);
    const CHudButtonIconSceneNode::SRect rect = hud->GetButtonRectangle(2);
    EXPECT_EQ(pause.GetHudIndex(), 2);
    EXPECT_EQ(pause.GetTouchRect().x0, rect.left);
    EXPECT_EQ(pause.GetTouchRect().y1, rect.bottom);
    EXPECT_EQ(pause.GetX(), (rect.left + rect.right) / 2);
    EXPECT_EQ(pause.GetY(), (rect.top + rect.bottom) / 2);

    const CHud::TButtonStateNodes& nodes = *hud->GetButton(2);
    const int finger = 0;
    const CTouchZone::Point centre{static_cast<int16_t>(pause.GetX()), static_cast<int16_t>(pause.GetY())};
    pause.OnTouchBegan(centre, &finger);
    pause.Update();
    EXPECT_TRUE(OwnVisible(*nodes.active));
    EXPECT_FALSE(OwnVisible(*nodes.idle));
    pause.OnTouchEnded(centre, &finger);
    pause.Update();
    EXPECT_TRUE(pause.IsActivated());
    EXPECT_TRUE(OwnVisible(*nodes.idle));
    EXPECT_FALSE(OwnVisible(*nodes.active));
    pause.SetEnabled(false);
    EXPECT_FALSE(OwnVisible(*nodes.idle));
    EXPECT_FALSE(OwnVisible(*nodes.active));
    pause.SetEnabled(true);
    EXPECT_TRUE(OwnVisible(*nodes.idle));

    tools::StringWriteFile layout;
    EXPECT_TRUE(pause.SaveLayout(layout));
    EXPECT_TRUE(layout.getBytes().empty());
}

// The normal view's weapon and grenade selectors lie over the HUD's weapons and grenade buttons.
TEST_F(HudBuildTest, TheNormalViewsSelectorsLieOverTheirButtons) {
    WriteLibrary();
    ASSERT_TRUE(Build());
    std::vector<std::unique_ptr<CControlScheme>> owned;
    std::vector<CControlScheme*> schemes;
    for (int32_t index = 0; index < CControlScheme::kSchemeCount; ++index) {
        owned.push_back(CControlScheme::Create(index));
        schemes.push_back(owned.back().get());
    }
    CLevelInterfaceNormal view(nullptr, schemes, hud.get());
    const struct {
        const CHudSweepSelector* selector;
        int32_t button;
        int32_t threshold;
    } cases[] = {{view.GetWeaponSelector(), CHud::kWeaponsButtonIndex, 10},
                 {view.GetGrenadeSelector(), hud->GetButtonIndex(CHud::kGrenadeButtonKind), 0}};
    for (const auto& c : cases) {
        const CHudButtonIconSceneNode::SRect rect = hud->GetButtonRectangle(c.button);
        ASSERT_LT(rect.left, rect.right) << c.button;
        EXPECT_EQ(c.selector->GetTouchRect().x0, rect.left) << c.button;
        EXPECT_EQ(c.selector->GetTouchRect().y1, rect.bottom) << c.button;
        EXPECT_EQ(c.selector->GetThreshold(), c.threshold) << c.button;
    }
}

// A flashback shows its picture node and puts the picture's zoom values on the picture material each frame;
// stopped, it hides the node and the values hold.
TEST_F(HudBuildTest, TheFlashbackDrivesThePictureNodeAndMaterial) {
    WriteLibrary();
    ASSERT_TRUE(Build());
    const vantor::Ptr<vantor::scene::ISceneNode> picture = hud->GetSceneRoot()->getSceneNodeFromName("hud_display");
    ASSERT_TRUE(picture);
    hud->StartFlashback(nullptr);
    EXPECT_TRUE(OwnVisible(*picture));
    hud->ShowFlashbackPicture("flash.png", 10000, 1000, 2000);
    hud->Update(16);
    EXPECT_EQ(hud->GetFlashback().GetElapsed(), 116);
    const CHud::SPictureParameters& ids = hud->GetPictureParameters();
    if (ids.zoom != 0xFFFF) {
        float zoom = 0.0f;
        ASSERT_TRUE(hud->GetPictureMaterial()->getParameterFloat(ids.zoom, 0, zoom));
        EXPECT_FLOAT_EQ(zoom, 0.9f);
    }
    hud->StopFlashback(nullptr);
    EXPECT_FALSE(OwnVisible(*picture));
    hud->Update(16);
    EXPECT_EQ(hud->GetFlashback().GetElapsed(), 116) << "stopped, the clock holds";
}

TEST_F(HudBuildTest, DrawPosesTheButtonsForTheAspectAndHidesTheRootAgain) {
    WriteLibrary();
    ASSERT_TRUE(Build());
    const struct {
        int32_t width;
        int32_t height;
        float weaponsX;
        float pauseX;
        vector3df overlayScale;
    } cases[] = {
        {480, 320, 174.6f, -181.1f, {1.1667f, 1.0f, 1.0f}},
        {640, 480, 157.933f, -164.433f, {1.0f, 1.0f, 1.0f}},
        {640, 512, 149.6f, -156.1f, {1.0f, 1.0f, 1.0833f}},
    };
    for (const auto& c : cases) {
        SetViewport(c.width, c.height);
        hud->Draw();
        EXPECT_NEAR(hud->GetWeaponsNode()->getPosition().X, c.weaponsX, 0.01f) << c.width << "x" << c.height;
        EXPECT_NEAR(hud->GetPauseButtonNode()->getPosition().X, c.pauseX, 0.01f) << c.width << "x" << c.height;
        const vector3df scale = hud->GetDamageOverlay()->GetSceneNode()->getScale();
        EXPECT_NEAR(scale.X, c.overlayScale.X, 1e-3f) << c.width << "x" << c.height;
        EXPECT_NEAR(scale.Z, c.overlayScale.Z, 1e-3f) << c.width << "x" << c.height;
        EXPECT_FALSE(OwnVisible(*hud->GetSceneRoot()));
        EXPECT_EQ(scene->getActiveCamera(), nullptr) << "the world's camera is back";
    }
}

TEST_F(HudBuildTest, BarsFollowTheirValues) {
    WriteLibrary();
    ASSERT_TRUE(Build());
    CGameObject* health = hud->GetHealthBar();
    hud->SetHealthBar(1.0f);
    EXPECT_EQ(CurrentRow(health), 0);
    EXPECT_EQ(BarTime(health), kBarLengthMs - 1);
    hud->SetHealthBar(0.5f);
    EXPECT_EQ(BarTime(health), (kBarLengthMs - 1) / 2);
    // Above full the boost state of the boost kind, near its start (no upgrade value: at its start).
    hud->SetHealthBoostKind(1);
    hud->SetHealthBar(1.0001f);
    EXPECT_EQ(CurrentRow(health), 3);
    EXPECT_LE(BarTime(health), 1);
    for (const float value : {0.0f, -1.0f}) {
        hud->SetHealthBar(value);
        EXPECT_EQ(CurrentRow(health), hud->GetHealthBarEmptyRow()) << value;
    }
    hud->SetVehicleBar(0.0f);
    EXPECT_EQ(CurrentRow(hud->GetVehicleBar()), 1);
    hud->SetVehicleBar(0.25f);
    EXPECT_EQ(CurrentRow(hud->GetVehicleBar()), 0);
    EXPECT_EQ(BarTime(hud->GetVehicleBar()), (kBarLengthMs - 1) / 4);
    hud->SetAmmoBar(0.5f);
    EXPECT_FLOAT_EQ(hud->GetAmmoBar()->GetValue(), 0.5f);
}

// The ammunition count and the grenade count end at their nodes: the text reaches left from the node, so a long
// count stays on the screen (centred, it ran past the right edge).
TEST_F(HudBuildTest, TheCountsEndAtTheirNodes) {
    WriteLibrary();
    ASSERT_TRUE(Build());
    CSpriteManager sprites;
    std::vector<std::pair<int32_t, int32_t>> frames(15, {20, 30});
    frames[14] = {10, 30};
    sprites.AdoptSprite(CHud::kDigitsSprite, std::make_unique<RecordingSprite>(frames));
    // "12/3": 46 wide measured; its quads start there and the last one ends at the node.
    hud->SetAmmoText("12/3");
    const vantor::core::aabbox3df& box = hud->GetAmmoText()->getBoundingBox();
    EXPECT_EQ(hud->GetAmmoText()->GetVertexCount(), 16);
    EXPECT_FLOAT_EQ(box.MinEdge.X, -46.0f);
    EXPECT_FLOAT_EQ(box.MaxEdge.X, 0.0f);
    EXPECT_FLOAT_EQ(box.MinEdge.Z + box.MaxEdge.Z, 0.0f) << "centred on the node vertically";
}

// The damage overlay starts earlier in its clip the less health is left (five bands), and stays until it is
// released and its state has moved on to row 1.
TEST_F(HudBuildTest, DamageStartsByTheHealthLeftAndWaitsForItsRelease) {
    WriteLibrary();
    ASSERT_TRUE(Build());
    CGameObject* overlay = hud->GetDamageOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->IsActive());
    const int32_t last = kBarLengthMs - 1;
    const struct {
        float health;
        int32_t time;
    } hits[] = {{1.5f, last / 2},
                {1.0f, last / 2},
                {0.8f, static_cast<int32_t>(static_cast<float>(last) * 0.5f * 0.75f)},
                {0.5f, static_cast<int32_t>(static_cast<float>(last) * 0.5f * 0.5f)},
                {0.3f, static_cast<int32_t>(static_cast<float>(last) * 0.5f * 0.25f)},
                {0.1f, 0},
                {0.0f, 0}};
    for (const auto& hit : hits) {
        hud->ShowDamage(hit.health);
        EXPECT_TRUE(overlay->IsActive()) << hit.health;
        EXPECT_EQ(CurrentRow(overlay), 0) << hit.health;
        EXPECT_EQ(BarTime(overlay), hit.time) << hit.health;
    }
    auto* states = static_cast<CStatesSetComponent*>(overlay->GetComponent(COMPONENT_STATE_SET));
    states->SetState(0, 1, 0, -1);
    hud->Update(16);
    EXPECT_TRUE(overlay->IsActive()) << "not released yet";
    hud->ReleaseDamage();
    hud->Update(16);
    EXPECT_FALSE(overlay->IsActive());
    hud->ShowDamage(0.5f);
    EXPECT_FALSE(hud->IsDamageReleased()) << "a new hit holds it again";
    hud->Reset(nullptr);
    EXPECT_FALSE(overlay->IsActive());
}

TEST_F(HudBuildTest, AMissingRequiredPieceFailsTheBuildAndAnOptionalOneDoesNot) {
    for (const char* node : {"camera", "Dummy_hud", "weapons", "grenade_button", "pause_button", "ammo",
                             "hud_display"}) {
        WriteLibrary(SHudScene{{node}});
        EXPECT_FALSE(Build()) << node;
        EXPECT_FALSE(hud->IsBuilt()) << node;
        hud->Draw();
        hud->SetHealthBar(0.5f);
    }
    for (const int32_t id : {CHud::kJetPackTemplateId, CHud::kHealthBarTemplateId, CHud::kScratchesTemplateId,
                             CHud::kWeaponDisplayTemplateId, CHud::kDamageOverlayTemplateId,
                             CHud::kVehicleBarTemplateId}) {
        WriteLibrary({}, {id});
        EXPECT_FALSE(Build()) << id;
    }
    for (const char* node : {"shield", "MP_scores_idle", "pause_active", "weapons_touch_zone"}) {
        WriteLibrary(SHudScene{{node}});
        EXPECT_TRUE(Build()) << node;
    }
    // Without a touch zone the idle node's box gives the rectangle.
    EXPECT_NE(hud->GetButtonRectangle(0).right, 0);
    hud = std::make_unique<CHud>();
    EXPECT_FALSE(hud->Build(*library, nullptr, nullptr));
}

} // namespace
