// A thousand static quads drawn by the scene manager onto a Mesa context one node at a time, then compiled into a
// batch scene node and drawn again: the same pixels, with one draw per visible opaque batch and one per run of
// transparent segments.
#include "vantor/os/Timer.h"
#include "vantor/scene/CBatchMesh.h"
#include "vantor/scene/CBatchSceneNode.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CMesh.h"
#include "vantor/scene/CMeshSceneNode.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/SBatchMeshCompiler.h"

#include "tests/support/GLTestContext.h"
#include "tests/vantor/scene/GLSceneTestDriver.h"
#include "tests/vantor/video/BatchTestScene.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace {

using vantor::Ptr;
namespace scene = vantor::scene;
namespace video = vantor::video;

// With a square target the camera's aspect of 1 leaves the quads undistorted.
constexpr int kBatchTargetSize = 128;

struct SGLSegmentRecord {
    int32_t node = 0;
};
using GLBatchMesh = scene::CBatchMesh<SGLSegmentRecord>;

// The result holds 128 x 128 x 4 = 65536 bytes, bottom row first. A row of 512 bytes is a multiple
// of every GL pack alignment, so no padding falls between rows.
std::vector<uint8_t> ReadBatchTarget(const video::detail::SGLFunctions& gl) {
    std::vector<uint8_t> pixels(kBatchTargetSize * kBatchTargetSize * 4);
    gl.readPixels(0, 0, kBatchTargetSize, kBatchTargetSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// The frame drawn node by node is the reference. The same camera, quads and materials then go
// through the batch mesh, and the two read-backs are compared byte for byte. The draw counts show
// that batching took place, the pixels that it changed nothing visible.
TEST(BatchSceneNodeGL, BatchedQuadsDrawTheSamePixelsWithOneDrawPerBatchAndTransparentRun) {
    // Engine and context are declared first and so destroyed last, after the driver, materials and
    // scene objects below.
    const vantor::testing::EngineStartup engine;
    const std::unique_ptr<tests::GLTestContext> context =
        tests::GLTestContext::create(platform::gl::EAGLRenderingAPI::OpenGLES2, kBatchTargetSize, kBatchTargetSize);
    // The skip returns from the test, so everything below can rely on a context.
    if (context == nullptr) {
        GTEST_SKIP() << "no EGL display on this machine";
    }
    const video::detail::SGLFunctions& gl = video::detail::CProgrammableGLFunctionPointerSet::functions();
    gl.viewport(0, 0, kBatchTargetSize, kBatchTargetSize);
    const Ptr<vesk::test::GLSceneTestDriver> driver(new vesk::test::GLSceneTestDriver(gl, kBatchTargetSize));
    // Each draw in its material's diffuse colour.
    driver->colorOf = [&driver](const video::CPrimitiveStream& /*primitives*/) {
        // Magenta stays when no material is current. No material here has that colour, so such a
        // draw stands out.
        video::SColor color(0xFFFF00FF);
        if (video::CMaterial* material = driver->getCurrentMaterial()) {
            material->getParameterColor(
                material->getMaterialRenderer()->getParameterIDBySemantic(video::ESPS_DIFFUSE_COLOR), 0, color);
        }
        return std::array<float, 4>{color.getRed() / 255.0f, color.getGreen() / 255.0f, color.getBlue() / 255.0f, 1.0f};
    };
    const Ptr<video::IShader> shader = vantor::testing::makeRegisteredBatchTestShader(*driver);
    const Ptr<video::CMaterialRenderer> opaque = vantor::testing::makeBatchTestRenderer(*driver, shader.get(), "o");
    video::detail::renderpass::SRenderState blended;
    blended.set(video::detail::renderpass::SRenderState::kBlendEnable, 1);
    const Ptr<video::CMaterialRenderer> transparent =
        vantor::testing::makeBatchTestRenderer(*driver, shader.get(), "t", blended);
    // Blending in the render state and the transparent flag are separate settings; the renderer
    // has both before the glass material is allocated from it.
    transparent->setTechniqueFlags(0, video::CMaterialRenderer::ETF_TRANSPARENT);
    std::vector<Ptr<video::CMaterial>> materials;
    // Materials that differ in diffuse colour do not share a batch, so the grid needs at least
    // three.
    for (const uint32_t color : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}) {
        materials.push_back(video::CMaterial::allocate(opaque, "o"));
        vantor::testing::setDiffuse(*materials.back(), video::SColor(color));
    }
    const Ptr<video::CMaterial> glass = video::CMaterial::allocate(transparent, "t");
    vantor::testing::setDiffuse(*glass, video::SColor(0xFFFFFF00));

    const Ptr<scene::CSceneManager> manager(
        new scene::CSceneManager(driver.get(), nullptr, new scene::CSceneGraphCuller));
    const Ptr<scene::CCameraSceneNode> camera(new scene::CCameraSceneNode(1, {0, 0, 0}, {0, 0, 1}));
    manager->getRootSceneNode()->addChild(camera);
    // A 90 degree view of aspect 1 reaches as far sideways as ahead: -10 to 10 at depth 10, -6 to
    // 6 at depth 6. The grid spans x -9 to 8.95 and y -6 to 5.2, the glass row x -4.5 to 4.1, so
    // every quad is in view and counts as a draw.
    camera->setFovy(std::numbers::pi_v<float> / 2);
    camera->setAspect(1.0f);
    manager->setActiveCamera(camera);

    // 1,000 opaque quads 0.4 units wide in a 40 x 25 grid at depth 10, materials in turn; ten transparent
    // quads in a row in front of them, apart from one another.
    std::vector<Ptr<scene::CMeshSceneNode>> quads;
    const auto addQuad = [&](float x, float y, float z, float size, const Ptr<video::CMaterial>& material) {
        // The place is baked into the vertices and the node keeps its default transform, so
        // compiling into a batch does not have to move the vertices.
        const vantor::testing::BatchTestMesh mesh(*driver,
                                                  {x, y, z, x + size, y, z, x + size, y + size, z, x, y + size, z},
                                                  {0, 0, 1, 0, 1, 1, 0, 1}, {0, 1, 2, 0, 2, 3});
        const Ptr<scene::CMesh> holder(new scene::CMesh);
        holder->addMeshBuffer(Ptr<scene::CMeshBuffer>(new scene::CMeshBuffer(mesh.streams, mesh.primitives)), material,
                              nullptr);
        holder->recalculateBoundingBox();
        // The id is the quad's index, as the size is read before the new element goes in.
        quads.emplace_back(new scene::CMeshSceneNode(holder, static_cast<int32_t>(quads.size())));
        manager->getRootSceneNode()->addChild(quads.back());
    };
    for (int i = 0; i < 1000; ++i) {
        // Column is i % 40 and row i / 40: quad 41 starts at (-8.55, -5.55) and takes
        // materials[2]. Steps of 0.45 leave a gap of 0.05 between quads.
        addQuad(-9.0f + float(i % 40) * 0.45f, -6.0f + float(i / 40) * 0.45f, 10.0f, 0.4f, materials[i % 3]);
    }
    for (int i = 0; i < 10; ++i) {
        addQuad(-4.5f + float(i) * 0.9f, -0.5f, 6.0f, 0.5f, glass);
    }

    // Resetting the draw count inside the frame makes each later check count that frame alone. The
    // target is cleared first, so no pixels of the frame before can make a comparison pass.
    const auto frame = [&] {
        vantor::os::Timer::tick();
        driver->draws = 0;
        driver->clearBuffers(video::ECB_COLOR);
        manager->onAnimate(0.0f, false);
        manager->drawAll(nullptr, false, true);
        return ReadBatchTarget(gl);
    };
    const std::vector<uint8_t> unbatched = frame();
    EXPECT_EQ(driver->draws, 1010);

    // These are plain pointers; the quads vector keeps the nodes alive during the compile and
    // after their removal from the scene.
    std::vector<scene::ISceneNode*> nodes;
    for (const Ptr<scene::CMeshSceneNode>& quad : quads) {
        nodes.push_back(quad.get());
    }
    const Ptr<GLBatchMesh> mesh(new GLBatchMesh);
    {
        // Room for 256 quads of 24-byte batch vertices per batch.
        scene::SBatchMeshCompiler<GLBatchMesh> compiler(driver.get(), manager.get(), mesh.get(), 24 * 1024, 2 * 6 * 256,
                                                        nullptr, nullptr, nullptr, video::EBU_CLIENT_MEMORY,
                                                        video::EBU_CLIENT_MEMORY);
        // A quad takes 4 x 24 = 96 vertex bytes and 6 x 2 = 12 index bytes, so both capacities run
        // out at the same 256 quads.
        manager->compileBatches(nodes, compiler, 0);
    }
    // Left in the scene, the nodes would be drawn besides their batches and push the draw count
    // above 7.
    for (const Ptr<scene::CMeshSceneNode>& quad : quads) {
        quad->remove();
    }
    const Ptr<scene::CBatchSceneNode<GLBatchMesh>> batches(
        new scene::CBatchSceneNode<GLBatchMesh>(-1, driver.get(), video::EBU_CLIENT_MEMORY, mesh, false, true));
    batches->setup();
    manager->getRootSceneNode()->addChild(batches);
    ASSERT_EQ(mesh->getTotalSegmentCount(), 1010u);
    // Each material's 334 or 333 quads take two batches; the transparent quads one.
    EXPECT_EQ(mesh->getOpaqueBatchCount(), 6u);
    // 334 splits into 256 + 78 and 333 into 256 + 77; the ten glass quads fit in one batch.
    EXPECT_EQ(mesh->getBatchCount(), 7u);

    const std::vector<uint8_t> batched = frame();
    ASSERT_EQ(gl.getError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(driver->draws, 6 + 1);
    // Equal frames prove nothing if both are blank. A grid quad is about 2.56 pixels wide, so a
    // thousand cover roughly 6500 pixels, well above the bound. All three channels are tested
    // because green and blue quads leave red at 0.
    int covered = 0;
    for (std::size_t i = 0; i < unbatched.size(); i += 4) {
        covered += unbatched[i] != 0 || unbatched[i + 1] != 0 || unbatched[i + 2] != 0 ? 1 : 0;
    }
    EXPECT_GT(covered, 3000);
    EXPECT_TRUE(batched == unbatched);

    // The same view again: the same pixels and draws.
    EXPECT_TRUE(frame() == unbatched);
    EXPECT_EQ(driver->draws, 6 + 1);
    manager->getRootSceneNode()->removeAll();
}

} // namespace
