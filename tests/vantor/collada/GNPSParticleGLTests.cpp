// A GNPS effect of a scene database written by our tools, built through the factory, animated and drawn by the
// scene manager onto a Mesa context and read back: its red quads land only inside the projection of the
// system's box, and two seconds at ten births a second bake twenty quads.
#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/collada/particle_system/CGNPSParticleSystemSceneNode.h"
#include "vantor/ps/PSManager.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/video/detail/CProgrammableGLFunctionPointerSet.h"

#include "bkf/Globals.h"
#include "tests/support/GLTestContext.h"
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

constexpr int kFrameSize = 64;

// Every material of the scene is plain red.
class RedMaterialFactory : public CColladaFactory {
public:
    Ptr<vantor::video::CMaterial> createMaterial(const CColladaDatabase& /*database*/,
                                                 vantor::video::IVideoDriver* /*driver*/,
                                                 const TResRef<SMaterial>& /*record*/,
                                                 CRootSceneNode* /*root*/) override {
        const float red[4] = {1, 0, 0, 1};
        return vesk::test::makeColorMaterial(red);
    }
};

// One billboard system on the node "emitter" at z = 5: quads of 0.3 born in a box of 2 at ten a second, living
// five seconds, drifting slowly up.
std::string WriteEffectScene() {
    tools::SMeshDatabaseSource source;
    source.materials = {{"red", {1, 0, 0, 1}}};
    tools::SGNPSSystemSource system;
    system.uid = "fx";
    system.emitterSizes = {2, 2, 2};
    system.birthRate = 10.0f;
    system.life = 5.0f;
    system.targetSize = {0.3f, 0.3f, 0.3f};
    system.speed = 0.2f;
    source.particleSystems = {system};
    tools::SNodeSource emitter;
    emitter.id = "emitter";
    emitter.position = {0, 0, 5};
    emitter.particleSystems = {{"fx", {}, {{"red", 0}}}};
    source.nodes = {emitter};
    return tools::WriteMeshDatabase(source);
}

class GNPSParticleGLTest : public tests::DatabaseTest {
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

TEST_F(GNPSParticleGLTest, RedQuadsLandOnlyInsideTheProjectedBoxAndTwentyAreBaked) {
    const std::unique_ptr<tests::GLTestContext> context =
        tests::GLTestContext::create(platform::gl::EAGLRenderingAPI::OpenGLES2, kFrameSize, kFrameSize);
    if (context == nullptr) {
        GTEST_SKIP() << "no EGL display on this machine";
    }
    const vantor::video::detail::SGLFunctions& gl =
        vantor::video::detail::CProgrammableGLFunctionPointerSet::functions();
    gl.viewport(0, 0, kFrameSize, kFrameSize);
    const Ptr<vesk::test::GLSceneTestDriver> driver(new vesk::test::GLSceneTestDriver(gl, kFrameSize));
    const Ptr<vantor::scene::CSceneManager> manager(
        new vantor::scene::CSceneManager(driver.get(), nullptr, new vantor::scene::CSceneGraphCuller));

    RedMaterialFactory factory;
    WriteData("effect.bdae", WriteEffectScene());
    CColladaDatabase database("effect.bdae", &factory);
    const Ptr<CRootSceneNode> root = database.constructScene(driver.get());
    ASSERT_NE(root, nullptr);
    auto* node = dynamic_cast<particle_system::CGNPSParticleSystemSceneNode*>(root->findParticleSystem("fx").get());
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
    float left = kFrameSize, right = 0, bottom = kFrameSize, top = 0;
    for (int corner = 0; corner < 8; ++corner) {
        const vector3df p((corner & 1) ? box.MaxEdge.X : box.MinEdge.X, (corner & 2) ? box.MaxEdge.Y : box.MinEdge.Y,
                          (corner & 4) ? box.MaxEdge.Z : box.MinEdge.Z);
        const vantor::core::matrix4& m = viewProjection;
        const float w = p.X * m[3] + p.Y * m[7] + p.Z * m[11] + m[15];
        const float x = ((p.X * m[0] + p.Y * m[4] + p.Z * m[8] + m[12]) / w * 0.5f + 0.5f) * kFrameSize;
        const float y = ((p.X * m[1] + p.Y * m[5] + p.Z * m[9] + m[13]) / w * 0.5f + 0.5f) * kFrameSize;
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
    }
    std::vector<uint8_t> pixels(kFrameSize * kFrameSize * 4);
    gl.readPixels(0, 0, kFrameSize, kFrameSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    int red = 0;
    int outside = 0;
    for (int y = 0; y < kFrameSize; ++y) {
        for (int x = 0; x < kFrameSize; ++x) {
            if (pixels[(y * kFrameSize + x) * 4] < 128) {
                continue;
            }
            ++red;
            // A pixel is lit when its centre lies inside a quad.
            const bool inside = x + 0.5f >= left && x + 0.5f <= right && y + 0.5f >= bottom && y + 0.5f <= top;
            outside += inside ? 0 : 1;
        }
    }
    EXPECT_GT(red, 20);
    EXPECT_EQ(outside, 0) << "box in pixels: x " << left << " to " << right << ", y " << bottom << " to " << top;
    EXPECT_LT(right - left, kFrameSize) << "the box lies in the view";
}

} // namespace
