// The laser beam in mesh mode: its beam mesh (a scene database) stretched along its +y to reach the target pushed
// this frame and turned toward it, a shorter beam keeping the last stretch, and the clip plane through the target
// in the mesh's space.
#include "Render/CLaserBeamSceneNode.h"

#include "GameThread/GameThreadState.h"

#include "tests/support/MathExpectations.h"
#include "tests/vantor/collada/DatabaseFixture.h"
#include "tools/bdae/MeshDatabase.h"

#include "vantor/core/CMatrix4.h"
#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

namespace {

using vantor::Ptr;
using vantor::core::vector3df;

// A beam mesh two units long along y: one grid cell in the plane z = 0.
std::string WriteBeamMesh() {
    tools::SMeshDatabaseSource source;
    source.meshes = {tools::MakeGridMesh("beam", 1, 2.0f)};
    source.materials = {{"beam"}};
    source.nodes = {{"beam", {0, 0, 0}, {0, 0, 0, 1}, 0, {0}}};
    return tools::WriteMeshDatabase(source);
}

class LaserBeamMeshTest : public tests::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        WriteData("FX_LaserBeam.bdae", WriteBeamMesh());
        SetEngineDevice(device);
    }
    void TearDown() override {
        SetEngineDevice(nullptr);
        DatabaseTest::TearDown();
    }
};

TEST_F(LaserBeamMeshTest, TheMeshStretchesAndTurnsToTheTargetAndIsClippedThere) {
    const Ptr<vantor::scene::ISceneNode> holder(new vantor::scene::CEmptySceneNode(0));
    const Ptr<CLaserBeamSceneNode> beam(new CLaserBeamSceneNode(holder, true, "FX_LaserBeam.bdae", "", ""));
    ASSERT_TRUE(beam->IsMeshMode());
    ASSERT_NE(beam->GetMeshNode(), nullptr);
    EXPECT_FLOAT_EQ(beam->GetMeshLength(), 2.0f);

    // Three mesh lengths along +x: stretched to 3 along y, +y turned onto +x.
    beam->SetTarget({6, 0, 0});
    beam->SetClipDirection({1, 0, 0});
    holder->updateAbsolutePositionTree(true);
    beam->onAnimate(16.0f);
    vesk::test::expectNear(beam->getScale(), {1, 3, 1});
    vantor::core::matrix4 turn;
    turn.setRotationFromQuaternion(beam->getRotation());
    vesk::test::expectNear(turn.rotateVect({0, 1, 0}), {1, 0, 0});

    // Half a mesh length away along +z: the stretch and the turn stay.
    beam->SetTarget({0, 0, 1});
    beam->onAnimate(16.0f);
    vesk::test::expectNear(beam->getScale(), {1, 3, 1});
    turn.setRotationFromQuaternion(beam->getRotation());
    vesk::test::expectNear(turn.rotateVect({0, 1, 0}), {1, 0, 0});

    // The clip plane faces along the beam through the target: y = 2 in the mesh's own (unstretched) space.
    beam->SetTarget({6, 0, 0});
    holder->updateAbsolutePositionTree(true);
    beam->renderInternal(nullptr);
    const float* plane = beam->GetClipPlane();
    EXPECT_NEAR(plane[0], 0.0f, 1e-5f);
    EXPECT_NEAR(plane[1], 1.0f, 1e-5f);
    EXPECT_NEAR(plane[2], 0.0f, 1e-5f);
    EXPECT_NEAR(plane[3], -2.0f, 1e-4f);
}

} // namespace
