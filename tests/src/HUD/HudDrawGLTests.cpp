// The 3-D HUD drawn on Mesa and read back: its weapons node shows at its projected place over the cleared
// world, and a world pass drawn after it shows nothing of the HUD.
#include "HudSceneFixture.h"

#include "vantor/collada/CColladaFactory.h"

#include "tests/src/Objects/RenderTestScene.h"
#include "tests/support/GLTestContext.h"
#include "tests/vantor/scene/GLSceneTestDriver.h"

#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/video/detail/CProgrammableGLFunctionPointerSet.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

constexpr int kViewSize = 64;
const std::array<uint8_t, 3> kCleared = {0, 0, 0};
const std::array<uint8_t, 3> kMeshColour = {255, 255, 0};

// The sandbox's device with the GL driver: scene files build their materials for it.
class GLBundleDevice : public tests::BundleDevice {
public:
    GLBundleDevice(bkf::Fs& fs, vantor::video::IVideoDriver* driver) : BundleDevice(fs) { m_videoDriver = driver; }
};

// Every material of the scenes is the test renderer's, drawn in yellow.
class YellowMaterialFactory : public vantor::collada::CColladaFactory {
public:
    vantor::Ptr<vantor::video::CMaterial> createMaterial(const vantor::collada::CColladaDatabase& /*database*/,
                                                         vantor::video::IVideoDriver* /*driver*/,
                                                         const vantor::collada::TResRef<vantor::collada::SMaterial>&,
                                                         vantor::collada::CRootSceneNode* /*root*/) override {
        constexpr float kYellow[4] = {1, 1, 0, 1};
        return vesk::test::makeAnimatedMaterial(kYellow);
    }
};

class HudDrawGLTest : public hudtest::HudSceneTest {
protected:
    vantor::Ptr<vantor::video::CNullDriver> MakeDriver() override {
        context = tests::GLTestContext::create(platform::gl::EAGLRenderingAPI::OpenGLES2, kViewSize, kViewSize);
        if (context == nullptr) {
            return HudSceneTest::MakeDriver();
        }
        gl = &vantor::video::detail::CProgrammableGLFunctionPointerSet::functions();
        gl->viewport(0, 0, kViewSize, kViewSize);
        vantor::collada::CColladaFactory::setDefault(&factory);
        const vantor::Ptr<vantor::video::CNullDriver> made(new vesk::test::GLSceneTestDriver(*gl, kViewSize));
        SetEngineDevice(vantor::Ptr<vantor::CDevice>(new GLBundleDevice(fs, made.get())));
        return made;
    }
    void TearDown() override {
        if (worldCamera) {
            scene->setActiveCamera(nullptr);
            worldCamera->remove();
        }
        HudSceneTest::TearDown();
        vantor::collada::CColladaFactory::setDefault(nullptr);
    }

    // The pixel at (x, y) from the top-left corner.
    std::array<uint8_t, 3> Pixel(int x, int y) const { return vesk::test::readPixelRGB(*gl, x, kViewSize - 1 - y); }

    YellowMaterialFactory factory;
    std::unique_ptr<tests::GLTestContext> context;
    const vantor::video::detail::SGLFunctions* gl = nullptr;
    vantor::Ptr<vantor::scene::CCameraSceneNode> worldCamera;
};

TEST_F(HudDrawGLTest, TheHudDrawsOverTheWorldAndNeverInTheWorldsPass) {
    if (context == nullptr) {
        GTEST_SKIP() << "no EGL display on this machine";
    }
    SetViewport(kViewSize, kViewSize);
    hudtest::SHudScene hudScene;
    hudScene.weaponsSquare = true;
    WriteLibrary(hudScene);
    ASSERT_TRUE(Build());
    // The world's camera sees what the HUD's sees: from the origin along +y with the same field of view.
    worldCamera = new vantor::scene::CCameraSceneNode(-1, {0, 0, 0}, {0, 1, 0});
    worldCamera->setUpVector({0, 0, 1});
    worldCamera->setFovy(1.2f);
    worldCamera->setAspect(1.0f);
    scene->GetGlobalRoot()->addChild(worldCamera);
    scene->setActiveCamera(worldCamera);

    // The frame draws the world first, then the HUD over it. On a square view the weapons node stands at
    // (124.6, 222.7, 125.3): 0.818 of the half width right of the centre and 0.823 of the half height above it,
    // each ray seen through tan(0.6) = 0.684; its square is about 4 pixels wide.
    scene->DrawAll(nullptr, false);
    driver->clearBuffers(vantor::video::ECB_COLOR);
    hud->Draw();
    EXPECT_EQ(Pixel(58, 6), kMeshColour);
    EXPECT_EQ(Pixel(50, 6), kCleared) << "beside the square";
    EXPECT_EQ(scene->getActiveCamera(), worldCamera) << "the world's camera is active again";

    driver->clearBuffers(vantor::video::ECB_COLOR);
    scene->DrawAll(nullptr, false);
    EXPECT_EQ(Pixel(58, 6), kCleared) << "the world's pass leaves the hidden HUD out";
}

} // namespace
