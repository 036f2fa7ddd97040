// The irradiance of a level's volumes reaches the materials of the nodes drawn: the OpenGL ES 2.0 driver asks
// its irradiance manager for the constants at the centre of the drawn node's world box.
#include "tests/support/TempSandbox.h"
#include "tests/vantor/video/GLDrawTest.h"
#include "tools/vantor/IrradianceFileWriter.h"
#include "vantor/irradiance/CIrradianceManager.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICullingDataConsumer.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/video/CGLSLShaderManager.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRendererManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

using namespace vantor;
using namespace vantor::video;
using tools::IrradianceFileWriter;
using vantor::testing::GLDrawTest;
using vantor::testing::memorySource;

// A node that draws one clip-space quad with its material when the scene draws its entry; its box is a unit
// cube around its position.
class IrradianceQuadNode : public scene::ISceneNode {
public:
    IrradianceQuadNode(GLDrawTest& test, const core::vector3df& position, float left, float right)
        : ISceneNode(-1, position, {}, {1, 1, 1}), m_test(test), m_left(left), m_right(right) {}

    const core::aabbox3df& getBoundingBox() const override { return m_box; }
    Ptr<ISceneNode> clone() override { return nullptr; }
    void getCullingData(scene::ICullingDataConsumer& consumer) override { consumer.consume(this, nullptr); }
    void renderInternal(void* /*renderData*/) override {
        IVideoDriver& driver = *m_test.driver;
        driver.setMaterial(material.get(), nullptr);
        const Ptr<IBuffer> quad = m_test.makeVertexBuffer({m_left, -1, m_right, -1, m_left, 1, m_right, 1});
        driver.draw(m_test.makeStreams(quad, false).get(), GLDrawTest::primitives(EPT_TRIANGLE_STRIP, 4), nullptr);
    }

    Ptr<CMaterial> material;

private:
    GLDrawTest& m_test;
    float m_left;
    float m_right;
    core::aabbox3df m_box{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
};

class GLES2IrradianceTest : public GLDrawTest {
protected:
    // A material whose colour is the constant terms of the red, green and blue irradiance.
    Ptr<CMaterial> makeIrradianceMaterial() {
        auto* shaders = dynamic_cast<CGLSLShaderManager*>(driver->getShaderManager());
        const Ptr<IShader> shader = shaders->loadShader(
            "irradiance", "irradiance.vert", "", "irradiance.frag", "",
            memorySource("v", "attribute vec2 position;\n"
                              "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n"),
            memorySource("f", "precision mediump float;\n"
                              "uniform vec4 ird_cAr;\nuniform vec4 ird_cAg;\nuniform vec4 ird_cAb;\n"
                              "void main() { gl_FragColor = vec4(ird_cAr.w, ird_cAg.w, ird_cAb.w, 1.0); }\n"));
        if (shader == nullptr) {
            return nullptr;
        }
        CMaterialRendererManager& manager = *driver->getMaterialRendererManager();
        manager.beginMaterialRenderer("irradiance", true);
        manager.beginTechnique("main", true);
        manager.addRenderPass(shader.get(), detail::renderpass::SRenderState());
        manager.endTechnique(true, 0);
        return CMaterial::allocate(manager.getMaterialRenderer(manager.endMaterialRenderer()), "irradiance");
    }

    // One volume along x from 0 to 4, a grid point per unit: the constant red term of point i is i·step, green
    // and blue stay 0 and 1 (in shader-constant units).
    static std::string writeVolumes(float step) {
        const float perUnit = 2.0f * std::sqrt(std::numbers::pi_v<float>); // undoes the constant-term factor
        IrradianceFileWriter writer;
        writer.add(IrradianceFileWriter::makeVolume(
            {0, 0, 0}, {4, 0, 0}, 1.0f, 0.0f, 1, [=](int32_t, int32_t i, int32_t, int32_t) {
                irradiance::CIrradiancePoint point;
                point.clear();
                point.setCoefficient(0, 0, static_cast<float>(i) * step * perUnit);
                point.setCoefficient(2, 0, perUnit);
                return point;
            }));
        return writer.write();
    }
};

TEST_P(GLES2IrradianceTest, EachNodeDrawsWithTheIrradianceAtTheCentreOfItsBox) {
    const tests::TempSandbox sandbox;
    const std::string file = sandbox.Write("level_1.irr", writeVolumes(0.2f)).string();
    irradiance::CIrradianceManager* irradiance = driver->getIrradianceManager();
    irradiance->load(file.c_str());
    ASSERT_EQ(irradiance->getVolumes().size(), 1u);

    const Ptr<CMaterial> material = makeIrradianceMaterial();
    ASSERT_NE(material, nullptr);
    // The left node's box is centred at x = 1, the right one's at x = 3: red 0.2 and 0.6.
    const Ptr<IrradianceQuadNode> left(new IrradianceQuadNode(*this, {1, 0, 0}, -1, 0));
    const Ptr<IrradianceQuadNode> right(new IrradianceQuadNode(*this, {3, 0, 0}, 0, 1));
    scene::CSceneManager& scene = *device->getSceneManager();
    for (const Ptr<IrradianceQuadNode>& node : {left, right}) {
        node->material = material;
        scene.getRootSceneNode()->addChild(node);
        node->updateAbsolutePosition();
        scene.registerNodeForRendering(node.get(), nullptr, nullptr, nullptr, scene::ESNRP_SOLID, nullptr, 0);
    }
    scene.drawAll(nullptr, true, true);
    driver->setMaterial(nullptr, nullptr);

    const auto near = [](uint32_t pixel, uint8_t red) {
        return std::abs(static_cast<int>(pixel & 0xFF) - red) <= 2 && ((pixel >> 8) & 0xFF) == 0 &&
               ((pixel >> 16) & 0xFF) == 0xFF;
    };
    EXPECT_PRED2(near, pixelAt(16, 32), 51);
    EXPECT_PRED2(near, pixelAt(48, 32), 153);

    // Outside the draw of an entry the scene names no source; the coefficients of the last one stay.
    EXPECT_EQ(scene.getIrradianceSource(), nullptr);
    left->remove();
    right->remove();
}

INSTANTIATE_TEST_SUITE_P(ES2, GLES2IrradianceTest, ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2),
                         vantor::testing::apiName);

} // namespace
