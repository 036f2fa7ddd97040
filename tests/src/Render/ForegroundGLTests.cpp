// The game's frame on an engine device with the built-in effects, drawn onto a Mesa context and read back: a
// first-person foreground object stays visible in front of a wall that stands between it and the camera,
// because the foreground is drawn after the world in the depth range [0, 0.001].
#include "Scene/TGameData.h"

#include "tests/src/Render/SceneGLTest.h"

#include <gtest/gtest.h>

namespace {

using ForegroundGLTest = vesk::test::SceneGLTest;
using vantor::Ptr;
namespace scene = vantor::scene;

TEST_P(ForegroundGLTest, AForegroundCubeBehindAWallStaysVisible) {
    addMesh(square(20, 5), kRed);
    const Ptr<scene::CMeshSceneNode> box = addMesh(cube(1, 10), kGreen);
    TGameData foreground;
    foreground.flags = TGameData::FOREGROUND;
    for (const bool marked : {false, true}) {
        box->setGameData(marked ? &foreground : nullptr);
        drawFrame();
        EXPECT_EQ(pixelAt(32, 32), marked ? kGreen : kRed) << (marked ? "foreground" : "world");
        EXPECT_EQ(pixelAt(4, 4), kRed) << "the wall around it";
    }
    box->setGameData(nullptr);
}

INSTANTIATE_TEST_SUITE_P(ES, ForegroundGLTest,
                         ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2,
                                           platform::gl::EAGLRenderingAPI::OpenGLES1),
                         vantor::testing::apiName);

} // namespace
