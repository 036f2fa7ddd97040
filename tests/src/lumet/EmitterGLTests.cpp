// Emitters drawn by the game's frame onto a Mesa context and read back: a white camera-facing particle at the
// centre of the view covers the pixels its corners project to; a refracting emitter shows the screen copy.
#include "Render/CEffectsManager.h"
#include "Render/CPostEffectManager.h"
#include "Scene/TGameData.h"
#include "lumet/CEmitterInstance.h"
#include "lumet/EmitterShapes.h"
#include "lumet/SEmitterDefinition.h"

#include "tests/src/Render/PostEffectsBundle.h"
#include "tests/src/Render/PostEffectsHost.h"
#include "tests/src/Render/SceneGLTest.h"
#include "tools/bdae/DefaultEffectsDatabase.h"

#include "vantor/collada/EffectParameterTypes.h"
#include "vantor/video/E_SHADER_PARAMETER_SEMANTIC.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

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

// The refracting effect "Refract" of "Refract.bdae": a fragment shows the screen copy ("ScreenTexture") at its own
// place mirrored left to right, so that what it shows can only come from the copy. Its place on the copy is where
// its clip position lands, scaled by "size".
constexpr const char* kRefractVertexSource = R"(attribute highp vec4 Vertex;
uniform highp mat4 WorldViewProjectionMatrix;
uniform mediump vec2 size;
varying mediump vec2 vScreen;
void main(void)
{
    gl_Position = WorldViewProjectionMatrix * Vertex;
    vScreen = (0.5 + 0.5 * gl_Position.xy / gl_Position.w) * size;
}
)";
constexpr const char* kRefractFragmentSource = R"(precision mediump float;
uniform sampler2D ScreenTexture;
varying mediump vec2 vScreen;
void main(void)
{
    gl_FragColor = texture2D(ScreenTexture, vec2(1.0 - vScreen.x, vScreen.y));
}
)";

std::string FloatBytes(std::initializer_list<float> values) {
    std::string bytes;
    for (const float value : values) {
        bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    return bytes;
}

// The post effects' bundle and the refracting effect with its sources.
void WriteRefractionBundle(const std::filesystem::path& bundle) {
    vesk::test::writePostEffectsBundle(bundle);
    using namespace vantor::collada;
    tools::CBdaeWriter writer;
    const auto effects = writer.addTable<SEffect>(1);
    const uint32_t samplerWords[5] = {0xFFFFFFFFu, 255, 255, 0, 0};
    const std::vector<tools::SEffectParameterSource> parameters{
        {"ScreenTexture", EEPT_SAMPLER2D, vantor::video::ESPS_TEXTURE,
         std::string(reinterpret_cast<const char*>(samplerWords), sizeof samplerWords)},
        {"size", EEPT_FLOAT2, vantor::video::ESPS_CONSTANT, FloatBytes({0.0f, 0.0f})}};
    tools::AddProgrammableEffect(writer, effects[0], "Refract", "Refract.vert", "Refract.frag", "", parameters, {});
    writer.set(writer.root(), SResRoot::effects, effects);
    std::ofstream(bundle / "Refract.bdae", std::ios::binary) << writer.write();
    std::ofstream(bundle / "Refract.vert", std::ios::binary) << kRefractVertexSource;
    std::ofstream(bundle / "Refract.frag", std::ios::binary) << kRefractFragmentSource;
}

// The game's frame with the level's post-effect manager, whose first target holds the screen copy.
class RefractingEmitterGLTest : public vesk::test::SceneGLTest {
protected:
    void SetUp() override {
        setUpScene(WriteRefractionBundle);
        if (IsSkipped()) {
            return;
        }
        if (fixedFunction()) {
            GTEST_SKIP() << "the screen copy is sampled by a GLSL program";
        }
        postEffects = std::make_unique<CPostEffectManager>();
        postEffects->Setup(manager.get(), 64, 64);
        host.postEffects = postEffects.get();
    }
    void TearDown() override {
        host.postEffects = nullptr;
        postEffects.reset();
        SceneGLTest::TearDown();
    }

    vesk::test::PostEffectsHost host;
    std::unique_ptr<CPostEffectManager> postEffects;
};

// An emitter of the refraction layer whose material samples the screen copy: its particle shows the copy of the
// frame drawn so far (here mirrored left to right by the effect), the rest of the view shows the scene as it is.
TEST_P(RefractingEmitterGLTest, ARefractingParticleShowsTheScreenCopy) {
    CEffectsManager effects;
    effects.CreateParticlePool();
    // A wall behind the emitter in four quarters as the camera sees them (its left is +x): red top left, green top
    // right, blue bottom left, white bottom right.
    const uint32_t colours[2][2] = {{kRed, kGreen}, {kBlue, kWhite}};
    addQuarteredWall(colours, 20);

    lumet::SEmitterDefinition definition;
    definition.materialFile = "effects\\Refract.bdae";
    definition.materialName = "Refract";
    lumet::SMaterialParameter screen;
    screen.name = "ScreenTexture";
    screen.parameterClass = lumet::SMaterialParameter::kTextureClass;
    definition.materialParameters = {screen};
    definition.shape = Ptr<lumet::IEmitterShape>(new lumet::CPointShape);
    definition.rateMin = definition.rateMax = 10;
    definition.durationMin = definition.durationMax = -1;
    definition.repeatDelayMin = definition.repeatDelayMax = -1;
    definition.renderType = 1;
    definition.axisMode = 1;
    definition.sizeX = definition.sizeY = 4.0f;
    definition.lifeMin = definition.lifeMax = 2000;
    std::fill(std::begin(definition.colorStart), std::end(definition.colorStart), 255);
    std::fill(std::begin(definition.colorEnd), std::end(definition.colorEnd), 255);
    definition.frames = {{0.0f, 1.0f, 1.0f, 0.0f}};
    definition.renderingLayer = lumet::CEmitterInstance::kRefractionLayer;
    // With the screen-texture mask the material takes the copy as it is made; without it the registration binds it.
    for (const int32_t mask : {1, 0}) {
        definition.screenTextureMask = mask;
        const Ptr<lumet::CEmitterInstance> node(new lumet::CEmitterInstance(true, -1, {0.0f, 0.0f, 10.0f}));
        manager->GetGlobalRoot()->addChild(node);
        node->InitRenderBuffers();
        node->ApplyDefinition(definition);
        ASSERT_NE(node->GetMaterial(), nullptr);
        ASSERT_NE(node->GetMaterial()->getMaterialRenderer()->getParameterID("ScreenTexture"),
                  vantor::video::CMaterialRenderer::kNoParameter);
        node->SetVelocity({});
        node->SetAlignToMotion(false);

        drawFrame();
        ASSERT_EQ(node->GetParticleCount(), 1) << mask;
        // The particle covers pixels 25.6 to 38.4 of 64 each way (corners at +-2 at depth 10): each of its
        // quarters shows the copy's quarter on the other side, while outside it the wall shows as it is.
        for (const int row : {0, 1}) {
            for (const int column : {0, 1}) {
                const int x = column == 0 ? 28 : 36;
                const int y = row == 0 ? 28 : 36;
                EXPECT_EQ(pixelAt(x, y), colours[row][1 - column]) << x << ", " << y << " mask " << mask;
                const int outsideX = column == 0 ? 20 : 44;
                const int outsideY = row == 0 ? 20 : 44;
                EXPECT_EQ(pixelAt(outsideX, outsideY), colours[row][column]) << outsideX << ", " << outsideY;
            }
        }
        const auto* data = static_cast<const TGameData*>(node->getGameData());
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->flags & (TGameData::SCREEN_COPY | TGameData::SCREEN_COPY_ORDER),
                  static_cast<uint32_t>(TGameData::SCREEN_COPY | TGameData::SCREEN_COPY_ORDER));
        EXPECT_FALSE(postEffects->IsEffectEnabled(CPostEffectManager::EPE_COPY)) << "the frame switched its copy off";
        node->remove();
    }
}

INSTANTIATE_TEST_SUITE_P(ES, RefractingEmitterGLTest, ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2),
                         vantor::testing::apiName);

} // namespace
