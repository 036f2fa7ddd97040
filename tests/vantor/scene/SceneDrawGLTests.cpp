// A scene of mesh nodes and a camera, animated, culled and drawn by the scene manager onto a Mesa context, read
// back, through the scene tests' small GL driver.
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CMeshSceneNode.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/detail/CProgrammableGLFunctionPointerSet.h"

#include "tests/support/GLTestContext.h"
#include "tests/vantor/scene/GLSceneTestDriver.h"
#include "tests/vantor/scene/SceneTestMeshes.h"

#include <gtest/gtest.h>

#include <array>
#include <numbers>
#include <string>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::core::vector3df;
using namespace vantor::video;

constexpr int kSize = 64;

// A mesh node at position holding one quad around its origin in the colour.
Ptr<vantor::scene::CMeshSceneNode> addQuad(vantor::scene::CSceneManager& manager, const float (&color)[4],
                                           bool transparent, float x0, float y0, float x1, float y1,
                                           const vector3df& position) {
    const Ptr<vantor::scene::CMesh> mesh(new vantor::scene::CMesh);
    mesh->addMeshBuffer(vesk::test::makeQuadBuffer(x0, y0, x1, y1, 0),
                        vesk::test::makeColorMaterial(color, transparent ? CMaterialRenderer::ETF_TRANSPARENT : 0),
                        nullptr);
    mesh->recalculateBoundingBox();
    const Ptr<vantor::scene::CMeshSceneNode> node(new vantor::scene::CMeshSceneNode(mesh, 1, position));
    manager.getRootSceneNode()->addChild(node);
    return node;
}

TEST(SceneDrawGL, MeshesDrawSolidThenTransparentBackToFront) {
    const std::unique_ptr<tests::GLTestContext> context =
        tests::GLTestContext::create(platform::gl::EAGLRenderingAPI::OpenGLES2, kSize, kSize);
    if (context == nullptr) {
        GTEST_SKIP() << "no EGL display on this machine";
    }
    const detail::SGLFunctions& gl = detail::CProgrammableGLFunctionPointerSet::functions();
    gl.viewport(0, 0, kSize, kSize);
    const Ptr<vesk::test::GLSceneTestDriver> driver(new vesk::test::GLSceneTestDriver(gl, kSize));
    const Ptr<vantor::scene::CSceneManager> manager(
        new vantor::scene::CSceneManager(driver.get(), nullptr, new vantor::scene::CSceneGraphCuller));

    // Looking down +z with a 90 degree field of view in a right-handed world: a point (x, y, z) lands at
    // -x / z, y / z.
    const Ptr<vantor::scene::CCameraSceneNode> camera(new vantor::scene::CCameraSceneNode(1, {0, 0, 0}, {0, 0, 1}));
    manager->getRootSceneNode()->addChild(camera);
    camera->setFovy(std::numbers::pi_v<float> / 2);
    camera->setAspect(1.0f);
    manager->setActiveCamera(camera);

    const float red[4] = {1, 0, 0, 1};
    const float blue[4] = {0, 0, 1, 1};
    const float yellow[4] = {1, 1, 0, 1};
    const float green[4] = {0, 1, 0, 1};
    // Two solid halves across the lower half of the view, then two transparent squares in the middle, the
    // nearer one added first; and one quad behind the camera, which the culler drops.
    addQuad(*manager, red, false, 0, -100, 100, 0, {0, 0, 10});
    addQuad(*manager, green, true, -1, -1, 1, 1, {0, 0, 5});
    addQuad(*manager, blue, false, -100, -100, 0, 0, {0, 0, 10});
    addQuad(*manager, yellow, true, -3, -3, 3, 3, {0, 0, 9});
    addQuad(*manager, red, false, -100, -100, 100, 100, {0, 0, -10});

    driver->clearBuffers(ECB_COLOR);
    manager->onAnimate(16.0f, false);
    manager->drawAll(nullptr, false, true);
    ASSERT_EQ(gl.getError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(driver->draws, 4);

    using Pixel = std::array<uint8_t, 3>;
    const struct {
        int x, y;
        Pixel expected;
        const char* what;
    } probes[] = {
        {5, 10, {255, 0, 0}, "red left half"},
        {58, 10, {0, 0, 255}, "blue right half"},
        {5, 55, {0, 0, 0}, "background above"},
        {23, 30, {255, 255, 0}, "yellow around the middle, over the solid halves"},
        {32, 30, {0, 255, 0}, "green in the middle, over the farther yellow"},
        {36, 36, {0, 255, 0}, "green near its corner"},
    };
    for (const auto& probe : probes) {
        EXPECT_EQ(vesk::test::readPixelRGB(gl, probe.x, probe.y), probe.expected) << probe.what;
    }
}

} // namespace
