#pragma once

// A HUD scene and object library written at test time, and a fixture that builds the HUD from them.
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "HUD/CHud.h"
#include "HudTestSupport.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentMesh.h"
#include "Render/CVeskSceneGraphCuller.h"
#include "Render/CVeskSceneManager.h"

#include "tests/src/Anim/AnimatedObjectData.h"
#include "tests/src/Objects/ComponentWorldFixture.h"
#include "tools/bdae/MeshDatabase.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include "vantor/video/CNullDriver.h"
#include "vantor/video/IRenderTarget.h"

#include <memory>
#include <set>
#include <string>

namespace hudtest {

inline constexpr int32_t kBarLengthMs = 1001;

// A square of side 20 in the x-z plane, facing a camera that looks along +y.
inline tools::SMeshSource Square(const std::string& name) {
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
    // The weapons node itself holds a square.
    bool weaponsSquare = false;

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
        add("weapons", {150, 222.7f, 125}, weaponsSquare);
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

class HudSceneTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        driver = MakeDriver();
        scene = new CVeskSceneManager(driver.get(), nullptr, new CVeskSceneGraphCuller);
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
        scene = nullptr;
        driver = nullptr;
        ComponentWorldTest::TearDown();
    }
    // The driver the HUD draws with: a null one of 480 x 320.
    virtual vantor::Ptr<vantor::video::CNullDriver> MakeDriver() {
        return vantor::Ptr<vantor::video::CNullDriver>(new vantor::video::CNullDriver(nullptr, {480, 320}));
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
        writer.AddTemplate(CHud::kHudTemplateId).Add(CComponentBase{}, true).Add(Mesh("hud.bdae"), true);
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
        for (const int32_t id : {CHud::kJetPackTemplateId, CHud::kScratchesTemplateId}) {
            if (CObjectLibraryWriter::STemplate* plain = part(id)) {
                plain->Add(Mesh("weapon_display.bdae"), true);
            }
        }
        // The damage overlay plays a clip and moves on to its second row once released.
        if (CObjectLibraryWriter::STemplate* damage = part(CHud::kDamageOverlayTemplateId)) {
            damage->Add(Mesh("weapon_display.bdae"), true)
                .Add(tests::AnimatedData("bar.bdae"), true)
                .Add(States({"Normal", "Empty"}), true);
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
    vantor::Ptr<vantor::video::CNullDriver> driver;
    vantor::Ptr<CVeskSceneManager> scene;
    std::unique_ptr<CGameObjectManager> library;
    std::unique_ptr<CHud> hud;
};

} // namespace hudtest
