// The 3-D menu scene over a real scene file: a background read from its record builds its scene with the
// record's place and finds the camera inside it, touch picking finds the triangles of its mesh, and activating
// the menus readies the scene: fog away, the record camera and the background enabled.
#include "Menu/CMenuCamera.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuObject3d.h"
#include "Objects/MeshNodeTypes.h"
#include "Render/CCustomColladaFactory.h"
#include "Render/CVeskSceneGraphCuller.h"
#include "Render/CVeskSceneManager.h"
#include "Scene/NodeSearch.h"

#include "GameThread/GameThreadState.h"
#include "tests/vantor/collada/DatabaseFixture.h"
#include "tools/bdae/MeshDatabase.h"
#include "tools/menus/CMenusWriter.h"

#include "vantor/collada/CColladaFactory.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/video/CGlobalMaterialParameterManager.h"
#include "vantor/video/IVideoDriver.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

namespace {

using vantor::core::line3df;
using vantor::core::vector3df;

constexpr const char* kBackdrop = "menu_backdrop.bdae";

class MenuScenePickingTest : public tests::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        device = new tests::DriverDatabaseDevice(fs);
        SetEngineDevice(device);
        vantor::collada::CColladaFactory::setDefault(&CCustomColladaFactory::GetInstance());
        // A 4 x 4 grid in the x-y plane facing +z, and a camera.
        tools::SMeshDatabaseSource source;
        source.meshes = {tools::MakeGridMesh("floor", 2, 4.0f)};
        source.materials = {{"paint"}};
        source.cameras = {{"view"}};
        source.nodes = {{"floor", {0, 0, 0}, {0, 0, 0, 1}, 0, {0}}, {"eye", {0, 0, 9}, {0, 0, 0, 1}, -1, {}, -1, 0}};
        WriteData(kBackdrop, tools::WriteMeshDatabase(source));
    }
    void TearDown() override {
        menus.reset();
        vantor::collada::CColladaFactory::setDefault(nullptr);
        SetEngineDevice(nullptr);
        DatabaseTest::TearDown();
    }
    void LoadBackdrop(bool withCamera = false) {
        CMenusWriter writer;
        if (withCamera) {
            CTemplateMenuCamera camera;
            camera.base.id = 3;
            camera.base.position = vector3df(0.0f, -6.0f, 0.0f);
            camera.name = "menu";
            writer.AddWidget(CMenuCamera::kKind, camera);
        }
        CTemplateMenuBackground3d background;
        background.base.id = 4;
        background.base.position = vector3df(0.0f, 0.0f, 5.0f);
        background.mesh.fileName = kBackdrop;
        writer.AddWidget(CMenuBackground3d::kKind, background);
        m_bytes = writer.Build();
        CDataStream stream(m_bytes.data(), static_cast<int>(m_bytes.size()), false);
        ASSERT_TRUE(CMenuManager::ReadContainerHeader(stream));
        menus->RestartLoading();
        for (int call = 0; call < 100 && menus->LoadStep(stream) == 0; ++call) {
        }
        ASSERT_EQ(menus->GetBackgrounds().size(), 1u);
    }

    std::unique_ptr<CMenuManager> menus = std::make_unique<CMenuManager>();

private:
    std::string m_bytes;
};

// Picking crosses the mesh's triangles that face the segment, in the node's place: a hit from above gives
// the world and local points; from below (the back), beside the grid or on a hidden tree there is none.
// A group node is hit through its children, without points of its own.
TEST_F(MenuScenePickingTest, PickingFindsTheFacingTrianglesOfTheBackgroundsMesh) {
    LoadBackdrop();
    const CMenuBackground3d& backdrop = *menus->GetBackgrounds().front();
    vantor::scene::ISceneNode* root = backdrop.GetSceneNode().get();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getID(), 4);
    EXPECT_NE(backdrop.GetCameraNode(), nullptr);
    root->updateAbsolutePositionTree(true);
    const vantor::Ptr<vantor::scene::ISceneNode> mesh = FindNodeByType(root, kNodeTypeMesh);
    ASSERT_NE(mesh, nullptr);

    struct Case {
        vector3df start;
        vector3df end;
        bool hit;
    };
    for (const Case& c : {Case{{0.5f, 1.0f, 20.0f}, {0.5f, 1.0f, -20.0f}, true},
                          Case{{0.5f, 1.0f, -20.0f}, {0.5f, 1.0f, 20.0f}, false},
                          Case{{5.0f, 1.0f, 20.0f}, {5.0f, 1.0f, -20.0f}, false},
                          Case{{0.5f, 1.0f, 20.0f}, {0.5f, 1.0f, 10.0f}, false}}) {
        SCOPED_TRACE(c.start.X + c.start.Z);
        float nearest = FLT_MAX;
        vector3df world;
        vector3df local;
        EXPECT_EQ(CMenuManager::PickNode(mesh.get(), line3df(c.start, c.end), &nearest, &world, &local), c.hit);
        if (c.hit) {
            EXPECT_NEAR(world.X, 0.5f, 1e-4f);
            EXPECT_NEAR(world.Y, 1.0f, 1e-4f);
            EXPECT_NEAR(world.Z, 5.0f, 1e-4f);
            EXPECT_NEAR(local.Z, 0.0f, 1e-4f);
            EXPECT_NEAR(nearest, 15.0f * 15.0f, 1e-2f);
        }
        float fromRoot = FLT_MAX;
        EXPECT_EQ(CMenuManager::PickNode(root, line3df(c.start, c.end), &fromRoot, nullptr, nullptr), c.hit);
    }
    // A hit no nearer than the one already found does not count.
    float nearer = 1.0f;
    EXPECT_FALSE(CMenuManager::PickNode(root, line3df({0.5f, 1.0f, 20.0f}, {0.5f, 1.0f, -20.0f}), &nearer, nullptr,
                                        nullptr));
    root->setVisible(false);
    float hidden = FLT_MAX;
    EXPECT_FALSE(CMenuManager::PickNode(root, line3df({0.5f, 1.0f, 20.0f}, {0.5f, 1.0f, -20.0f}), &hidden, nullptr,
                                        nullptr));
}

// Activation moves the fog range far beyond the menu scene, enables the record camera (the cards' camera), puts
// the background into the scene and makes its own camera the scene's, looking up to 10000 units away. Unloading
// takes them all out again.
TEST_F(MenuScenePickingTest, ActivationReadiesTheMenuSceneForTheBackdrop) {
    const vantor::Ptr<CVeskSceneManager> scene(
        new CVeskSceneManager(device->getVideoDriver(), nullptr, new CVeskSceneGraphCuller));
    SetSceneManager(scene.get());
    LoadBackdrop(true);
    ASSERT_EQ(menus->GetCameras().size(), 1u);
    vantor::video::IVideoDriver& driver = *device->getVideoDriver();
    const uint16_t fogRange = driver.getFirstFogId() + 2;
    vantor::video::CGlobalMaterialParameterManager& globals = *driver.getGlobalMaterialParameterManager();
    globals.setParameterVector3(fogRange, 0, vector3df(10.0f, 50.0f, 1.0f / 40.0f));

    menus->Activate();
    vector3df range;
    ASSERT_TRUE(globals.getParameterVector3(fogRange, 0, range));
    EXPECT_FLOAT_EQ(range.X, 100000.0f);
    EXPECT_FLOAT_EQ(range.Y, 1000000.0f);
    EXPECT_FLOAT_EQ(range.Z, 1.0f / 900000.0f);
    EXPECT_TRUE(menus->GetCameras().front()->IsEnabled());
    EXPECT_EQ(menus->GetCardCamera().get(), menus->GetCameras().front()->GetCameraNode().get());
    const CMenuBackground3d& backdrop = *menus->GetBackgrounds().front();
    EXPECT_TRUE(backdrop.IsEnabled());
    EXPECT_EQ(backdrop.GetSceneNode()->getParent(), scene->getRootSceneNode());
    ASSERT_NE(backdrop.GetCameraNode(), nullptr);
    EXPECT_EQ(scene->getActiveCamera().get(), backdrop.GetCameraNode());
    EXPECT_FLOAT_EQ(scene->getActiveCamera()->getZFar(), 10000.0f);

    // Unloaded, the backdrop leaves the scene and its camera stops being the scene's; a camera of the game's
    // own stays.
    const vantor::Ptr<vantor::scene::ISceneNode> backdropNode = backdrop.GetSceneNode();
    menus->Deactivate();
    menus->Unload();
    EXPECT_EQ(scene->getActiveCamera(), nullptr);
    EXPECT_EQ(backdropNode->getParent(), nullptr);
    const vantor::Ptr<vantor::scene::CCameraSceneNode> own(
        new vantor::scene::CCameraSceneNode(-1, vector3df(0, 0, 0), vector3df(0, 0, 1)));
    scene->setActiveCamera(own);
    LoadBackdrop(true);
    menus->Unload();
    EXPECT_EQ(scene->getActiveCamera().get(), own.get());
    menus.reset();
    scene->setActiveCamera(nullptr);
    SetSceneManager(nullptr);
}

} // namespace
