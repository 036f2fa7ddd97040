// The sky box on an engine device with the built-in effects, drawn onto a Mesa context and read back: a sky
// mesh nearer to the camera than a small quad still shows only around it, pinned to the far end of the depth
// range, and stays in place when the camera moves far away.
#include "Render/CCustomSkyBoxSceneNode.h"

#include "tests/src/Render/SceneGLTest.h"

#include "vantor/collada/CColladaSceneNode.h"
#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

namespace {

using SkyBoxGLTest = vesk::test::SceneGLTest;
using vantor::Ptr;
namespace scene = vantor::scene;

// A mesh node of the kind scene databases make, which the sky draws.
class SkyMeshNode : public scene::CMeshSceneNode {
public:
    explicit SkyMeshNode(const Ptr<scene::IMesh>& mesh) : CMeshSceneNode(mesh, 2) {}
    uint32_t getType() const override { return vantor::collada::ESNT_COLLADA_MESH; }
};

TEST_P(SkyBoxGLTest, TheSkyDrawsBehindANearQuadAndFollowsTheCamera) {
    // The sky's square stands at depth 3, before the red quad at depth 5.
    const Ptr<scene::ISceneNode> skyScene(new scene::CEmptySceneNode(0));
    skyScene->addChild(Ptr<scene::ISceneNode>(new SkyMeshNode(makeMesh(square(40, 3), kGreen))));
    const Ptr<CCustomSkyBoxSceneNode> sky(new CCustomSkyBoxSceneNode(skyScene, 7));
    manager->GetGlobalRoot()->addChild(sky);
    const Ptr<scene::CMeshSceneNode> quad = addMesh(square(1, 5), kRed);

    drawFrame();
    EXPECT_EQ(pixelAt(32, 32), kRed) << "the quad in front of the sky";
    EXPECT_EQ(pixelAt(4, 4), kGreen) << "the sky around it";

    // Far from the origin (and from the quad) the sky is still all around.
    camera->setPosition({5000.0f, 0.0f, 0.0f});
    camera->setTarget({5000.0f, 0.0f, 1.0f});
    drawFrame();
    EXPECT_EQ(pixelAt(32, 32), kGreen);
    EXPECT_EQ(pixelAt(4, 4), kGreen);

    sky->setVisible(false);
    drawFrame();
    EXPECT_NE(pixelAt(32, 32), kGreen) << "a hidden sky draws nothing";
}

INSTANTIATE_TEST_SUITE_P(ES, SkyBoxGLTest,
                         ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2,
                                           platform::gl::EAGLRenderingAPI::OpenGLES1),
                         vantor::testing::apiName);

} // namespace
