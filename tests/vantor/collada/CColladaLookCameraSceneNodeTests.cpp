// Database cameras take their orientation from their record's up and look vectors.
#include "vantor/collada/CColladaLookCameraSceneNode.h"

#include "vantor/collada/CColladaFactory.h"

#include "tests/support/MathExpectations.h"
#include "tests/vantor/collada/DatabaseFixture.h"
#include "tools/bdae/CBdaeWriter.h"

#include <gtest/gtest.h>

namespace {

using namespace vantor::collada;
using vantor::Ptr;
using vantor::core::vector3df;

// Builds a small database of two cameras in memory, writes it to disk for each test, and checks
// the orientation that factory-made camera nodes derive from it. The writer's bytes become
// "cameras.bdae" in the fixture's setup; the tests then open that file by name, look a camera up
// and have the factory create its node. Target, up vector and view matrix are read only after the
// node's absolute position has been updated and the node registered.
std::string writeLookCameraDatabase() {
    tools::CBdaeWriter writer;
    const auto cameras = writer.addTable<SCamera>(2);
    writer.set(cameras[0], SCamera::name, "front");
    writer.set(cameras[0], SCamera::yFov, 0.8f);
    writer.set(cameras[0], SCamera::aspectRatio, 1.0f);
    writer.set(cameras[0], SCamera::zNear, 0.5f);
    writer.set(cameras[0], SCamera::zFar, 400.0f);
    writer.set(cameras[0], SCamera::up, {0.0f, 1.0f, 0.0f});
    writer.set(cameras[0], SCamera::look, {0.0f, 0.0f, -1.0f});
    writer.set(cameras[1], SCamera::name, "tall");
    // Length 2 on purpose: a node that normalised its up vector would give length 1 and fail the
    // second test.
    writer.set(cameras[1], SCamera::up, {0.0f, 2.0f, 0.0f});
    writer.set(cameras[1], SCamera::look, {1.0f, 0.0f, 0.0f});
    writer.set(writer.root(), SResRoot::cameras, cameras);
    return writer.write();
}

class LookCameraTest : public tests::DatabaseTest {
protected:
    void SetUp() override {
        // The base fixture is set up before the file is written through it.
        DatabaseTest::SetUp();
        WriteData("cameras.bdae", writeLookCameraDatabase());
    }
    Ptr<CColladaCameraSceneNode> make(const char* name, const vector3df& position) {
        // This handle ends with the call, while the returned camera lives on in the test.
        const CColladaDatabase database("cameras.bdae");
        Ptr<CColladaCameraSceneNode> camera =
            database.getFactory()->createCamera(database, database.findCamera(name), nullptr);
        camera->setPosition(position);
        camera->updateAbsolutePosition();
        camera->onRegisterSceneNode(nullptr);
        return camera;
    }
};

TEST_F(LookCameraTest, TheFactoryMakesLookCamerasOrientedByTheirRecord) {
    const Ptr<CColladaCameraSceneNode> origin = make("front", {0, 0, 0});
    EXPECT_EQ(origin->getType(), ESNT_COLLADA_LOOK_CAMERA);
    EXPECT_EQ(origin->getTarget(), vector3df(0, 0, -1));
    EXPECT_EQ(origin->getUpVector(), vector3df(0, 1, 0));
    // Looking down -z from the origin with y up needs no turn or shift, so the view matrix equals
    // a default-constructed one.
    for (int e = 0; e < 16; ++e) {
        EXPECT_NEAR(origin->getViewMatrix()[e], vantor::core::matrix4()[e], 1e-6f) << e;
    }

    // The target lies s = max(10, 2, -5) units along the look vector.
    EXPECT_EQ(make("front", {10, 2, -5})->getTarget(), vector3df(10, 2, -15));
}

TEST_F(LookCameraTest, VectorsTurnWithTheNodeAndKeepTheirLength) {
    // Repeats the steps of make, which has no way to set a rotation before the update.
    const CColladaDatabase database("cameras.bdae");
    const Ptr<CColladaCameraSceneNode> camera =
        database.getFactory()->createCamera(database, database.findCamera("tall"), nullptr);
    // A quarter turn about z: x goes to y, y to -x.
    camera->setRotation(vesk::test::axisAngle(vector3df(0, 0, 1), 90));
    camera->updateAbsolutePosition();
    camera->onRegisterSceneNode(nullptr);
    vesk::test::expectNear(camera->getUpVector(), vector3df(-2, 0, 0));
    // The look vector (1, 0, 0) turns to (0, 1, 0). The position is the origin, where the largest
    // coordinate is 0, yet the target is still expected one unit away.
    vesk::test::expectNear(camera->getTarget(), vector3df(0, 1, 0));
}

} // namespace
