// The sky box on an engine device with the built-in effects of the generated "DefaultEffects.bdae": its faces
// drawn by the scene manager with "Unlit Textured On Far", and the face an orthogonal camera looks at drawn as a
// 2D image through the device's 2D driver. Read back from Mesa.
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/CSkyBoxSceneNode.h"
#include "vantor/video/CMaterialRendererManager.h"

#include "tests/support/TempSandbox.h"
#include "tests/vantor/video/DefaultEffectsBundle.h"
#include "tests/vantor/video/GLDrawTest.h"

#include <gtest/gtest.h>

#include <array>
#include <numbers>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;
using vantor::core::vector3df;
using vantor::testing::GLDrawTest;
using vantor::testing::rgb;

constexpr uint32_t kYellow = rgb(255, 255, 0);
constexpr uint32_t kCyan = rgb(0, 255, 255);
constexpr uint32_t kMagenta = rgb(255, 0, 255);
// Face f's colour.
constexpr std::array<uint32_t, 6> kFaceColors = {
    GLDrawTest::kRed, GLDrawTest::kGreen, GLDrawTest::kBlue, kYellow, kCyan, kMagenta};

class SkyBoxOnDeviceGLTest : public GLDrawTest {
protected:
    void SetUp() override {
        GLDrawTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        startDeviceOverBundle(sandbox.Bundle(), vantor::testing::writeDefaultEffectsBundle);
        manager = device->getSceneManager();
        ASSERT_NE(manager, nullptr);
        camera = new scene::CCameraSceneNode(1, {0, 0, 0}, {0, 0, 1});
        camera->setFovy(std::numbers::pi_v<float> / 2);
        camera->setAspect(1.0f);
        manager->getRootSceneNode()->addChild(camera);
        manager->setActiveCamera(camera);
    }
    void TearDown() override {
        if (manager != nullptr) {
            manager->setActiveCamera(nullptr);
            manager->getRootSceneNode()->removeAll();
        }
        camera = nullptr;
        manager = nullptr;
        GLDrawTest::TearDown();
    }

    // A texture of the texels in a row, sampled nearest.
    Ptr<ITexture> texture(const char* name, const std::vector<uint32_t>& texels) {
        STextureDesc description;
        description.format = EPF_R8G8B8A8;
        description.width = static_cast<uint32_t>(texels.size());
        description.height = 1;
        Ptr<ITexture> made = driver->createTexture(name, description);
        EXPECT_NE(made, nullptr);
        if (made != nullptr) {
            std::copy(texels.begin(), texels.end(),
                      static_cast<uint32_t*>(made->lock(ITexture::kLockClientOnly, 0, 0)));
            made->unlock();
            made->setMinFilter(ETFT_NEAREST);
            made->setMagFilter(ETFT_NEAREST);
        }
        return made;
    }

    // The sky box with face f's texture made of texelsOf(f), the textures handed over in the constructor's order.
    template <class Texels> Ptr<scene::CSkyBoxSceneNode> addSkyBox(Texels texelsOf) {
        std::array<Ptr<ITexture>, 6> faces;
        for (uint32_t face = 0; face < 6; ++face) {
            faces[face] = texture(("face" + std::to_string(face)).c_str(), texelsOf(face));
        }
        const Ptr<scene::CSkyBoxSceneNode> sky(
            new scene::CSkyBoxSceneNode(driver, faces[4], faces[5], faces[1], faces[3], faces[0], faces[2], -1));
        manager->getRootSceneNode()->addChild(sky);
        return sky;
    }

    void drawLookingAlong(const vector3df& position, const vector3df& direction) {
        camera->setPosition(position);
        camera->setTarget(position + direction);
        clear();
        manager->onAnimate(16.0f, false);
        manager->drawAll(nullptr, false, true);
        ASSERT_EQ(functions().getError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    tests::TempSandbox sandbox;
    scene::CSceneManager* manager = nullptr;
    Ptr<scene::CCameraSceneNode> camera;
};

TEST_P(SkyBoxOnDeviceGLTest, FacesDrawWithTheUnlitOnFarEffectBeyondTheFarPlane) {
    const Ptr<scene::CSkyBoxSceneNode> sky =
        addSkyBox([](uint32_t face) { return std::vector<uint32_t>{kFaceColors[face]}; });
    const char* const onFar = CMaterialRendererManager::getBuiltInNames()[12];
    for (uint32_t face = 0; face < 6; ++face) {
        const Ptr<CMaterial> material = sky->getMaterial(face);
        ASSERT_NE(material, nullptr);
        const CMaterialRenderer& renderer = *material->getMaterialRenderer();
        EXPECT_STREQ(renderer.getName(), onFar);
        Ptr<ITexture> faceTexture;
        ASSERT_TRUE(material->getParameterTexture(renderer.getParameterIDBySemantic(ESPS_TEXTURE), 0, faceTexture));
        ASSERT_NE(faceTexture, nullptr);
        EXPECT_EQ(faceTexture->getName(), ("face" + std::to_string(face)).c_str());
        EXPECT_EQ(faceTexture->getWrap(0), ETW_CLAMP_TO_EDGE);
    }

    // The box is 10 units away, twice the far distance: only a draw on the far plane itself shows it. The
    // corners of a 90 degree view still look at the same face.
    camera->setZNear(1.0f);
    camera->setZFar(5.0f);
    const struct {
        vector3df direction;
        uint32_t face;
    } views[] = {{{0, 0, -1}, 0}, {{1, 0, 0}, 1},     {{0, 0, 1}, 2},
                 {{-1, 0, 0}, 3}, {{0, 1, 0.01f}, 4}, {{0, -1, 0.01f}, 5}};
    for (const vector3df& position : {vector3df(0, 0, 0), vector3df(4000, -300, 1200)}) {
        for (const auto& view : views) {
            drawLookingAlong(position, view.direction);
            EXPECT_EQ(pixelAt(32, 32), kFaceColors[view.face]) << "face " << view.face << " from " << position.X;
            EXPECT_EQ(pixelAt(2, 61), kFaceColors[view.face]) << "face " << view.face << " from " << position.X;
        }
    }
}

TEST_P(SkyBoxOnDeviceGLTest, AnOrthogonalCameraSeesTheFaceItLooksAtOverTheWholeTarget) {
    // Each face: its colour on the left half, white on the right, so the whole texture spans the target.
    const Ptr<scene::CSkyBoxSceneNode> sky = addSkyBox([](uint32_t face) {
        return std::vector<uint32_t>{kFaceColors[face], kWhite};
    });
    core::matrix4 orthogonal;
    orthogonal[0] = 0.1f;
    orthogonal[5] = 0.1f;
    orthogonal[10] = 0.01f;
    camera->setProjectionMatrix(orthogonal, true);
    const struct {
        vector3df direction;
        uint32_t face;
    } views[] = {{{0, 1, 0}, 4}, {{0, -1, 0}, 5}, {{1, 0, 0}, 0},       {{-1, 0, 0}, 2},
                 {{0, 0, 1}, 1}, {{0, 0, -1}, 3}, {{0.5f, 0.5f, 0}, 0}, {{0.2f, -0.3f, 0.9f}, 1}};
    for (const auto& view : views) {
        drawLookingAlong({300, 20, -50}, view.direction);
        EXPECT_EQ(pixelAt(0, 0), kFaceColors[view.face]) << "face " << view.face;
        EXPECT_EQ(pixelAt(20, 40), kFaceColors[view.face]) << "face " << view.face;
        EXPECT_EQ(pixelAt(40, 20), kWhite) << "face " << view.face;
        EXPECT_EQ(pixelAt(62, 63), kWhite) << "face " << view.face;
    }

    // A face without a texture shows nothing until its material gets one.
    const Ptr<scene::CSkyBoxSceneNode> bare(
        new scene::CSkyBoxSceneNode(driver, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, -1));
    sky->remove();
    manager->getRootSceneNode()->addChild(bare);
    drawLookingAlong({0, 0, 0}, {0, 1, 0});
    EXPECT_EQ(pixelAt(20, 40), kBlack);
    const Ptr<CMaterial> top = bare->getMaterial(4);
    ASSERT_TRUE(top->setParameterTexture(top->getMaterialRenderer()->getParameterIDBySemantic(ESPS_TEXTURE), 0,
                                         texture("late", {kCyan}).get()));
    drawLookingAlong({0, 0, 0}, {0, 1, 0});
    EXPECT_EQ(pixelAt(20, 40), kCyan);
}

INSTANTIATE_TEST_SUITE_P(ES2, SkyBoxOnDeviceGLTest, ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2),
                         vantor::testing::apiName);

} // namespace
