// The built-in renderers loaded from the generated "DefaultEffects.bdae" and its GLSL sources on real OpenGL ES
// 1.1 and 2.0 contexts (Mesa), drawn and read back; and an effect whose program is missing, which draws pink.
#include "tests/support/TempSandbox.h"
#include "tests/vantor/video/DefaultEffectsBundle.h"
#include "tests/vantor/video/GLDrawTest.h"
#include "tools/bdae/CBdaeWriter.h"
#include "tools/bdae/DefaultEffectsDatabase.h"
#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/EffectParameterTypes.h"
#include "vantor/task/CTaskRunner.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/E_DRIVER_FEATURE.h"
#include "vantor/video/IRenderTarget.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/STextureDesc.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace vantor;
using namespace vantor::video;
using vantor::testing::GLDrawTest;
using vantor::testing::rgb;
using W = tools::CBdaeWriter;

// A full-screen quad as a triangle strip, front-facing: positions and texture coordinates.
const GLDrawTest::Vertices kScreenQuad = {-1, 1, 0, 0, -1, -1, 0, 1, 1, 1, 1, 0, 1, -1, 1, 1};

class DefaultEffectsTest : public GLDrawTest {
protected:
    void SetUp() override {
        GLDrawTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        startDeviceOverBundle(sandbox.Bundle(), vantor::testing::writeDefaultEffectsBundle);
        manager = driver->getMaterialRendererManager();
    }

    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(sandbox.Bundle() / name, std::ios::binary) << bytes;
    }

    // A 1x1 texture of one colour.
    Ptr<ITexture> texture(const char* name, uint32_t color) {
        STextureDesc description;
        description.format = EPF_R8G8B8A8;
        description.width = 1;
        description.height = 1;
        Ptr<ITexture> made = driver->createTexture(name, description);
        EXPECT_NE(made, nullptr);
        if (made != nullptr) {
            *static_cast<uint32_t*>(made->lock(ITexture::kLockClientOnly, 0, 0)) = color;
            made->unlock();
            made->setMinFilter(ETFT_NEAREST);
            made->setMagFilter(ETFT_NEAREST);
        }
        return made;
    }

    // The colour goes to a float4 parameter (the programs) or a colour parameter (the fixed-function shaders).
    static bool setColor(CMaterial& material, uint16_t id, SColor color) {
        if (id == CMaterialRendererManager::kNoId) {
            return true;
        }
        if (material.getMaterialRenderer()->getParameter(id).valueType == ESPVT_COLOR) {
            return material.setParameterColor(id, 0, color);
        }
        const float value[4] = {color.getRed() / 255.0f, color.getGreen() / 255.0f, color.getBlue() / 255.0f,
                                color.getAlpha() / 255.0f};
        return material.setParameterVector4(id, 0, value);
    }

    void drawQuad(CMaterial& material) {
        const Ptr<IBuffer> quad = makeVertexBuffer(kScreenQuad);
        driver->setMaterial(&material, nullptr);
        driver->draw(makeStreams(quad, true).get(), primitives(EPT_TRIANGLE_STRIP, 4), nullptr);
    }

    tests::TempSandbox sandbox;
    CMaterialRendererManager* manager = nullptr;
};

TEST_P(DefaultEffectsTest, EveryBuiltInLoadsByIndexFromTheGeneratedFile) {
    const uint16_t first = manager->getDefaultRendererID(3, nullptr);
    ASSERT_NE(first, CMaterialRendererManager::kNoId);
    EXPECT_STREQ(manager->getMaterialRenderer(first)->getName(), "Unlit Non Textured No Depth");
    for (uint16_t index = 0; index < CMaterialRendererManager::kBuiltInCount; ++index) {
        const Ptr<CMaterialRenderer> renderer =
            manager->getMaterialRenderer(manager->getDefaultRendererID(index, nullptr));
        ASSERT_NE(renderer, nullptr) << index;
        EXPECT_STREQ(renderer->getName(), CMaterialRendererManager::getBuiltInNames()[index]);
        // The 2D driver's images (7 without alpha, 10 with) add a technique for split textures.
        EXPECT_EQ(renderer->getTechniqueCount(), index == 7 || index == 10 ? 2 : 1) << index;
    }
    // Every pass compiled and every parameter bound as the file says.
    for (const auto& message : sink->messages) {
        EXPECT_LT(message.level, ELL_WARNING) << message.text;
    }
}

TEST_P(DefaultEffectsTest, BuiltInsDrawTheirTexturesAndColours) {
    const Ptr<ITexture> green = texture("green", kGreen);
    const Ptr<ITexture> blue = texture("blue", kBlue);

    struct Case {
        uint16_t index;
        ITexture* texture;
        SColor color;
        uint32_t expected;
    };
    const SColor white(255, 255, 255, 255);
    const Case cases[] = {
        {5, green.get(), white, kGreen}, // "Unlit Textured"
        {12, blue.get(), white, kBlue},  // "Unlit Textured On Far": on the far plane, still in front of the clear
        {2, nullptr, SColor(255, 0, 0, 255), kRed}, // "Unlit Non Textured Blend Material Color"
        // "Unlit Textured Blend": green at half alpha over black.
        {6, green.get(), SColor(255, 255, 255, 128), rgb(0, 128, 0)},
        {11, blue.get(), white, kBlue}, // "Unlit Textured No Depth"
    };
    for (const Case& test : cases) {
        clear();
        const Ptr<CMaterial> material = manager->createDefaultMaterial(test.index, nullptr);
        ASSERT_NE(material, nullptr);
        const Ptr<CMaterialRenderer>& renderer = material->getMaterialRenderer();
        if (test.texture != nullptr) {
            ASSERT_TRUE(material->setParameterTexture(renderer->getParameterID("Texture0"), 0, test.texture));
        }
        ASSERT_TRUE(setColor(*material, renderer->getParameterID("DiffuseColor"), test.color));
        drawQuad(*material);
        const uint32_t pixel = pixelAt(32, 32);
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_NEAR(GLDrawTest::channel(pixel, channel), GLDrawTest::channel(test.expected, channel), 2)
                << renderer->getName() << " channel " << channel;
        }
    }
}

// Half of each texture by default: a program's mix, the fixed-function pipeline's interpolating second unit.
TEST_P(DefaultEffectsTest, TheLerpEffectMixesItsTwoTextures) {
    const Ptr<ITexture> red = texture("red", kRed);
    const Ptr<ITexture> blue = texture("blue", kBlue);
    const Ptr<CMaterial> material = manager->createDefaultMaterial(16, nullptr);
    ASSERT_NE(material, nullptr);
    const Ptr<CMaterialRenderer>& renderer = material->getMaterialRenderer();
    ASSERT_TRUE(material->setParameterTexture(renderer->getParameterID("Texture0"), 0, red.get()));
    ASSERT_TRUE(material->setParameterTexture(renderer->getParameterID("Texture1"), 0, blue.get()));
    clear();
    drawQuad(*material);
    const uint32_t pixel = pixelAt(32, 32);
    EXPECT_NEAR(channel(pixel, 0), 128, 2);
    EXPECT_NEAR(channel(pixel, 1), 0, 2);
    EXPECT_NEAR(channel(pixel, 2), 128, 2);
}

// Warm-up draws one point with the texture in built-in 17, leaves the picture and the current material as they
// were, and from another thread only queues the draw to the render thread.
TEST_P(DefaultEffectsTest, TextureWarmUpDrawsAPointAndLeavesThePictureAsItWas) {
    const Ptr<ITexture> green = texture("green", kGreen);
    const Ptr<CMaterial> current = manager->createDefaultMaterial(5, nullptr);
    driver->enableFeatures(EDF_TEXTURE_WARMUP, true);
    driver->setMaterial(current.get(), nullptr);
    clear();
    const auto calls = layer();
    driver->warmUpTexture(green.get(), 0);
    const char* drawArrays = "glDrawArrays";
    EXPECT_EQ(calls->count(drawArrays), 1);
    EXPECT_EQ(pixelAt(32, 32), kBlack);
    EXPECT_EQ(driver->getCurrentMaterial(), current.get());
    const Ptr<CMaterial> warmUp = manager->getMaterialInstance(manager->getDefaultRendererID(17, nullptr), false);
    Ptr<ITexture> held;
    EXPECT_TRUE(warmUp->getParameterTexture(warmUp->getMaterialRenderer()->getParameterID("texture2d"), 0, held));
    EXPECT_EQ(held, nullptr) << "the warm-up material lets the texture go";

    calls->resetCounts();
    std::thread([&] { driver->warmUpTexture(green.get(), 0); }).join();
    EXPECT_EQ(calls->count(drawArrays), 0);
    vantor::task::CTaskRunner().run(false);
    EXPECT_EQ(calls->count(drawArrays), 1);

    driver->enableFeatures(EDF_TEXTURE_WARMUP, false);
    calls->resetCounts();
    driver->warmUpTexture(green.get(), 0);
    EXPECT_EQ(calls->count(drawArrays), 0);
}

// A render target whose bind binds a texture, as a target that uploads its attachment would.
class TextureBindingTarget : public IRenderTarget {
public:
    TextureBindingTarget(IVideoDriver* driver, ITexture* texture)
        : IRenderTarget(driver, {64, 64}), m_texture(texture) {}
    void bind() override { m_texture->bind(); }
    void unbind() override {}

private:
    ITexture* m_texture;
};

// A texture uploaded by its own bind outside a draw is warmed up: one point more, and the picture stays. One
// first bound by a draw's material, or inside a render-target bind, is not; nor is one bound again unchanged.
TEST_P(DefaultEffectsTest, ATextureUploadedOutsideADrawIsWarmedUpOnce) {
    const char* drawArrays = "glDrawArrays";
    const Ptr<ITexture> green = texture("green", kGreen);
    ASSERT_NE(driver->getFeatures() & EDF_TEXTURE_WARMUP, 0u) << "the OpenGL ES drivers warm textures up";
    clear();
    const auto calls = layer();
    green->bind();
    EXPECT_EQ(calls->count(drawArrays), 1);
    EXPECT_EQ(pixelAt(32, 32), kBlack);
    green->bind();
    EXPECT_EQ(calls->count(drawArrays), 1);

    const Ptr<ITexture> blue = texture("blue", kBlue);
    const Ptr<CMaterial> material = manager->createDefaultMaterial(5, nullptr); // "Unlit Textured"
    ASSERT_TRUE(
        material->setParameterTexture(material->getMaterialRenderer()->getParameterID("Texture0"), 0, blue.get()));
    calls->resetCounts();
    drawQuad(*material);
    EXPECT_EQ(calls->count(drawArrays), 1);
    EXPECT_EQ(pixelAt(32, 32), kBlue);
    EXPECT_TRUE(blue->hasFlag(ITexture::EF_BOUND));

    const Ptr<ITexture> red = texture("red", kRed);
    calls->resetCounts();
    driver->pushRenderTarget(Ptr<IRenderTarget>(new TextureBindingTarget(driver, red.get())));
    driver->popRenderTarget();
    EXPECT_TRUE(red->hasFlag(ITexture::EF_BOUND));
    EXPECT_EQ(calls->count(drawArrays), 0);
}

TEST_P(DefaultEffectsTest, AnEffectWhoseProgramIsMissingGetsThePinkPass) {
    if (fixedFunction()) {
        GTEST_SKIP() << "fixed-function passes have no program files";
    }
    using namespace vantor::collada;
    tools::CBdaeWriter writer;
    const auto effects = writer.addTable<SEffect>(1);
    writer.set(effects[0], SEffect::id, "broken");
    writer.set(effects[0], SEffect::name, "broken");
    using Profile = TEffectProfile<SEffectPassGLES2>;
    const auto pass = writer.addTable<SEffectPassGLES2>(1);
    writer.set(pass[0], SEffectPassGLES2::vertexProgram, "missing.vert");
    writer.set(pass[0], SEffectPassGLES2::fragmentProgram, "missing.frag");
    const auto technique = writer.addTable<Profile::Technique>(1);
    writer.set(technique[0], Profile::Technique::name, "main");
    writer.set(technique[0], Profile::Technique::passes, pass);
    writer.set(writer.inlined(effects[0], SEffect::programmableProfile), Profile::techniques, technique);
    writer.set(writer.root(), SResRoot::effects, effects);
    write("broken.bdae", writer.write());

    const CColladaDatabase database("broken.bdae");
    const Ptr<CMaterialRenderer> renderer = database.constructEffect(driver, "broken");
    ASSERT_NE(renderer, nullptr);
    EXPECT_TRUE(logged("broken.bdae/broken/main/pass_0: shader creation failed"));
    EXPECT_TRUE(logged("Could not find shader, using pink wireframe..."));
    EXPECT_STREQ(renderer->getName(), "broken");
    EXPECT_EQ(renderer->getPass(0, 0)->shader, manager->getPinkShader());
}

// A material record of a built-in effect (kept in the effects file): its colour reaches the draw, a value of the
// wrong type or with too few elements is logged and skipped, and a technique value picks the technique.
TEST_P(DefaultEffectsTest, AMaterialRecordSetsItsValuesOnAMaterialOfItsEffect) {
    using namespace vantor::collada;
    tools::CBdaeWriter writer;
    const auto materials = writer.addTable<SMaterial>(1);
    writer.set(materials[0], SMaterial::id, "paint");
    writer.set(materials[0], SMaterial::externalEffectFile, "DefaultEffects.bdae");
    writer.set(materials[0], SMaterial::effectReference, "#Unlit Non Textured Blend Material Color");
    writer.set(materials[0], SMaterial::effectIndex, -1);
    const auto parameters = writer.addTable<SMaterialParameter>(3);
    const auto one = writer.addBytes(std::string("\x01\0\0\0", 4));
    const auto addParameter = [&](int32_t i, const char* name, int32_t type, const std::string& values,
                                  W::SPlace dimensions) {
        writer.set(parameters[i], SMaterialParameter::name, name);
        writer.set(parameters[i], SMaterialParameter::valueType, type);
        writer.set(parameters[i], SMaterialParameter::dimensions, dimensions);
        writer.set(parameters[i], SMaterialParameter::values, writer.addBytes(values));
    };
    const float red[4] = {1, 0, 0, 1};
    addParameter(0, "DiffuseColor", EEPT_SAMPLER2D, std::string(20, '\xFF'), one);
    addParameter(1, "DiffuseColor", EEPT_FLOAT4, std::string(reinterpret_cast<const char*>(red), 16), one);
    addParameter(2, "DiffuseColor", EEPT_FLOAT4, std::string(16, '\0'), writer.addBytes(std::string(4, '\0')));
    writer.set(materials[0], SMaterial::parameters, parameters);
    writer.set(writer.root(), SResRoot::materials, materials);
    write("paint.bdae", writer.write());

    const CColladaDatabase database("paint.bdae");
    const Ptr<CMaterial> material =
        database.getFactory()->createMaterial(database, driver, database.findMaterial("paint"), nullptr);
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->getMaterialRenderer()->getName(), "Unlit Non Textured Blend Material Color");
    EXPECT_TRUE(sink->contains(std::string("parameter type mismatch when setting \"paint/DiffuseColor\": want ") +
                               (fixedFunction() ? "color" : "float4") + ", got sampler2D"));
    EXPECT_TRUE(sink->contains("Not enough elements in parameter array \"paint/DiffuseColor\""));
    clear();
    drawQuad(*material);
    EXPECT_EQ(pixelAt(32, 32), kRed);
}

INSTANTIATE_TEST_SUITE_P(Drivers, DefaultEffectsTest,
                         ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES1,
                                           platform::gl::EAGLRenderingAPI::OpenGLES2),
                         vantor::testing::apiName);

} // namespace
