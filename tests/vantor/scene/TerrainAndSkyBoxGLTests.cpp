// Terrain and sky box drawn by the scene manager on a Mesa context and read back, through the scene tests'
// small GL driver (flat colours: the terrain's material colour, one colour per sky box face).
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/CSkyBoxSceneNode.h"
#include "vantor/scene/CTerrainSceneNode.h"

#include "tests/support/GLTestContext.h"
#include "tests/support/MemoryFileDevice.h"
#include "tests/vantor/scene/GLSceneTestDriver.h"
#include "tests/vantor/scene/SceneTestMeshes.h"
#include "tools/vantor/BmpFileWriter.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using vantor::Ptr;
using vantor::core::vector3df;
using Pixel = std::array<uint8_t, 3>;
namespace video = vantor::video;

constexpr int kViewSize = 64;

class TerrainAndSkyBoxGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        context = tests::GLTestContext::create(platform::gl::EAGLRenderingAPI::OpenGLES2, kViewSize, kViewSize);
        if (context == nullptr) {
            GTEST_SKIP() << "no EGL display on this machine";
        }
        gl().viewport(0, 0, kViewSize, kViewSize);
        driver = new vesk::test::GLSceneTestDriver(gl(), kViewSize);
        manager = new vantor::scene::CSceneManager(driver.get(), files.get(), new vantor::scene::CSceneGraphCuller);
        camera = new vantor::scene::CCameraSceneNode(1, {0, 0, 0}, {0, 0, 1});
        camera->setFovy(std::numbers::pi_v<float> / 2);
        camera->setAspect(1.0f);
        manager->getRootSceneNode()->addChild(camera);
        manager->setActiveCamera(camera);
    }
    void TearDown() override {
        manager = nullptr;
        driver = nullptr;
        context.reset();
    }
    static const video::detail::SGLFunctions& gl() {
        return video::detail::CProgrammableGLFunctionPointerSet::functions();
    }

    void drawFrom(const vector3df& position, const vector3df& target) {
        camera->setPosition(position);
        camera->setTarget(target);
        driver->clearBuffers(video::ECB_COLOR);
        manager->onAnimate(16.0f, false);
        manager->drawAll(nullptr, false, true);
        ASSERT_EQ(gl().getError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    Pixel pixel(int x, int y) const { return vesk::test::readPixelRGB(gl(), x, y); }

    std::unique_ptr<tests::GLTestContext> context;
    Ptr<tests::MemoryFileSystem> files{new tests::MemoryFileSystem};
    Ptr<vesk::test::GLSceneTestDriver> driver;
    Ptr<vantor::scene::CSceneManager> manager;
    Ptr<vantor::scene::CCameraSceneNode> camera;
};

TEST_F(TerrainAndSkyBoxGLTest, TerrainDrawsItsHeightsAtEveryDetailLevel) {
    // 65 x 65: flat, with a wall of height 255 across the far rows (z 48 and beyond).
    std::vector<uint32_t> pixels;
    for (int row = 0; row < 65; ++row) {
        for (int column = 0; column < 65; ++column) {
            pixels.push_back(row >= 48 ? 0xFFFFFF : 0);
        }
    }
    files->files["wall.bmp"] = tools::BmpFileWriter(65, 65, 24, pixels).write();
    const Ptr<vantor::scene::CTerrainSceneNode> terrain(new vantor::scene::CTerrainSceneNode(
        files, -1, 1u << video::EVA_TEXCOORD0, 17, 17, {0, 0, 0}, vantor::core::quaternion(), {1, 1, 1}));
    manager->getRootSceneNode()->addChild(terrain);
    ASSERT_TRUE(terrain->buildFromHeightmap(files->createAndOpenFile("wall.bmp").get(), 0xFFFFFFFF, 0));
    const float green[4] = {0, 1, 0, 1};
    terrain->getMesh()->setMaterial(0, vesk::test::makeColorMaterial(green), nullptr);

    // Looking along +z at height 200 from 88 units before the wall: its top edge (55 units above the eye)
    // lands at 0.625 of the upper half of the view, rows 52 and 53; above it nothing is drawn. The camera is
    // far enough for the wall's patches to be coarse.
    const Pixel ground = {0, 255, 0};
    const Pixel sky = {0, 0, 0};
    drawFrom({32, 200, -40}, {32, 200, 0});
    EXPECT_EQ(pixel(32, 2), ground);
    EXPECT_EQ(pixel(32, 50), ground) << "below the wall's top";
    EXPECT_EQ(pixel(32, 56), sky) << "above the wall's top";
    EXPECT_EQ(pixel(2, 40), sky) << "beside the terrain";
    EXPECT_EQ(terrain->getPatch(2, 3).level, 3);

    // Close to the ground every nearby patch is at full detail and the wall still stands at the same place.
    drawFrom({32, 1, 20}, {32, 1, 21});
    EXPECT_EQ(terrain->getPatch(1, 1).level, 0);
    EXPECT_EQ(pixel(32, 36), ground) << "the wall";
    EXPECT_EQ(pixel(32, 2), ground);
}

TEST_F(TerrainAndSkyBoxGLTest, SkyBoxFollowsTheCameraAndShowsTheFaceItLooksAt) {
    const auto texture = [this](const char* name) {
        video::STextureDesc description;
        description.format = video::EPF_R5G6B5;
        description.width = 4;
        description.height = 4;
        return driver->createTexture(name, description);
    };
    const Ptr<vantor::scene::CSkyBoxSceneNode> sky(
        new vantor::scene::CSkyBoxSceneNode(driver.get(), texture("up"), texture("down"), texture("east"),
                                            texture("west"), texture("south"), texture("north"), -1));
    manager->getRootSceneNode()->addChild(sky);
    // Face f is drawn from vertex 4f on; each face its own colour.
    const std::array<float, 4> faceColors[6] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1},
                                                {1, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}};
    driver->colorOf = [&faceColors](const video::CPrimitiveStream& primitives) {
        return faceColors[primitives.firstVertex / 4];
    };
    const auto colorOfFace = [&faceColors](int face) {
        return Pixel{static_cast<uint8_t>(faceColors[face][0] * 255), static_cast<uint8_t>(faceColors[face][1] * 255),
                     static_cast<uint8_t>(faceColors[face][2] * 255)};
    };
    const struct {
        vector3df direction;
        int face;
    } views[] = {{{0, 0, -1}, 0}, {{1, 0, 0}, 1},     {{0, 0, 1}, 2},
                 {{-1, 0, 0}, 3}, {{0, 1, 0.01f}, 4}, {{0, -1, 0.01f}, 5}};
    for (const vector3df& position : {vector3df(0, 0, 0), vector3df(5000, -300, 1200)}) {
        for (const auto& view : views) {
            drawFrom(position, position + view.direction);
            EXPECT_EQ(pixel(32, 32), colorOfFace(view.face)) << "face " << view.face << " from " << position.X;
            EXPECT_EQ(pixel(10, 50), colorOfFace(view.face)) << "face " << view.face << " from " << position.X;
        }
    }
}

} // namespace
