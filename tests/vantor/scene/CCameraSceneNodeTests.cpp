/*
 * Checks how a camera node turns its settings into projection, view matrix and frustum, and how
 * these reach the scene manager and the driver. Tests without the fixture run a camera outside any
 * scene manager, and those that read its view or frustum call recalculateViewMatrix first. The
 * fixture tests attach cameras to a manager that records registrations, over a null driver with a
 * 960 x 640 screen that supplies the aspect. The last test calls the registration step of a
 * target-following camera directly, because that step is where the target is chosen.
 */
#include "vantor/scene/CCameraSceneNode.h"

#include "vantor/io/CAttributes.h"
#include "vantor/scene/CTargetCameraSceneNode.h"
#include "vantor/video/CNullDriver.h"

#include "tests/support/MathExpectations.h"
#include "tests/vantor/scene/SceneTestNodes.h"

#include <gtest/gtest.h>

#include <cmath>

using vantor::Ptr;
using vantor::core::matrix4;
using vantor::core::vector3df;
using namespace vantor::scene;

using vesk::test::expectNear;

namespace {

class CameraFixture : public ::testing::Test {
protected:
    CameraFixture()
        : driver(new vantor::video::CNullDriver(nullptr, {960, 640})), culler(new CSceneGraphCuller),
          manager(new vesk::test::RecordingSceneManager(driver.get(), culler.get())) {}
    // This body runs before the members are destroyed, so the nodes leave the scene while manager,
    // culler and driver still exist.
    ~CameraFixture() override { manager->getRootSceneNode()->removeAll(); }

    // The absolute transformation is brought up to date here, after attaching, so tests can use
    // the camera without running a frame.
    Ptr<CCameraSceneNode> addCamera(const vector3df& position, const vector3df& target) {
        const Ptr<CCameraSceneNode> camera(new CCameraSceneNode(-1, position, target));
        manager->getRootSceneNode()->addChild(camera);
        camera->updateAbsolutePositionTree(false);
        return camera;
    }

    // Members are initialized in declaration order: the manager is built from the other two and
    // must stay last.
    Ptr<vantor::video::IVideoDriver> driver;
    Ptr<CSceneGraphCuller> culler;
    Ptr<vesk::test::RecordingSceneManager> manager;
};

// Fails on infinity as well as NaN, stopping at the first such element.
bool allFinite(const matrix4& m) {
    for (const float value : m.M) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    return true;
}

TEST(CCameraSceneNode, DefaultPerspectiveAndView) {
    const Ptr<CCameraSceneNode> camera(new CCameraSceneNode(-1, {0, 0, 0}, {0, 0, 100}));
    EXPECT_EQ(camera->getAspect(), 4.0f / 3.0f); // no scene manager
    camera->recalculateViewMatrix();
    const matrix4& p = camera->getProjectionMatrix();
    // Half of the default vertical field of view, in radians; its cotangent is the vertical scale,
    // and dividing by the aspect gives the horizontal one.
    const double t = 1.0 / std::tan(0.6283185);
    EXPECT_FLOAT_EQ(p[0], static_cast<float>(t / (4.0 / 3.0)));
    EXPECT_FLOAT_EQ(p[5], static_cast<float>(t));
    // With near 1 and far 3000 the depth terms are (3000 + 1) / (1 - 3000) and 2 * 3000 * 1 / (1 -
    // 3000).
    EXPECT_FLOAT_EQ(p[10], -3001.0f / 2999.0f);
    EXPECT_EQ(p[11], -1.0f);
    EXPECT_FLOAT_EQ(p[14], -6000.0f / 2999.0f);
    EXPECT_EQ(p[15], 0.0f);
    // View space looks down -Z, so a target 100 units ahead lands at -100.
    expectNear(camera->getViewMatrix().transformVect({0, 0, 100}), {0, 0, -100});
    // The frustum's planes point outward: the target is inside all six.
    for (const auto& plane : camera->getViewFrustum().planes) {
        EXPECT_LT(plane.getDistanceTo({0, 0, 100}), 0.0f);
    }
    EXPECT_EQ(camera->clone(), nullptr);
}

// Looking straight along +Y leaves no sideways direction from the cross product with a +Y up
// vector. The view must still be finite and put the target 50 units ahead.
TEST(CCameraSceneNode, UpVectorAlongTheViewStillGivesAView) {
    const Ptr<CCameraSceneNode> camera(new CCameraSceneNode(-1, {0, 0, 0}, {0, 50, 0}));
    camera->recalculateViewMatrix();
    EXPECT_TRUE(allFinite(camera->getViewMatrix()));
    expectNear(camera->getViewMatrix().transformVect({0, 50, 0}), {0, 0, -50});
}

TEST(CCameraSceneNode, InfiniteFarPlaneGivesAFiniteProjectionAndFrustum) {
    const Ptr<CCameraSceneNode> camera(new CCameraSceneNode(-1, {0, 0, 0}, {0, 0, -10}));
    camera->setZNear(2.0f);
    camera->setFarPlaneInfinite(true);
    camera->recalculateViewMatrix();
    const matrix4& p = camera->getProjectionMatrix();
    // The limits of the usual depth terms as far grows: (f + n) / (n - f) tends to -1 and 2fn / (n
    // - f) to -2n, which is -4 for near 2.
    EXPECT_EQ(p[10], -1.0f);
    EXPECT_EQ(p[14], -4.0f);
    const SViewFrustum& frustum = camera->getViewFrustum();
    for (const auto& plane : frustum.planes) {
        EXPECT_TRUE(std::isfinite(plane.Normal.X) && std::isfinite(plane.Normal.Y) && std::isfinite(plane.Normal.Z) &&
                    std::isfinite(plane.D));
        EXPECT_NEAR(plane.Normal.getLength(), 1.0f, 1e-5f);
    }
    EXPECT_FALSE(frustum.boundingBox.isEmpty());
    // Something far ahead is inside; something behind is not.
    const vantor::core::aabbox3df farAhead({-1, -1, -1e9f}, {1, 1, -1e9f + 2});
    EXPECT_EQ(frustum.intersectsEx(farAhead), SViewFrustum::INSIDE);
    EXPECT_EQ(frustum.intersectsEx({{-1, -1, 5}, {1, 1, 6}}), SViewFrustum::OUTSIDE);
}

TEST(CCameraSceneNode, GivenProjectionHoldsUntilASetterMarksItDirty) {
    const Ptr<CCameraSceneNode> camera(new CCameraSceneNode(-1, {0, 0, 0}, {0, 0, 100}));
    matrix4 given;
    // Makes the given matrix recognizable, since no setting used here yields a 7.
    given[0] = 7.0f;
    camera->setProjectionMatrix(given, true);
    EXPECT_EQ(camera->getProjectionMatrix(), given);
    camera->setMagy(10.0f);
    camera->setAspect(2.0f);
    // The setters alone cause the rebuild, which this getter delivers. The given matrix is
    // replaced but stays orthographic: magnification 10 and aspect 2 give 1 / (10 * 2) across and
    // 1 / 10 up, and the last element is 1.
    const matrix4& p = camera->getProjectionMatrix();
    EXPECT_FLOAT_EQ(p[0], 1.0f / 20.0f);
    EXPECT_FLOAT_EQ(p[5], 1.0f / 10.0f);
    EXPECT_FLOAT_EQ(p[10], 2.0f / (1.0f - 3000.0f));
    EXPECT_EQ(p[15], 1.0f);
}

TEST_F(CameraFixture, RegistrationAndRenderingHandTheMatricesToTheDriver) {
    const Ptr<CCameraSceneNode> camera = addCamera({0, 10, 0}, {0, 0, 0});
    EXPECT_FLOAT_EQ(camera->getAspect(), 1.5f); // the screen's 960 x 640
    camera->onRegisterSceneNode(nullptr);
    EXPECT_TRUE(manager->registrations.empty()); // not the active camera

    manager->setActiveCamera(camera);
    manager->setupActiveCamera();
    // Exactly one entry, which also relies on the earlier call, made while the camera was
    // inactive, having added none.
    ASSERT_EQ(manager->registrations.size(), 1u);
    EXPECT_EQ(manager->registrations[0].pass, ESNRP_CAMERA);
    EXPECT_EQ(manager->registrations[0].sortKey, kNodeRenderingLayer);
    expectNear(manager->getActiveCameraPosition(), {0, 10, 0});

    camera->render(nullptr);
    EXPECT_EQ(driver->getTransform(vantor::video::ETS_VIEW), camera->getViewMatrix());
    EXPECT_EQ(driver->getTransform(vantor::video::ETS_PROJECTION), camera->getProjectionMatrix());

    // Removal must clear the manager's active camera even though the local pointer still keeps the
    // node alive.
    camera->remove();
    EXPECT_EQ(manager->getActiveCamera(), nullptr);
}

TEST_F(CameraFixture, AttributesKeepTheRenderTargetsAspect) {
    const Ptr<CCameraSceneNode> camera = addCamera({0, 0, 0}, {0, 0, 1});
    const Ptr<vantor::io::CAttributes> attributes(new vantor::io::CAttributes);
    camera->setFovy(1.0f);
    camera->setZFar(500.0f);
    camera->serializeAttributes(attributes.get(), nullptr);
    // Overwritten after serializing, so the values read back differ from what the first camera
    // wrote: the 9 must be ignored in favour of 960 / 640, while the target must be taken over.
    attributes->setFloat("Aspect", 9.0f);
    attributes->setVector3D("Target", {5, 0, 0});

    const Ptr<CCameraSceneNode> copy = addCamera({0, 0, 0}, {0, 0, 1});
    copy->deserializeAttributes(attributes.get(), nullptr);
    EXPECT_FLOAT_EQ(copy->getAspect(), 1.5f);
    EXPECT_EQ(copy->getFovy(), 1.0f);
    EXPECT_EQ(copy->getZFar(), 500.0f);
    EXPECT_EQ(copy->getTarget(), vector3df(5, 0, 0));
    EXPECT_TRUE(copy->isProjectionDirty());
}

TEST(CTargetCameraSceneNode, LooksAheadOrTurnsTowardItsNode) {
    const Ptr<CTargetCameraSceneNode> camera(new CTargetCameraSceneNode(-1, {1, 2, 3}, {0, 0, 0}));
    camera->updateAbsolutePositionTree(false);
    camera->onRegisterSceneNodeInternal(nullptr);
    // Without a node to follow, the constructor's target is replaced by a point 100 units down -Z
    // from the position: 3 - 100 = -97.
    EXPECT_EQ(camera->getTarget(), vector3df(1, 2, -97));

    const Ptr<vesk::test::TestSceneNode> followed = vesk::test::makeTestNode("followed", {11, 2, 3});
    followed->updateAbsolutePositionTree(false);
    camera->setTargetNode(followed);
    camera->onRegisterSceneNodeInternal(nullptr);
    EXPECT_EQ(camera->getTarget(), vector3df(11, 2, 3));
    EXPECT_EQ(camera->getTargetNode(), followed);
    // The node's own -Z axis now points along +X, toward the followed node.
    camera->updateAbsolutePositionTree(false);
    expectNear(camera->getAbsoluteTransformation().rotateVect({0, 0, -1}), {1, 0, 0});
    expectNear(camera->getAbsoluteTransformation().rotateVect({0, 1, 0}), {0, 1, 0});
}

} // namespace
