// A P effect of a scene database written by our tools, built through the factory, animated and drawn by the
// scene manager onto a Mesa context and read back: its quads land only inside the projection of the system's
// box, in the colour its material's channel has at the particles' key time.
#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/collada/particle_system/CPParticleSystemSceneNode.h"
#include "vantor/ps/PSManager.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/video/detail/CProgrammableGLFunctionPointerSet.h"

#include "bkf/Globals.h"
#include "tests/support/GLTestContext.h"
#include "tests/vantor/collada/AnimationFixture.h"
#include "tests/vantor/collada/DatabaseFixture.h"
#include "tests/vantor/scene/GLSceneTestDriver.h"
#include "tests/vantor/scene/SceneTestMeshes.h"
#include "tools/bdae/MeshDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

using namespace vantor::collada;
using vantor::Ptr;
using vantor::core::vector3df;

constexpr int kPFrameSize = 64;

// Every material of the scene is plain white: the quads show their vertex colours.
class WhiteMaterialFactory : public CColladaFactory {
public:
    Ptr<vantor::video::CMaterial> createMaterial(const CColladaDatabase& /*database*/,
                                                 vantor::video::IVideoDriver* /*driver*/,
                                                 const TResRef<SMaterial>& /*record*/,
                                                 CRootSceneNode* /*root*/) override {
        const float white[4] = {1, 1, 1, 1};
        return vesk::test::makeColorMaterial(white);
    }
};

// One billboard system on the node "emitter" at z = 5: quads of 0.3 born in a box of 2 at ten a second, living
// five seconds, drifting slowly up, each sampling its material's colour channel from 5 s on: red until 1 s,
// green from then.
std::string WritePEffectScene() {
    tools::SMeshDatabaseSource source;
    source.materials = {{"paint", {1, 1, 1, 1}}};
    tools::SPSystemSource system;
    system.uid = "fx";
    system.emitterSizes = {2, 2, 2};
    system.birthRate = 10.0f;
    system.life = 5.0f;
    system.targetSize = 0.3f;
    system.speed = 0.2f;
    system.animOffset = 5.0f;
    source.pParticleSystems = {system};
    tools::SNodeSource emitter;
    emitter.id = "emitter";
    emitter.position = {0, 0, 5};
    emitter.pParticleSystems = {{"fx", {}, {{"paint", 0}}}};
    source.nodes = {emitter};
    auto colour =
        tests::TrackOf("paint", tests::SamplerKeys(114, {0, 999, 1000, 10000},
                                                   {255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255}, 4,
                                                   tools::EKeyStorage::Byte));
    colour.parameter = "__vantor_Diffuse_color";
    source.animation = tests::AnimationOf({colour});
    return tools::WriteMeshDatabase(source);
}

class PParticleGLTest : public tests::DatabaseTest {
protected:
    static void SetUpTestSuite() { bkf::GetGlobals()->threadRegistry.InitMainThread(); }
    void SetUp() override {
        DatabaseTest::SetUp();
        vantor::ps::PSManager::getInstance().resetForTests();
        IParticleSystemSceneNode::clearSharedRenderData();
    }
    void TearDown() override {
        IParticleSystemSceneNode::clearSharedRenderData();
        vantor::ps::PSManager::getInstance().resetForTests();
        DatabaseTest::TearDown();
    }
};

TEST_F(PParticleGLTest, QuadsInTheChannelsColourLandOnlyInsideTheProjectedBox) {
    const std::unique_ptr<tests::GLTestContext> context =
        tests::GLTestContext::create(platform::gl::EAGLRenderingAPI::OpenGLES2, kPFrameSize, kPFrameSize);
    if (context == nullptr) {
        GTEST_SKIP() << "no EGL display on this machine";
    }
    const vantor::video::detail::SGLFunctions& gl =
        vantor::video::detail::CProgrammableGLFunctionPointerSet::functions();
    gl.viewport(0, 0, kPFrameSize, kPFrameSize);
    const Ptr<vesk::test::GLSceneTestDriver> driver(new vesk::test::GLSceneTestDriver(gl, kPFrameSize));
    const Ptr<vantor::scene::CSceneManager> manager(
        new vantor::scene::CSceneManager(driver.get(), nullptr, new vantor::scene::CSceneGraphCuller));

    WhiteMaterialFactory factory;
    WriteData("peffect.bdae", WritePEffectScene());
    CColladaDatabase database("peffect.bdae", &factory);
    const Ptr<CRootSceneNode> root = database.constructScene(driver.get());
    ASSERT_NE(root, nullptr);
    auto* node = dynamic_cast<particle_system::CPParticleSystemSceneNode*>(root->findParticleSystem("fx").get());
    ASSERT_NE(node, nullptr);
    manager->getRootSceneNode()->addChild(root);
    // Looking down +z with a 90 degree field of view.
    const Ptr<vantor::scene::CCameraSceneNode> camera(new vantor::scene::CCameraSceneNode(1, {0, 0, 0}, {0, 0, 1}));
    manager->getRootSceneNode()->addChild(camera);
    camera->setFovy(std::numbers::pi_v<float> / 2);
    camera->setAspect(1.0f);
    manager->setActiveCamera(camera);

    for (int frame = 0; frame < 20; ++frame) {
        manager->onAnimate(100.0f, false);
    }
    driver->tintByVertexColor = true;
    driver->clearBuffers(vantor::video::ECB_COLOR);
    manager->drawAll(nullptr, false, true);
    ASSERT_EQ(gl.getError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(driver->draws, 1);
    const Ptr<vantor::scene::CMeshBuffer> baked = node->getSystem()->getRenderMeshBuffer();
    ASSERT_NE(baked, nullptr);
    EXPECT_NEAR(static_cast<int>(baked->getPrimitiveStream().count / 6), 20, 1);

    // The system's box, projected with the camera's view and projection, in pixels (row 0 at the bottom).
    const auto& box = *static_cast<const vantor::core::aabbox3df*>(node->getParameter("BBox"));
    const vantor::core::matrix4 viewProjection = camera->getProjectionMatrix() * camera->getViewMatrix();
    float left = kPFrameSize, right = 0, bottom = kPFrameSize, top = 0;
    for (int corner = 0; corner < 8; ++corner) {
        const vector3df p((corner & 1) ? box.MaxEdge.X : box.MinEdge.X, (corner & 2) ? box.MaxEdge.Y : box.MinEdge.Y,
                          (corner & 4) ? box.MaxEdge.Z : box.MinEdge.Z);
        const vantor::core::matrix4& m = viewProjection;
        const float w = p.X * m[3] + p.Y * m[7] + p.Z * m[11] + m[15];
        const float x = ((p.X * m[0] + p.Y * m[4] + p.Z * m[8] + m[12]) / w * 0.5f + 0.5f) * kPFrameSize;
        const float y = ((p.X * m[1] + p.Y * m[5] + p.Z * m[9] + m[13]) / w * 0.5f + 0.5f) * kPFrameSize;
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
    }
    std::vector<uint8_t> pixels(kPFrameSize * kPFrameSize * 4);
    gl.readPixels(0, 0, kPFrameSize, kPFrameSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    int green = 0;
    int red = 0;
    int outside = 0;
    for (int y = 0; y < kPFrameSize; ++y) {
        for (int x = 0; x < kPFrameSize; ++x) {
            const uint8_t* pixel = &pixels[(y * kPFrameSize + x) * 4];
            red += pixel[0] >= 128 ? 1 : 0;
            if (pixel[1] < 128) {
                continue;
            }
            ++green;
            // A pixel is lit when its centre lies inside a quad.
            const bool inside = x + 0.5f >= left && x + 0.5f <= right && y + 0.5f >= bottom && y + 0.5f <= top;
            outside += inside ? 0 : 1;
        }
    }
    EXPECT_GT(green, 20);
    EXPECT_EQ(red, 0) << "every particle samples past 5 s, where the channel is green";
    EXPECT_EQ(outside, 0) << "box in pixels: x " << left << " to " << right << ", y " << bottom << " to " << top;
    EXPECT_LT(right - left, kPFrameSize) << "the box lies in the view";
}

} // namespace
