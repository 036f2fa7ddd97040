// A GNPS effect of a scene database written by our tools, built through the factory, animated and drawn by the
// scene manager onto a Mesa context and read back: its red quads land only inside the projection of the
// system's box, and two seconds at ten births a second bake twenty quads.
#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/collada/particle_system/CGNPSParticleSystemSceneNode.h"
#include "vantor/scene/CMeshBuffer.h"

#include "tests/vantor/collada/ParticleGLTestSupport.h"
#include "tests/vantor/scene/SceneTestMeshes.h"
#include "tools/bdae/MeshDatabase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace vantor::collada;
using vantor::Ptr;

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

using GNPSParticleGLTest = tests::ParticleGLTest;

TEST_F(GNPSParticleGLTest, RedQuadsLandOnlyInsideTheProjectedBoxAndTwentyAreBaked) {
    tests::SParticleGLView view;
    if (!tests::OpenParticleGLView(view, kFrameSize)) {
        GTEST_SKIP() << "no EGL display on this machine";
    }
    RedMaterialFactory factory;
    WriteData("effect.bdae", WriteEffectScene());
    CColladaDatabase database("effect.bdae", &factory);
    const Ptr<CRootSceneNode> root = database.constructScene(view.driver.get());
    ASSERT_NE(root, nullptr);
    auto* node = dynamic_cast<particle_system::CGNPSParticleSystemSceneNode*>(root->findParticleSystem("fx").get());
    ASSERT_NE(node, nullptr);
    view.manager->getRootSceneNode()->addChild(root);

    for (int frame = 0; frame < 20; ++frame) {
        view.manager->onAnimate(100.0f, false);
    }
    view.driver->clearBuffers(vantor::video::ECB_COLOR);
    view.manager->drawAll(nullptr, false, true);
    ASSERT_EQ(view.gl->getError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(view.driver->draws, 1);
    const Ptr<vantor::scene::CMeshBuffer> baked = node->getSystem()->getRenderMeshBuffer();
    ASSERT_NE(baked, nullptr);
    EXPECT_NEAR(static_cast<int>(baked->getPrimitiveStream().count / 6), 20, 1);

    const auto& box = *static_cast<const vantor::core::aabbox3df*>(node->getParameter("BBox"));
    const tests::SPixelBox red = tests::CountPixelsAroundBox(view, box, [](int r, int, int) { return r >= 128; });
    EXPECT_GT(red.inside + red.outside, 20);
    EXPECT_EQ(red.outside, 0) << "box in pixels: x " << red.left << " to " << red.right << ", y " << red.bottom
                              << " to " << red.top;
    EXPECT_LT(red.right - red.left, kFrameSize) << "the box lies in the view";
}

} // namespace
