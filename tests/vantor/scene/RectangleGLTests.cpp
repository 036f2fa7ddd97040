// Screen-aligned rectangles drawn on a real OpenGL ES context (Mesa) and read back.
#include "vantor/collada/CRectangleSceneNode.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/video/detail/CProgrammableGLFunctionPointerSet.h"

#include "tests/support/GLTestContext.h"
#include "tests/vantor/scene/GLSceneTestDriver.h"
#include "tests/vantor/scene/SceneTestMeshes.h"

#include <gtest/gtest.h>

#include <array>
#include <numbers>

namespace {

using vantor::Ptr;

constexpr int kRectangleTargetSize = 64;

// A rectangle seen through identity view and projection lands at the node's screen place with its size,
// spun by its rotation offset.
TEST(RectangleGL, CoversItsSquareOnTheScreen) {
    const std::unique_ptr<tests::GLTestContext> context = tests::GLTestContext::create(
        platform::gl::EAGLRenderingAPI::OpenGLES2, kRectangleTargetSize, kRectangleTargetSize);
    if (context == nullptr) {
        GTEST_SKIP() << "no EGL display on this machine";
    }
    const vantor::video::detail::SGLFunctions& gl =
        vantor::video::detail::CProgrammableGLFunctionPointerSet::functions();
    gl.viewport(0, 0, kRectangleTargetSize, kRectangleTargetSize);
    const Ptr<vesk::test::GLSceneTestDriver> driver(new vesk::test::GLSceneTestDriver(gl, kRectangleTargetSize));
    const Ptr<vantor::scene::CSceneManager> manager(
        new vantor::scene::CSceneManager(driver.get(), nullptr, new vantor::scene::CSceneGraphCuller));
    const Ptr<vantor::scene::CCameraSceneNode> camera(new vantor::scene::CCameraSceneNode(1, {0, 0, 10}, {0, 0, 0}));
    manager->getRootSceneNode()->addChild(camera);
    camera->updateAbsolutePosition();
    manager->setActiveCamera(camera);

    // The node at (0.4, 0.4, 4) sits at screen (0.2, 0.2); a quarter-unit size spans half a unit each way.
    const float white[4] = {1, 1, 1, 1};
    vantor::collada::CRectangleSceneNode::SCreation creation;
    creation.width = 0.25f;
    creation.height = 0.25f;
    const Ptr<vantor::collada::CRectangleSceneNode> square(
        new vantor::collada::CRectangleSceneNode(driver.get(), creation, vantor::collada::CColladaDatabase(nullptr)));
    square->setMaterial(vesk::test::makeColorMaterial(white));
    square->setPosition({0.4f, 0.4f, 4});
    manager->getRootSceneNode()->addChild(square);
    square->updateAbsolutePosition();

    using Pixel = std::array<uint8_t, 3>;
    const Pixel lit{255, 255, 255};
    const Pixel dark{0, 0, 0};
    const auto drawn = [&](float offset) {
        square->setRotation(0, offset);
        driver->clearBuffers(vantor::video::ECB_COLOR);
        int drawContext = 0;
        square->render(&drawContext);
        EXPECT_EQ(gl.getError(), static_cast<GLenum>(GL_NO_ERROR));
    };
    // Upright: x and y from -0.3 to 0.7, pixels 22 to 54.
    drawn(0);
    EXPECT_EQ(vesk::test::readPixelRGB(gl, 38, 38), lit);
    EXPECT_EQ(vesk::test::readPixelRGB(gl, 24, 24), lit);
    EXPECT_EQ(vesk::test::readPixelRGB(gl, 52, 52), lit);
    EXPECT_EQ(vesk::test::readPixelRGB(gl, 18, 38), dark);
    EXPECT_EQ(vesk::test::readPixelRGB(gl, 58, 38), dark);
    EXPECT_EQ(vesk::test::readPixelRGB(gl, 38, 58), dark);
    // An eighth turn: a diamond round the same centre, its corners cut and its tips beyond the square.
    drawn(std::numbers::pi_v<float> / 4);
    EXPECT_EQ(vesk::test::readPixelRGB(gl, 38, 38), lit);
    EXPECT_EQ(vesk::test::readPixelRGB(gl, 24, 24), dark);
    EXPECT_EQ(vesk::test::readPixelRGB(gl, 38, 58), lit);
}

} // namespace
