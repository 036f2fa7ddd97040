// The 3-D menu scene over a real scene file: a background read from its record builds its scene with the
// record's place and finds the camera inside it, and touch picking finds the triangles of its mesh.
#include "Menu/CMenuManager.h"
#include "Menu/CMenuObject3d.h"
#include "Objects/MeshNodeTypes.h"
#include "Render/CCustomColladaFactory.h"
#include "Scene/NodeSearch.h"

#include "GameThread/GameThreadState.h"
#include "tests/vantor/collada/DatabaseFixture.h"
#include "tools/bdae/MeshDatabase.h"
#include "tools/menus/CMenusWriter.h"

#include "vantor/collada/CColladaFactory.h"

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
    void LoadBackdrop() {
        CMenusWriter writer;
        CTemplateMenuBackground3d background;
        background.base.id = 4;
        background.base.position = vector3df(0.0f, 0.0f, 5.0f);
        background.mesh.fileName = kBackdrop;
        writer.AddWidget(CMenuBackground3d::kKind, background);
        m_bytes = writer.Build();
        CDataStream stream(m_bytes.data(), static_cast<int>(m_bytes.size()), false);
        ASSERT_TRUE(CMenuManager::ReadContainerHeader(stream));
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

} // namespace
