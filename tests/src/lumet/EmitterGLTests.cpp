// Emitters drawn by the game's frame onto a Mesa context and read back: a white camera-facing particle at the
// centre of the view covers the pixels its corners project to.
#include "Render/CEffectsManager.h"
#include "lumet/CEmitterInstance.h"

#include "tests/src/Render/SceneGLTest.h"

#include <gtest/gtest.h>

namespace {

using EmitterGLTest = vesk::test::SceneGLTest;
using vantor::Ptr;

TEST_P(EmitterGLTest, AWhiteParticleCoversThePixelsOfItsCorners) {
    CEffectsManager effects;
    effects.CreateParticlePool();
    const Ptr<lumet::CEmitterInstance> node(new lumet::CEmitterInstance(true, -1, {0.0f, 0.0f, 10.0f}));
    manager->GetGlobalRoot()->addChild(node);
    node->InitRenderBuffers();
    // Untextured, so that the vertex colour alone shows.
    const Ptr<vantor::video::CMaterial> material = driver->getMaterialRendererManager()->createDefaultMaterial(0, nullptr);
    ASSERT_NE(material, nullptr);
    const uint16_t colour = material->getMaterialRenderer()->getParameterID("DiffuseColor");
    if (colour != vantor::video::CMaterialRenderer::kNoParameter) {
        material->setParameterCvtColor(colour, 0, vantor::video::SColor(kWhite));
    }
    node->SetMaterial(material);
    const uint8_t white[4] = {255, 255, 255, 255};
    node->SetColorStart(white);
    node->SetColorEnd(white);
    node->SetVelocity({});
    node->SetAlignToMotion(false);
    node->SetSizeX(4.0f);
    node->SetSizeY(4.0f);
    drawFrame();
    ASSERT_EQ(node->GetParticleCount(), 1);
    // Corners at x, y = +-2 and depth 10 project to +-0.2 of the half view: pixels 25.6 to 38.4 of 64.
    for (const int inside : {27, 32, 37}) {
        EXPECT_EQ(pixelAt(inside, 32), kWhite) << inside;
        EXPECT_EQ(pixelAt(32, inside), kWhite) << inside;
    }
    for (const int outside : {23, 41}) {
        EXPECT_NE(pixelAt(outside, 32), kWhite) << outside;
        EXPECT_NE(pixelAt(32, outside), kWhite) << outside;
    }
    node->remove();
}

INSTANTIATE_TEST_SUITE_P(ES, EmitterGLTest,
                         ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2,
                                           platform::gl::EAGLRenderingAPI::OpenGLES1),
                         vantor::testing::apiName);

} // namespace
