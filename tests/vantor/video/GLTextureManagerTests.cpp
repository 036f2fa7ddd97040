/*
 * Checks what the texture manager puts on the screen for a texture that is still loading, missing,
 * failed to upload or a view of another. The draws go through a material, because it is the
 * driver's commit that asks the manager. The two loading tests install a task policy, raise the
 * streaming level for one load and run the tasks on the rendering thread. They set the level back
 * to 0 before their first assertion, which may end the test early.
 */
#include "vantor/video/CTextureManager.h"

#include "tests/support/Eventually.h"
#include "tests/vantor/video/GLDrawTest.h"
#include "tests/vantor/video/ImageTestFiles.h"
#include "tests/vantor/video/TaskLoadingPolicy.h"
#include "tests/vantor/video/TexturedTestRenderer.h"
#include "vantor/task/CTaskQueue.h"
#include "vantor/task/CTaskRunner.h"
#include "vantor/video/CCommonGLDriver.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CTextureView.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

namespace {

using namespace vantor;
using namespace vantor::video;
using platform::gl::EAGLRenderingAPI;
using vantor::testing::GLDrawTest;

using GLTextureManagerTest = GLDrawTest;

// Draws the texture over the whole viewport with nearest sampling through a material: the driver's commit
// passes the texture to the manager, which may bind its placeholder or a default texture in its place.
void drawThroughMaterial(GLDrawTest& test, const Ptr<ITexture>& texture) {
    IVideoDriver& driver = *test.driver;
    if (texture != nullptr) {
        texture->setMinFilter(ETFT_NEAREST);
        texture->setMagFilter(ETFT_NEAREST);
    }
    CMaterialRendererManager& renderers = *driver.getMaterialRendererManager();
    uint16_t id = renderers.getMaterialRendererID("managed texture");
    // Renderers are registered by name, so a second draw in a test fetches the one made by the
    // first.
    Ptr<CMaterialRenderer> renderer =
        id != CMaterialRendererManager::kNoId
            ? renderers.getMaterialRenderer(id)
            : vantor::testing::makeTexturedTestRenderer(driver, "managed texture", true, false);
    ASSERT_NE(renderer, nullptr);
    const Ptr<CMaterial> material = CMaterial::allocate(renderer, "");
    // A failed ASSERT leaves this helper alone; the caller goes on to its pixel check without a
    // draw.
    ASSERT_TRUE(material->setParameterTexture(renderer->getParameterIDBySemantic(ESPS_TEXTURE), 0, texture.get()));
    // Texture coordinate 0 is at the top, so the image's first row lands on the top row of the
    // viewport.
    const vantor::testing::STexturedVertex quad[4] = {
        {-1, 1, 0, 0, 0xFFFFFFFF}, {-1, -1, 0, 1, 0xFFFFFFFF}, {1, 1, 1, 0, 0xFFFFFFFF}, {1, -1, 1, 1, 0xFFFFFFFF}};
    auto* bytes = new uint8_t[sizeof quad];
    std::memcpy(bytes, quad, sizeof quad);
    const Ptr<IBuffer> buffer = driver.createBuffer(EBT_VERTEX, EBU_STATIC, sizeof quad, bytes, true);
    Ptr<CVertexStreams> streams = CVertexStreams::allocateWithTexCoords(1, 1u << EVA_COLOR0);
    // Two floats of position, two of texture coordinates and four colour bytes give the offsets 0,
    // 8 and 16.
    constexpr uint16_t kStride = sizeof(vantor::testing::STexturedVertex);
    (*streams)[0] = {buffer, 0, EVA_POSITION, EVAVT_FLOAT, 2, kStride};
    (*streams)[1] = {buffer, 8, EVA_TEXCOORD0, EVAVT_FLOAT, 2, kStride};
    (*streams)[2] = {buffer, 16, EVA_COLOR0, EVAVT_UNSIGNED_BYTE, 4, kStride};
    streams->setVertexCount(4);
    streams->updateFlags(false);
    driver.setMaterial(material.get(), nullptr);
    driver.draw(streams.get(), GLDrawTest::primitives(EPT_TRIANGLE_STRIP, 4), nullptr);
    // Clears the current material before the local one goes out of scope.
    driver.setMaterial(nullptr, nullptr);
}

// A loading thread reads the file, its placeholder and, in the task body, the data; the uploads it asks for
// run on the rendering thread, which then draws the texture.
TEST_P(GLTextureManagerTest, ATaskLoadedTextureDrawsOnTheRenderingThread) {
    withDriver(device.get(), [&](auto& driver) {
        CTextureManager* manager = driver.getTextureManager();
        manager->setPolicyHolder(std::make_unique<vantor::testing::TaskLoadingPolicy>());
        setTextureStreamingLevel(1);
        Ptr<ITexture> texture;
        std::atomic<bool> loaded{false};
        std::thread loader([&] {
            texture = manager->getTextureFromFile(
                vantor::testing::imageFile(vantor::testing::mipmappedPvrFile(kRed, kGreen, kBlue), "crate.pvr"));
            // The release store pairs with the acquire load in the loop below, so that texture,
            // written before it, is visible to the rendering thread once loaded is true.
            loaded.store(true, std::memory_order_release);
        });
        task::CTaskRunner runner;
        // The rendering thread has to keep running tasks while it waits, because the loader's
        // uploads are carried out here. Joining first could block both threads.
        const bool finished = vesk::testing::eventually([&] {
            runner.run(false);
            return loaded.load(std::memory_order_acquire);
        });
        // Joined even when the wait ran out: an assertion that returned past a joinable thread
        // would end the whole program.
        loader.join();
        setTextureStreamingLevel(0);
        ASSERT_TRUE(finished);
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(logged("- TASK: loading texture: crate.pvr"));
        EXPECT_TRUE(texture->hasFlag(ITexture::EF_COMPLETE));
        EXPECT_TRUE(texture->hasFlag(ITexture::EF_BOUND)) << "uploaded by the rendering thread";

        drawThroughMaterial(*this, texture);
        EXPECT_EQ(pixelAt(32, 32), kRed);
    });
}

// On the rendering thread the task is queued: until it runs, binding shows the placeholder's levels.
TEST_P(GLTextureManagerTest, UntilItsTaskRunsATextureDrawsAsItsPlaceholder) {
    withDriver(device.get(), [&](auto& driver) {
        CTextureManager* manager = driver.getTextureManager();
        manager->setPolicyHolder(std::make_unique<vantor::testing::TaskLoadingPolicy>());
        setTextureStreamingLevel(1);
        Ptr<ITexture> texture = manager->getTextureFromFile(
            vantor::testing::imageFile(vantor::testing::mipmappedPvrFile(kRed, kGreen, kBlue), "crate.pvr"));
        setTextureStreamingLevel(0);
        ASSERT_NE(texture, nullptr);
        drawThroughMaterial(*this, texture);
        EXPECT_EQ(pixelAt(32, 32), kGreen) << "the placeholder starts at the file's second level";

        task::CTaskRunner runner;
        // Repeats until the queue is empty, as one run need not finish the pending work.
        while (task::getTaskQueue().hasPending()) {
            runner.run(false);
        }
        clear();
        drawThroughMaterial(*this, texture);
        EXPECT_EQ(pixelAt(32, 32), kRed);
    });
}

// A sampler is never left unbound: no texture draws the pink default, a texture whose upload failed the green one.
TEST_P(GLTextureManagerTest, AMissingOrFailedTextureDrawsTheDefaultOfItsKind) {
    drawThroughMaterial(*this, nullptr);
    EXPECT_EQ(pixelAt(32, 32), vantor::testing::rgb(255, 0, 128));

    STextureDesc description;
    description.format = EPF_R8G8B8A8;
    description.width = 1;
    description.height = 1;
    Ptr<ITexture> broken = driver->createTexture("broken", description);
    ASSERT_NE(broken, nullptr);
    {
        // Creating the texture does not upload it; the failure comes at the bind below. The layer
        // lives in this block alone, so glTexImage2D works again when the green default has to be
        // uploaded.
        const std::unique_ptr<tests::GLCallLayer> calls = layer();
        calls->failCall("glTexImage2D");
        withDriver(device.get(), [&](auto& concrete) { concrete.setTexture(0, broken.get(), ETT_2D); });
    }
    ASSERT_TRUE(broken->hasFlag(ITexture::EF_FAILED));
    drawThroughMaterial(*this, broken);
    EXPECT_EQ(pixelAt(32, 32), vantor::testing::rgb(55, 215, 55));
}

// A view owns no OpenGL texture: a material holding it draws with its parent's, made once and bound in its place.
TEST_P(GLTextureManagerTest, AViewDrawsWithItsParentsTexture) {
    STextureDesc description;
    description.format = EPF_R8G8B8A8;
    description.width = 2;
    description.height = 2;
    const Ptr<ITexture> parent = driver->createTexture("parent", description);
    ASSERT_NE(parent, nullptr);
    // Writes the 2 x 2 texels to the client copy; the upload waits for the bind.
    std::fill_n(static_cast<uint32_t*>(parent->lock(ITexture::kLockClientOnly, 0, 0)), 4, kBlue);
    parent->unlock();
    const Ptr<ITexture> view(new CTextureView("view", parent));
    const std::unique_ptr<tests::GLCallLayer> calls = layer();
    drawThroughMaterial(*this, view);
    EXPECT_EQ(pixelAt(32, 32), kBlue);
    EXPECT_TRUE(parent->hasFlag(ITexture::EF_BOUND));
    // The view is drawn first, so the parent's OpenGL texture is made for it. Counting from here
    // shows that the parent's own draw makes no second one.
    calls->resetCounts();
    drawThroughMaterial(*this, parent);
    EXPECT_EQ(calls->count("glGenTextures"), 0) << "the view's device copy is the parent's";
    withDriver(device.get(), [&](auto& concrete) { EXPECT_EQ(concrete.getBoundTexture(ETT_2D, 0), parent.get()); });
}

TEST_P(GLTextureManagerTest, TheCubeMapFallbackHasSixPinkFaces) {
    withDriver(device.get(), [&](auto& driver) {
        ITexture* cube = driver.getTextureManager()->getDefaultTexture(CTextureManager::EDT_NOT_FOUND, ETT_CUBE_MAP);
        ASSERT_NE(cube, nullptr);
        EXPECT_STREQ(cube->getName().c_str(), "vantor::texture-not-found-cube-map");
        for (uint32_t face = 0; face < 6; ++face) {
            const auto* texel = reinterpret_cast<const uint32_t*>(cube->getFaceLevelClientData(face, 0));
            ASSERT_NE(texel, nullptr);
            // On a little-endian machine 0xFF8000FF is stored as the bytes 255, 0, 128, 255: the
            // same pink as the missing 2D texture, fully opaque.
            EXPECT_EQ(*texel, 0xFF8000FFu) << "face " << face;
        }
    });
}

INSTANTIATE_TEST_SUITE_P(APIs, GLTextureManagerTest,
                         ::testing::Values(EAGLRenderingAPI::OpenGLES2, EAGLRenderingAPI::OpenGLES1),
                         vantor::testing::apiName);

} // namespace
