// The 3-D HUD built from a HUD scene written at test time: its nodes, buttons, bars, frame pose and failures.
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "HUD/CHud.h"
#include "HUD/CHudSceneNode.h"
#include "HudTestSupport.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentMesh.h"
#include "Render/CHudQuadBatchSceneNode.h"
#include "Render/CVeskSceneGraphCuller.h"
#include "Render/CVeskSceneManager.h"

#include "tests/src/Anim/AnimatedObjectData.h"
#include "tests/src/Objects/ComponentWorldFixture.h"
#include "tools/bdae/MeshDatabase.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include "vantor/video/CNullDriver.h"
#include "vantor/video/IRenderTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using vantor::core::vector3df;

constexpr int32_t kBarLengthMs = 1001;

// A square of side 20 in the x-z plane, facing a camera that looks along +y.
tools::SMeshSource Square(const std::string& name) {
    tools::SMeshSource mesh;
    mesh.name = name;
    mesh.positions = {-10, 0, -10, 10, 0, -10, 10, 0, 10, -10, 0, 10};
    mesh.buffers = {{0, 1, 2, 0, 2, 3}};
    return mesh;
}

// The HUD scene: a camera at the origin looking along +y with z up (vertical field of view 1.2), the named
// nodes, and squares for the touch zones, the button states and the picture.
struct SHudScene {
    std::set<std::string> without;

    std::string Write() const {
        tools::SMeshDatabaseSource source;
        source.meshes.push_back(Square("square"));
        source.materials.push_back({"flat"});
        tools::SCameraSource camera;
        camera.name = "hud_camera";
        camera.yFov = 1.2f;
        camera.aspect = 1.5f;
        camera.zNear = 1.0f;
        camera.zFar = 1000.0f;
        camera.up = {0, 0, 1};
        camera.look = {0, 1, 0};
        source.cameras.push_back(camera);
        const auto add = [&](const std::string& name, std::array<float, 3> position, bool square) {
            if (without.count(name) != 0) {
                return;
            }
            tools::SNodeSource node;
            node.id = name;
            node.position = position;
            if (square) {
                node.mesh = 0;
                node.materials = {0};
            }
            source.nodes.push_back(node);
        };
        if (without.count("camera") == 0) {
            tools::SNodeSource node;
            node.id = "Camera";
            node.camera = 0;
            source.nodes.push_back(node);
        }
        add("Dummy_hud", {0, 0, 0}, false);
        add("weapons", {150, 222.7f, 125}, false);
        add("grenade_button", {170, 207, 70}, false);
        add("pause_button", {-160, 222.7f, 125}, false);
        add("ammo", {150, 222.7f, 100}, false);
        add("hud_display", {0, 300, 0}, true);
        add("shield", {0, 300, -100}, true);
        // The weapons zone in the middle of the view, 100 ahead.
        add("weapons_touch_zone", {0, 100, 0}, true);
        add("weapons_background_idle", {0, 100, 0}, true);
        for (const char* name : {"grenade_button_touch_zone", "grenade_idle", "grenade_active", "pause_touch_zone",
                                 "pause_idle", "pause_active", "MP_pause_touch_zone", "MP_pause_idle",
                                 "MP_pause_active", "MP_scores_touch_zone", "MP_scores_idle", "MP_scores_active"}) {
            add(name, {-50, 200, 50}, true);
        }
        return tools::WriteMeshDatabase(source);
    }
};

class HudBuildTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        driver->getCurrentRenderTarget()->setViewport({0, 0, 480, 320});
        SetSceneManager(scene.get());
        tools::SMeshDatabaseSource display;
        display.meshes.push_back(Square("bar"));
        display.materials.push_back({"flat"});
        tools::SNodeSource bar;
        bar.id = "ammo_bar";
        bar.mesh = 0;
        bar.materials = {0};
        display.nodes.push_back(bar);
        WriteData("weapon_display.bdae", tools::WriteMeshDatabase(display));
        WriteData("bar.bdae", tools::WriteAnimationDatabase(tests::ClipAnimation(
                                  {{"Normal", 0, kBarLengthMs}, {"Empty", 0, 500}, {"UpgradeVanguard", 0, kBarLengthMs},
                                   {"UpgradeCrypton", 0, kBarLengthMs}})));
    }
    void TearDown() override {
        hud.reset();
        library.reset();
        SetSceneManager(nullptr);
        ComponentWorldTest::TearDown();
    }

    static CComponentMesh Mesh(const char* file) {
        CComponentMesh mesh;
        mesh.fileName = file;
        return mesh;
    }

    // The library: the HUD object of the scene and every part template but those left out.
    void WriteLibrary(const SHudScene& hudScene = {}, const std::set<int32_t>& withoutTemplates = {}) {
        WriteData("hud.bdae", hudScene.Write());
        CObjectLibraryWriter writer;
        writer.AddTemplate(CHud::kHudTemplateId).Add(Mesh("hud.bdae"), true);
        const auto part = [&](int32_t id) -> CObjectLibraryWriter::STemplate* {
            return withoutTemplates.count(id) != 0 ? nullptr : &writer.AddTemplate(id);
        };
        // The empty row is not the first, so a wrong row shows.
        const CComponentStateSet barStates = States({"Normal", "Empty", "UpgradeVanguard", "UpgradeCrypton"});
        for (const int32_t id : {CHud::kHealthBarTemplateId, CHud::kVehicleBarTemplateId}) {
            if (CObjectLibraryWriter::STemplate* bars = part(id)) {
                bars->Add(tests::AnimatedData("bar.bdae"), true).Add(barStates, true);
            }
        }
        if (CObjectLibraryWriter::STemplate* display = part(CHud::kWeaponDisplayTemplateId)) {
            display->Add(Mesh("weapon_display.bdae"), true);
        }
        for (const int32_t id : {CHud::kJetPackTemplateId, CHud::kScratchesTemplateId, CHud::kDamageOverlayTemplateId}) {
            if (CObjectLibraryWriter::STemplate* plain = part(id)) {
                plain->Add(Mesh("weapon_display.bdae"), true);
            }
        }
        library = writer.BuildManager();
    }

    bool Build() {
        hud = std::make_unique<CHud>();
        std::unique_ptr<CGameObject> object(library->CreateObject(CHud::kHudTemplateId, nullptr, nullptr));
        return hud->Build(*library, std::move(object), nullptr);
    }

    void SetViewport(int32_t width, int32_t height) {
        ScreenWidth = width;
        ScreenHeight = height;
        driver->getCurrentRenderTarget()->setViewport({0, 0, width, height});
    }

    // The node's own visibility switch (its ancestors aside).
    static bool OwnVisible(const vantor::scene::ISceneNode& node) {
        return (node.getFlags() & vantor::scene::ESNF_VISIBLE) != 0;
    }
    static int32_t CurrentRow(CGameObject* bar) {
        return static_cast<CStatesSetComponent*>(bar->GetComponent(COMPONENT_STATE_SET))->GetCurrentState(0);
    }
    static int32_t BarTime(CGameObject* bar) {
        return static_cast<CAnimationComponent*>(bar->GetComponent(COMPONENT_ANIMATED))->GetTime(0);
    }

    ScreenSizeScope screen{480, 320};
    vantor::Ptr<vantor::video::CNullDriver> driver{new vantor::video::CNullDriver(nullptr, {480, 320})};
    vantor::Ptr<CVeskSceneManager> scene{new CVeskSceneManager(driver.get(), nullptr, new CVeskSceneGraphCuller)};
    std::unique_ptr<CGameObjectManager> library;
    std::unique_ptr<CHud> hud;
};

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
