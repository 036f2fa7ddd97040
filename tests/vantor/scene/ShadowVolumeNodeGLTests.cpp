// A shadow-volume node in a scene drawn by the scene manager on Mesa: its two passes count the volumes into
// the stencil buffer and the shadow quad darkens exactly the ground its caster shades. The test driver plays
// the effect's part: the first-pass technique counts front faces up, the second back faces down.
#include "vantor/core/startup.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CMesh.h"
#include "vantor/scene/CMeshSceneNode.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/CShadowVolumeEffect.h"
#include "vantor/scene/CShadowVolumeSceneNode.h"
#include "vantor/video/detail/CProgrammableGLFunctionPointerSet.h"

#include "tests/support/GLTestContext.h"
#include "tests/vantor/scene/GLSceneTestDriver.h"
#include "tests/vantor/scene/SceneTestMeshes.h"
#include "tools/vantor/TriangleMeshes.h"

#include <gtest/gtest.h>

#include <array>
#include <numbers>

namespace {

using vantor::Ptr;
using vantor::core::vector3df;
using vantor::scene::CShadowVolumeEffect;
using vantor::video::detail::SGLFunctions;

// Width and height of the square target; the pixel positions probed in the test are worked out
// from it.
constexpr int kShadowNodeTargetSize = 64;

// Adds the stencil work to the scene test driver. A frame needs clearBuffers() first to zero the
// counts, then the volume draws that change them in drawImpl(), and last drawFullScreenQuad(),
// which paints wherever a count is left.
class StencilShadowTestDriver : public vesk::test::GLSceneTestDriver {
public:
    explicit StencilShadowTestDriver(const SGLFunctions& gl) : GLSceneTestDriver(gl, kShadowNodeTargetSize), m_gl(gl) {}

    // Ignores the mask and clears colour, depth and stencil together, since the test asks for
    // colour only but needs all three fresh. GL applies the write masks to clears as well, so they
    // are opened first; setColorWrites(false) may have left them shut.
    void clearBuffers(uint32_t /*buffers*/) override {
        m_gl.clearColor(0, 0, 0, 1);
        m_gl.clearDepthf(1);
        m_gl.clearStencil(0);
        m_gl.colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        m_gl.depthMask(GL_TRUE);
        m_gl.stencilMask(0xFF);
        m_gl.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        m_gl.enable(GL_DEPTH_TEST);
        m_gl.depthFunc(GL_LESS);
    }
    // Depth writes are switched along with colour. Volumes drawn with depth writes on would hide
    // later volume faces and spoil the count against the scene's own depth.
    void setColorWrites(bool on) override {
        m_gl.colorMask(on, on, on, on);
        m_gl.depthMask(on);
    }
    void drawImpl(const vantor::video::CVertexStreams* streams, const vantor::video::CPrimitiveStream& primitives,
                  vantor::video::CDriverBinding** binding) override {
        const vantor::video::CMaterial* material = getCurrentMaterial();
        // A volume is recognised by its material being the very object the effect hands out; every
        // other draw passes through with no stencil or culling set.
        const bool shadow = material != nullptr && material == CShadowVolumeEffect::getMaterial().get();
        if (shadow) {
            const bool first = material->getTechnique() ==
                               CShadowVolumeEffect::getTechnique(CShadowVolumeEffect::ET_DEPTH_PASS_FIRST_PASS);
            m_gl.enable(GL_STENCIL_TEST);
            m_gl.stencilFunc(GL_ALWAYS, 0, 0xFF);
            // Only faces that pass the depth test count. The wrapping operations keep the sum
            // right in either order: 0 counted down becomes 255, and counting up brings it back to
            // 0, where a clamped 0 would end at 1.
            m_gl.stencilOp(GL_KEEP, GL_KEEP, first ? GL_INCR_WRAP : GL_DECR_WRAP);
            m_gl.enable(GL_CULL_FACE);
            // Culling back faces leaves the front ones to count up, and the second pass does the
            // reverse. Ground inside the volume gets +1 from the face before it, while the face
            // behind it fails the depth test, so 1 remains. Ground beyond the volume gets +1 and
            // -1, which is 0.
            m_gl.cullFace(first ? GL_BACK : GL_FRONT);
            ++volumeDraws;
        }
        GLSceneTestDriver::drawImpl(streams, primitives, binding);
        // Switched off after every draw, so the state of a volume does not reach the next mesh.
        m_gl.disable(GL_CULL_FACE);
        m_gl.disable(GL_STENCIL_TEST);
    }
    // Paints the shadowed area red.
    void drawFullScreenQuad(const vantor::video::SColor (&)[4]) override {
        m_gl.enable(GL_STENCIL_TEST);
        // Passes only where a count is left over, and the operations below keep the counts as they
        // are.
        m_gl.stencilFunc(GL_NOTEQUAL, 0, 0xFF);
        m_gl.stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        // The quad has to cover the shadowed pixels whatever depth the scene has left there.
        m_gl.disable(GL_DEPTH_TEST);
        // With all three transforms at identity, the corners from -1 to 1 are clip coordinates and
        // fill the viewport.
        const vantor::core::matrix4 identity;
        setTransform(vantor::video::ETS_WORLD, identity);
        setTransform(vantor::video::ETS_VIEW, identity);
        setTransform(vantor::video::ETS_PROJECTION, identity);
        const float red[4] = {1, 0, 0, 1};
        // The driver does not hold the material: keep it for the draw.
        const Ptr<vantor::video::CMaterial> material = vesk::test::makeColorMaterial(red);
        setMaterial(material.get(), nullptr);
        const Ptr<vantor::scene::CMeshBuffer> screen = vesk::test::makeQuadBuffer(-1, -1, 1, 1, 0);
        GLSceneTestDriver::drawImpl(screen->getVertexStreams().get(), screen->getPrimitiveStream(), nullptr);
        // The driver must let go of the material before the local pointer releases it.
        setMaterial(nullptr, nullptr);
        m_gl.disable(GL_STENCIL_TEST);
        m_gl.enable(GL_DEPTH_TEST);
    }

    int volumeDraws = 0;

private:
    const SGLFunctions& m_gl;
};

// Makes one technique for each value of the effect's enum, in enum order and under the effect's
// own names, with no parameters.
Ptr<vantor::video::CMaterialRenderer> makeStencilShadowRenderer() {
    std::vector<vantor::video::CMaterialRenderer::STechnique> techniques;
    for (uint8_t t = 0; t < CShadowVolumeEffect::ET_COUNT; ++t) {
        techniques.emplace_back(
            vantor::core::SSharedString(CShadowVolumeEffect::getTechniqueName(CShadowVolumeEffect::E_TECHNIQUE(t))), 0,
            nullptr);
    }
    return Ptr<vantor::video::CMaterialRenderer>(new vantor::video::CMaterialRenderer("ShadowVolume", {}, techniques));
}

// A box from (-1, -1, 1) to (1, 1, 2) on the ground under a light at height 3 shades the ground out to 3
// units; the camera 10 units above sees the ground's x and y at pixel (x / 10 + 1) * 32.
TEST(ShadowVolumeNodeGL, TheCastersShadowIsCountedAndDarkened) {
    const std::unique_ptr<tests::GLTestContext> context = tests::GLTestContext::create(
        platform::gl::EAGLRenderingAPI::OpenGLES2, kShadowNodeTargetSize, kShadowNodeTargetSize);
    if (context == nullptr) {
        GTEST_SKIP() << "no EGL display on this machine";
    }
    // Paired with the shutdown() at the end of the test.
    vantor::core::startup();
    const SGLFunctions& gl = vantor::video::detail::CProgrammableGLFunctionPointerSet::functions();
    gl.viewport(0, 0, kShadowNodeTargetSize, kShadowNodeTargetSize);
    const Ptr<StencilShadowTestDriver> driver(new StencilShadowTestDriver(gl));
    const Ptr<vantor::scene::CSceneManager> manager(
        new vantor::scene::CSceneManager(driver.get(), nullptr, new vantor::scene::CSceneGraphCuller));
    const Ptr<vantor::scene::CCameraSceneNode> camera(new vantor::scene::CCameraSceneNode(1, {0, 0, 10}, {0, 0, 0}));
    // Half of 90 degrees has a tangent of 1, so from 10 units up the view reaches 10 units to each
    // side on the ground. x 5 lands at pixel (5 / 10 + 1) * 32 = 48.
    camera->setFovy(std::numbers::pi_v<float> / 2);
    camera->setAspect(1.0f);
    manager->getRootSceneNode()->addChild(camera);
    manager->setActiveCamera(camera);

    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    const Ptr<vantor::scene::CMesh> ground(new vantor::scene::CMesh);
    // Reaches 20 units out, twice what the camera sees, so the ground fills the picture around the
    // box.
    ground->addMeshBuffer(vesk::test::makeQuadBuffer(-20, -20, 20, 20, 0), vesk::test::makeColorMaterial(grey),
                          nullptr);
    ground->recalculateBoundingBox();
    manager->getRootSceneNode()->addChild(
        Ptr<vantor::scene::CMeshSceneNode>(new vantor::scene::CMeshSceneNode(ground, 2)));

    const tools::TriangleMesh box = tools::makeBox({-1, -1, 1}, {1, 1, 2}, true);
    // Flattens the box's points to x, y, z floats and narrows its indices to 16 bits, the form
    // makeTriangleBuffer() takes.
    std::vector<float> positions;
    for (const vector3df& p : box.positions) {
        positions.insert(positions.end(), {p.X, p.Y, p.Z});
    }
    const Ptr<vantor::scene::CMesh> caster(new vantor::scene::CMesh);
    caster->addMeshBuffer(
        vesk::test::makeTriangleBuffer(positions, std::vector<uint16_t>(box.indices.begin(), box.indices.end())),
        vesk::test::makeColorMaterial(grey), nullptr);
    caster->recalculateBoundingBox();
    const Ptr<vantor::scene::CMeshSceneNode> casterNode(new vantor::scene::CMeshSceneNode(caster, 3));
    manager->getRootSceneNode()->addChild(casterNode);

    // Depth pass, silhouette method, deforming.
    const Ptr<vantor::scene::CShadowVolumeSceneNode> shadow(
        new vantor::scene::CShadowVolumeSceneNode(driver.get(), caster, 4, 0x40, 8.0f));
    // Set before anything is drawn, since drawImpl() compares the material and technique of each
    // draw with those of the effect.
    CShadowVolumeEffect::setRenderer(makeStencilShadowRenderer());
    // The shadow node hangs below its caster and was given the same mesh, so both share one place
    // in the world.
    casterNode->addChild(shadow);
    Ptr<vantor::video::CLight> light = vantor::video::CLight::allocate();
    light->setType(vantor::video::ELT_POINT);
    light->setCastsShadows(true);
    light->setRadius(10);
    // The box's top edge is at x 1, one unit below the light, so a ray past it moves one unit out
    // for each unit down and meets the ground at x 3.
    light->getTransform()->setTranslation({0, 0, 3});
    shadow->getLights().push_back(light);

    manager->onAnimate(16.0f, false);
    // The light has to be in the list before the volumes are built, and they must be built before
    // drawAll() draws them.
    shadow->rebuildVolumes();
    driver->clearBuffers(vantor::video::ECB_COLOR);
    manager->drawAll(nullptr, false, true);
    ASSERT_EQ(gl.getError(), static_cast<GLenum>(GL_NO_ERROR));
    // One light and one mesh buffer give one volume, drawn once in each pass.
    EXPECT_EQ(driver->volumeDraws, 2);

    using Pixel = std::array<uint8_t, 3>;
    const Pixel shadowed{255, 0, 0};
    // Half of 255 is 127.5, which is expected to read back as 128.
    const Pixel lit{128, 128, 128};
    // The box's top is 8 units from the camera, so its edge at x 1 shows at pixel (1 / 8 + 1) * 32
    // = 36, and the shadow ends at (3 / 10 + 1) * 32 = 41.6. Pixel 39 lies between the two, on
    // shaded ground that the box does not cover.
    const struct {
        int x, y;
        Pixel expected;
        const char* what;
    } probes[] = {
        {39, 32, shadowed, "ground at x 2.2"},
        {32, 25, shadowed, "ground at y -2.2"},
        {38, 38, shadowed, "ground at (1.9, 1.9)"},
        {32, 32, lit, "the box's top"},
        {48, 32, lit, "ground at x 5"},
        {10, 54, lit, "far ground"},
    };
    for (const auto& probe : probes) {
        EXPECT_EQ(vesk::test::readPixelRGB(gl, probe.x, probe.y), probe.expected) << probe.what;
    }
    vantor::core::shutdown();
}

} // namespace
