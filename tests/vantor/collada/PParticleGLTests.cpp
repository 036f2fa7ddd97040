// A P effect of a scene database written by our tools, built through the factory, animated and drawn by the
// scene manager onto a Mesa context and read back: its quads land only inside the projection of the system's
// box, in the colour its material's channel has at the particles' key time.
#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/collada/particle_system/CPParticleSystemSceneNode.h"
#include "vantor/scene/CMeshBuffer.h"

#include "tests/vantor/collada/AnimationFixture.h"
#include "tests/vantor/collada/ParticleGLTestSupport.h"
#include "tests/vantor/scene/SceneTestMeshes.h"
#include "tools/bdae/MeshDatabase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace vantor::collada;
using vantor::Ptr;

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

using PParticleGLTest = tests::ParticleGLTest;

TEST_F(PParticleGLTest, QuadsInTheChannelsColourLandOnlyInsideTheProjectedBox) {
    tests::SParticleGLView view;
    if (!tests::OpenParticleGLView(view, kPFrameSize)) {
        GTEST_SKIP() << "no EGL display on this machine";
    }
    WhiteMaterialFactory factory;
    WriteData("peffect.bdae", WritePEffectScene());
    CColladaDatabase database("peffect.bdae", &factory);
    const Ptr<CRootSceneNode> root = database.constructScene(view.driver.get());
    ASSERT_NE(root, nullptr);
    auto* node = dynamic_cast<particle_system::CPParticleSystemSceneNode*>(root->findParticleSystem("fx").get());
    ASSERT_NE(node, nullptr);
    view.manager->getRootSceneNode()->addChild(root);

    for (int frame = 0; frame < 20; ++frame) {
        view.manager->onAnimate(100.0f, false);
    }
    view.driver->tintByVertexColor = true;
    view.driver->clearBuffers(vantor::video::ECB_COLOR);
    view.manager->drawAll(nullptr, false, true);
    ASSERT_EQ(view.gl->getError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(view.driver->draws, 1);
    const Ptr<vantor::scene::CMeshBuffer> baked = node->getSystem()->getRenderMeshBuffer();
    ASSERT_NE(baked, nullptr);
    EXPECT_NEAR(static_cast<int>(baked->getPrimitiveStream().count / 6), 20, 1);

    const auto& box = *static_cast<const vantor::core::aabbox3df*>(node->getParameter("BBox"));
    const tests::SPixelBox green = tests::CountPixelsAroundBox(view, box, [](int, int g, int) { return g >= 128; });
    const tests::SPixelBox red = tests::CountPixelsAroundBox(view, box, [](int r, int, int) { return r >= 128; });
    EXPECT_GT(green.inside, 20);
    EXPECT_EQ(red.inside + red.outside, 0) << "every particle samples past 5 s, where the channel is green";
    EXPECT_EQ(green.outside, 0) << "box in pixels: x " << green.left << " to " << green.right << ", y " << green.bottom
                                << " to " << green.top;
    EXPECT_LT(green.right - green.left, kPFrameSize) << "the box lies in the view";
}

} // namespace
