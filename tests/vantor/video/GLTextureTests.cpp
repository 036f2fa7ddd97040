/*
 * Drives textures through the GL driver and checks the outcome from three sides: the pixels a
 * textured quad leaves, the GL calls a call layer counts, and the flags and bindings that texture
 * and driver report. The usual path is to create a texture, fill its client copy through lock and
 * unlock, let a bind upload it, then draw and read pixels back. Where calls are counted, the layer
 * is created after this setup, so the counts cover the bind or draw alone. The threaded tests bind
 * away from the render thread, which must run its queued work before such a bind can finish.
 */
#include "vantor/video/CCommonGLDriver.h"

#include "tests/support/Eventually.h"
#include "tests/vantor/video/GLDrawTest.h"
#include "vantor/io/CAttributes.h"
#include "vantor/task/CTaskRunner.h"

#include <atomic>
#include <thread>

namespace {

using namespace vantor;
using namespace vantor::video;
using platform::gl::EAGLRenderingAPI;
using tests::GLCallLayer;
using vantor::testing::GLDrawTest;

using GLTextureTest = GLDrawTest;

// The format is fixed at 4 bytes a texel, and the size checks and the uint32_t writes in these
// tests count on that. A 2 x 2 level is therefore 16 bytes. Fields not set here keep the defaults
// of STextureDesc.
STextureDesc describe(uint32_t width, uint32_t height, bool mipmaps = false, E_TEXTURE_TYPE type = ETT_2D) {
    STextureDesc description;
    description.type = type;
    description.format = EPF_R8G8B8A8;
    description.width = width;
    description.height = height;
    description.hasMipmaps = mipmaps;
    return description;
}

// A full-screen quad as a triangle strip: positions and texture coordinates, texture row 0 at the top.
const GLDrawTest::Vertices kScreenQuad = {-1, 1, 0, 0, -1, -1, 0, 1, 1, 1, 1, 0, 1, -1, 1, 1};

// Fills every level of a texture with one colour per level.
void fillLevels(ITexture& texture, const std::vector<uint32_t>& colors) {
    // Writes face 0 alone. The colours repeat when there are more levels than colours: with four
    // colours, level 4 gets the first one again. The list must not be empty, because its size is
    // the divisor of the modulo.
    for (uint32_t level = 0; level < texture.getMipCount(); ++level) {
        auto* texels = static_cast<uint32_t*>(texture.lock(ITexture::kLockClientOnly, 0, level));
        // A fatal assertion in a helper returns from the helper, not from the test that called it.
        ASSERT_NE(texels, nullptr);
        // The level size is in bytes, so a 4 x 4 level of 64 bytes gives 16 texels.
        const uint32_t count = texture.getLevelSize(level) / 4;
        std::fill(texels, texels + count, colors[level % colors.size()]);
        texture.unlock();
    }
}

// Draws the texture over the rectangle of the viewport (engine pixels from the top left).
template <class Driver>
void drawTexturedQuad(GLDrawTest& test, Driver& driver, ITexture* texture, const core::rect<int>& area,
                      const Ptr<IBuffer>& quad) {
    // The quad spans the whole viewport, so the size of the area sets how far the texture is
    // shrunk or enlarged, and with it the mip level.
    driver.setViewportImpl(area);
    test.useTexture();
    ASSERT_TRUE(driver.setTexture(0, texture, ETT_2D));
    Ptr<CVertexStreams> streams = test.makeStreams(quad, true);
    // The four vertices run top left, bottom left, top right, bottom right, which makes two
    // triangles that cover the viewport.
    driver.drawImpl(streams.get(), GLDrawTest::primitives(EPT_TRIANGLE_STRIP, 4), nullptr);
    // Back to the full 64 x 64 target, so that a later draw is not confined to this area. Pixels
    // already drawn stay as they are.
    driver.setViewportImpl(core::rect<int>(0, 0, 64, 64));
}

// Stretches a 2 x 2 texture over the 64 x 64 target, so with nearest sampling each texel fills a
// 32 x 32 quadrant. The sampled points lie well inside the quadrants: pixel 10 falls at 10.5 / 64
// = 0.16 of the width, pixel 53 at 0.84. The second half changes the filters on the same bound
// texture and draws again.
TEST_P(GLTextureTest, ATexturedQuadShowsItsTexelsWithNearestAndLinearSampling) {
    withDriver(device.get(), [&](auto& driver) {
        Ptr<ITexture> texture = driver.createTexture("quadrants", describe(2, 2));
        ASSERT_NE(texture, nullptr);
        auto* texels = static_cast<uint32_t*>(texture->lock(ITexture::kLockClientOnly, 0, 0));
        ASSERT_NE(texels, nullptr);
        // Texels go row by row from the top, so red and green are the upper half and blue and
        // white the lower.
        texels[0] = kRed;
        texels[1] = kGreen;
        texels[2] = kBlue;
        texels[3] = kWhite;
        texture->unlock();
        // Needed for the linear half: a corner pixel samples outside the centre of its texel. With
        // repeat wrapping it would blend in the texel from the opposite edge, and pixel (0, 0)
        // would not stay pure red.
        texture->setWrap(0, ETW_CLAMP_TO_EDGE);
        texture->setWrap(1, ETW_CLAMP_TO_EDGE);
        const Ptr<IBuffer> quad = makeVertexBuffer(kScreenQuad);

        texture->setMinFilter(ETFT_NEAREST);
        texture->setMagFilter(ETFT_NEAREST);
        drawTexturedQuad(*this, driver, texture.get(), core::rect<int>(0, 0, 64, 64), quad);
        EXPECT_EQ(pixelAt(10, 10), kRed);
        EXPECT_EQ(pixelAt(53, 10), kGreen);
        EXPECT_EQ(pixelAt(10, 53), kBlue);
        EXPECT_EQ(pixelAt(53, 53), kWhite);
        // The texture was not bound explicitly; setTexture inside the draw helper did it.
        EXPECT_TRUE(texture->hasFlag(ITexture::EF_BOUND));

        // Linear sampling blends the four texels towards the middle and keeps them at the corners.
        texture->setMinFilter(ETFT_LINEAR);
        texture->setMagFilter(ETFT_LINEAR);
        // Wipes the nearest picture, so the next readings cannot come from the earlier draw.
        clear();
        drawTexturedQuad(*this, driver, texture.get(), core::rect<int>(0, 0, 64, 64), quad);
        const uint32_t middle = pixelAt(32, 32);
        // In every channel two of the four texels are full and two are empty, so equal weights
        // give 510 / 4 = 127.5. The tolerance covers pixel (32, 32) lying half a pixel off the
        // exact centre.
        for (int index = 0; index < 3; ++index) {
            EXPECT_NEAR(channel(middle, index), 127, 8) << "channel " << index;
        }
        EXPECT_EQ(pixelAt(0, 0), kRed);
        EXPECT_EQ(pixelAt(63, 63), kWhite);
        // Pixel 20 lies about 0.14 of the way from the red texel to its neighbour on both axes.
        // Red then comes to about 193 and green to about 36, which leaves room on both limits.
        const uint32_t nearRed = pixelAt(20, 20);
        EXPECT_GT(channel(nearRed, 0), 150);
        EXPECT_GT(channel(nearRed, 1), 20) << "green blends in";
    });
}

// Every level of a mip chain holds its own colour: the device picks the level by the drawn size.
TEST_P(GLTextureTest, MipmapsAreChosenBySize) {
    withDriver(device.get(), [&](auto& driver) {
        Ptr<ITexture> texture = driver.createTexture("levels", describe(64, 64, true));
        ASSERT_NE(texture, nullptr);
        // The sizes 64, 32, 16, 8, 4, 2 and 1 make seven levels.
        ASSERT_EQ(texture->getMipCount(), 7);
        fillLevels(*texture, {kRed, kGreen, kBlue, kWhite});
        // This filter takes one texel from one level and blends nothing, so the colours can be
        // compared exactly.
        texture->setMinFilter(ETFT_NEAREST_MIPMAP_NEAREST);
        texture->setMagFilter(ETFT_NEAREST);
        const Ptr<IBuffer> quad = makeVertexBuffer(kScreenQuad);

        drawTexturedQuad(*this, driver, texture.get(), core::rect<int>(0, 0, 64, 64), quad);
        EXPECT_EQ(pixelAt(32, 32), kRed) << "drawn at its size: level 0";
        // 64 texels over 32 pixels is a ratio of 2, and log2(2) = 1 picks level 1. There is no
        // clear in between: the smaller quad simply paints over the red one, and the pixel read is
        // at its centre.
        drawTexturedQuad(*this, driver, texture.get(), core::rect<int>(0, 0, 32, 32), quad);
        EXPECT_EQ(pixelAt(16, 16), kGreen) << "half size: level 1";
        // The rectangle is given by its corners, so it is 8 pixels wide. 64 / 8 = 8 and log2(8) =
        // 3, which is the white level.
        drawTexturedQuad(*this, driver, texture.get(), core::rect<int>(48, 48, 56, 56), quad);
        EXPECT_EQ(pixelAt(52, 52), kWhite) << "an eighth: level 3";
    });
}

// A copy of level 0 only: the device makes the other levels, so a fine checkerboard turns grey when drawn small.
TEST_P(GLTextureTest, ALevelZeroOnlyCopyGetsItsMipLevelsFromTheDevice) {
    withDriver(device.get(), [&](auto& driver) {
        Ptr<ITexture> texture = driver.createTexture("checker", describe(16, 16, true));
        ASSERT_NE(texture, nullptr);
        // Room for level 0 alone: 16 * 16 texels of 4 bytes, 1024 bytes. The test does not delete
        // the block itself once setClientData has it.
        auto* texels = new uint8_t[16 * 16 * 4];
        for (int i = 0; i < 16 * 16; ++i) {
            // Column plus row decides the colour: texel 1 (column 1, row 0) is black, texel 17
            // (column 1, row 1) is white.
            const uint32_t color = ((i % 16) + (i / 16)) % 2 == 0 ? kWhite : GLDrawTest::kBlack;
            std::memcpy(texels + i * 4, &color, 4);
        }
        texture->setClientData(texels, true, true);
        // Guards the premise of the test: without this flag the upload would not have to ask the
        // device for the smaller levels.
        ASSERT_TRUE(texture->hasFlag(ITexture::EF_ONLY_LEVEL0));
        texture->setMinFilter(ETFT_NEAREST_MIPMAP_NEAREST);
        const std::unique_ptr<GLCallLayer> calls = layer();
        const Ptr<IBuffer> quad = makeVertexBuffer(kScreenQuad);
        // 16 texels over 4 pixels is a ratio of 4, so level 2 is sampled. Each of its texels
        // stands for a 4 x 4 block of the checkerboard, half white and half black.
        drawTexturedQuad(*this, driver, texture.get(), core::rect<int>(0, 0, 4, 4), quad);
        // Mipmap generation is core in OpenGL ES 2 but an extension in ES 1, hence the OES name on
        // the fixed-function context.
        EXPECT_EQ(calls->count(fixedFunction() ? "glGenerateMipmapOES" : "glGenerateMipmap"), 1);
        // A full client copy would need five uploads here, for 16, 8, 4, 2 and 1.
        EXPECT_EQ(calls->count("glTexImage2D"), 1) << "level 0 only";
        const uint32_t small = pixelAt(1, 1);
        // Eight white and eight black texels average to 127.5. Plain white or black here would
        // mean that a texel of the checkerboard was sampled directly.
        EXPECT_NEAR(channel(small, 0), 127, 16);
    });
}

// The first bind makes the texture and sends every level; later binds send only what changed.
TEST_P(GLTextureTest, OnlyDirtyLevelsAndSamplingFieldsReachOpenGL) {
    withDriver(device.get(), [&](auto& driver) {
        Ptr<ITexture> texture = driver.createTexture("dirty", describe(8, 8, true));
        ASSERT_NE(texture, nullptr);
        fillLevels(*texture, {kRed});
        // Created after the texture and its fill, yet glGenTextures is still counted below:
        // creating a texture makes no GL name, the first bind does.
        const std::unique_ptr<GLCallLayer> calls = layer();
        ASSERT_TRUE(driver.setTexture(0, texture.get(), ETT_2D));
        EXPECT_EQ(calls->count("glGenTextures"), 1);
        // An 8 x 8 texture has the levels 8, 4, 2 and 1, one glTexImage2D for each.
        EXPECT_EQ(calls->count("glTexImage2D"), 4);
        EXPECT_EQ(calls->count("glTexSubImage2D"), 0);
        EXPECT_EQ(driver.getBoundTexture(ETT_2D, 0), texture.get());

        calls->resetCounts();
        ASSERT_TRUE(driver.setTexture(0, texture.get(), ETT_2D));
        EXPECT_TRUE(calls->counts().empty()) << "bound and clean: nothing to do";

        // A write lock marks the level dirty by itself; no texel has to change. The arguments
        // after the mode are face 0 and level 2.
        texture->lock(ITexture::kLockWrite, 0, 2);
        texture->unlock();
        texture->setMagFilter(ETFT_NEAREST);
        // The repeated call shows that a filter change is only recorded, then sent once by the
        // next bind.
        texture->setMagFilter(ETFT_NEAREST);
        ASSERT_TRUE(driver.setTexture(0, texture.get(), ETT_2D));
        // The storage exists by now, so a dirty level is replaced in place instead of being
        // specified anew.
        EXPECT_EQ(calls->count("glTexSubImage2D"), 1) << "level 2 only";
        EXPECT_EQ(calls->count("glTexImage2D"), 0);
        EXPECT_EQ(calls->count("glTexParameteri"), 1) << "the magnification filter once";
        // The driver remembers that unit 0 already holds this texture and updates it without
        // binding it again.
        EXPECT_EQ(calls->count("glBindTexture"), 0);

        // Setting no texture forgets the binding without OpenGL.
        calls->resetCounts();
        ASSERT_TRUE(driver.setTexture(0, nullptr, ETT_2D));
        EXPECT_TRUE(calls->counts().empty());
        EXPECT_EQ(driver.getBoundTexture(ETT_2D, 0), nullptr);
        // Units count from 0, so the unit count itself is the first number out of range and the
        // call must return false.
        EXPECT_FALSE(driver.setTexture(static_cast<uint32_t>(driver.getTextureUnitCount()), texture.get(), ETT_2D));

        // A released texture keeps its client copy and is made again at the next bind.
        texture->unbind();
        EXPECT_FALSE(texture->hasFlag(ITexture::EF_BOUND));
        // Level 3 was clean since the first upload. Releasing the texture loses the GL copy, so it
        // has to be sent again, as the four uploads below confirm.
        EXPECT_TRUE(texture->isLevelDirty(0, 3));
        calls->resetCounts();
        ASSERT_TRUE(driver.setTexture(1, texture.get(), ETT_2D));
        EXPECT_EQ(calls->count("glGenTextures"), 1);
        EXPECT_EQ(calls->count("glTexImage2D"), 4);
    });
}

// Each face of a cube map's client copy starts at a multiple of 128 bytes and reaches its own face target.
TEST_P(GLTextureTest, ACubeMapUploadsSixFacesFromTheirAlignedBlocks) {
    withDriver(device.get(), [&](auto& driver) {
        // Texture types are capabilities numbered from a base, so the type is added to it. The
        // skip returns from the lambda, which is the whole test body.
        if (!driver.hasCapability(IVideoDriver::kCapabilityTextureType + ETT_CUBE_MAP)) {
            GTEST_SKIP() << "no cube maps on this context";
        }
        Ptr<ITexture> texture = driver.createTexture("sky", describe(2, 2, false, ETT_CUBE_MAP));
        ASSERT_NE(texture, nullptr);
        // One 2 x 2 face at 4 bytes a texel.
        EXPECT_EQ(texture->getLevelsSize(), 16u);
        // Five faces are padded to 128 bytes and the last is not, which gives 16 + 640 = 656
        // bytes.
        EXPECT_EQ(texture->getClientDataSize(), 16u + 5 * 128u);
        ASSERT_TRUE(texture->lock(ITexture::kLockClientOnly, 5, 0) != nullptr);
        texture->unlock();
        // Face 3 starts after three padded blocks, at byte 384, although each face holds just 16
        // bytes of texels.
        EXPECT_EQ(texture->getFaceLevelClientData(3, 0) - texture->getClientData(), 3 * 128);
        const std::unique_ptr<GLCallLayer> calls = layer();
        ASSERT_TRUE(driver.setTexture(0, texture.get(), ETT_CUBE_MAP));
        EXPECT_EQ(calls->count("glTexImage2D"), 6);
        EXPECT_FALSE(texture->hasFlag(ITexture::EF_FAILED));
    });
}

// Makes the upload fail through the call layer and checks that the new GL name is deleted and the
// failure can be read from the flags and from the attribute dump. The failure is not final: a
// later bind starts over from the client copy.
TEST_P(GLTextureTest, AnUploadErrorMarksTheTextureFailedAndReleasesIt) {
    withDriver(device.get(), [&](auto& driver) {
        Ptr<ITexture> texture = driver.createTexture("broken", describe(4, 4));
        ASSERT_NE(texture, nullptr);
        fillLevels(*texture, {kRed});
        {
            // The layer lives in this block alone and is gone before the retry further down.
            const std::unique_ptr<GLCallLayer> calls = layer();
            calls->failCall("glTexImage2D");
            driver.setTexture(0, texture.get(), ETT_2D);
            // The bind had already made a name when the upload failed, so that name must be
            // deleted or it would leak.
            EXPECT_EQ(calls->count("glDeleteTextures"), 1);
        }
        EXPECT_TRUE(texture->hasFlag(ITexture::EF_FAILED));
        EXPECT_FALSE(texture->hasFlag(ITexture::EF_BOUND));
        Ptr<io::CAttributes> dump(new io::CAttributes);
        texture->serializeAttributes(dump.get());
        EXPECT_EQ(dump->getString("Bind Status"), "failed");

        // The next bind tries again and succeeds.
        driver.setTexture(0, texture.get(), ETT_2D);
        // The texels were not filled again, so the client copy outlived the failed upload. Success
        // also has to clear the failed flag.
        EXPECT_TRUE(texture->hasFlag(ITexture::EF_BOUND));
        EXPECT_FALSE(texture->hasFlag(ITexture::EF_FAILED));
    });
}

// What the description check does with formats, kinds and layouts the device takes differently.
TEST_P(GLTextureTest, TheDescriptionIsAdjustedToTheDeviceOrRefused) {
    const std::unique_ptr<GLCallLayer> calls = layer();
    // The extension has to be added before startDevice, so that the device finds it when it
    // starts. The PVRTC row below depends on it.
    calls->addExtensions({"GL_IMG_texture_compression_pvrtc"});
    startDevice();
    // One description and what the driver must make of it. The width serves as the height too, and
    // the two expected fields are compared just for accepted rows. The messages tell the layout
    // numbers: 0 is linear, 1 linear with uniform pitch, 2 tiled and 3 swizzled.
    struct SCase {
        const char* label;
        E_TEXTURE_TYPE type;
        E_PIXEL_FORMAT format;
        uint32_t layout;
        uint32_t width;
        bool accepted;
        E_PIXEL_FORMAT expectedFormat;
        uint32_t expectedLayout;
        const char* message;
    };
    const SCase cases[] = {
        {"converted format", ETT_2D, EPF_A8R8G8B8, 0, 4, true, EPF_R8G8B8A8, 0,
         "creating t: A8R8G8B8 is not a supported texture pixel format; using R8G8B8A8 instead"},
        {"depth on a 3D texture", ETT_3D, EPF_DEPTH16, 0, 4, false, EPF_UNKNOWN, 0,
         "creating t: DEPTH16 formats can only be used with 2D textures"},
        {"PVRTC must be swizzled", ETT_2D, EPF_COMPRESSED_RGBA_PVRTC_4BPP, 0, 8, true, EPF_COMPRESSED_RGBA_PVRTC_4BPP,
         3, "creating t: Compressed PVR texture should be loaded as swizzled (is currently Linear)"},
        {"tiled layout", ETT_2D, EPF_R8G8B8A8, 2, 4, false, EPF_UNKNOWN, 0,
         "creating t: Tiled 32 layout not supported"},
        {"swizzled without a power of two", ETT_2D, EPF_R8G8B8A8, 3, 6, false, EPF_UNKNOWN, 0,
         "creating t: swizzled textures must have power-of-two size (provided: 6x6x1)"},
        {"other layouts become linear", ETT_2D, EPF_R8G8B8A8, 1, 4, true, EPF_R8G8B8A8, 0,
         "creating t: Linear Uniform Pitch layout not supported (will convert to linear)"},
    };
    withDriver(device.get(), [&](auto& driver) {
        for (const SCase& test : cases) {
            // Otherwise a message logged for an earlier row could satisfy the check of this one.
            sink->messages.clear();
            STextureDesc in = describe(test.width, test.width, false, test.type);
            in.format = test.format;
            in.layout = test.layout;
            // Fresh for every row, so no value can carry over from the row before.
            STextureDesc out;
            EXPECT_EQ(driver.updateTextureDescription(out, "t", in), test.accepted) << test.label;
            if (test.accepted) {
                EXPECT_EQ(out.format, test.expectedFormat) << test.label;
                EXPECT_EQ(out.layout, test.expectedLayout) << test.label;
            }
            // Accepted rows are checked as well: an adjusted description still has to say what was
            // changed.
            EXPECT_TRUE(logged(test.message)) << test.label << ": " << test.message;
        }
        // A refused description makes no texture and leaves an existing one as it was.
        STextureDesc depth3D = describe(4, 4, false, ETT_3D);
        depth3D.format = EPF_DEPTH16;
        EXPECT_EQ(driver.createTextureImpl("t", depth3D), nullptr);
        Ptr<ITexture> texture = driver.createTexture("kept", describe(4, 4));
        ASSERT_NE(texture, nullptr);
        EXPECT_FALSE(driver.recreateTextureImpl(texture, depth3D));
        // Had the refused description been taken over, this would read EPF_DEPTH16.
        EXPECT_EQ(texture->getPixelFormat(), EPF_R8G8B8A8);
    });
}

// A loader thread whose context shares objects with the render thread's uploads the texture itself; the render
// thread binds it again before drawing with it.
TEST_P(GLTextureTest, ATextureUploadedOnASharingThreadDrawsOnTheRenderThread) {
    withDriver(device.get(), [&](auto& driver) {
        Ptr<ITexture> texture = driver.createTexture("loaded", describe(4, 4));
        ASSERT_NE(texture, nullptr);
        fillLevels(*texture, {kGreen});
        texture->setMinFilter(ETFT_NEAREST);
        // Contexts can share objects just within one sharegroup and on the same API, so the loader
        // takes both from the render thread's context.
        std::unique_ptr<platform::gl::EAGLContext> loaderContext =
            platform::gl::EAGLContext::initWithAPI(GetParam(), gl->context().sharegroup());
        ASSERT_NE(loaderContext, nullptr);
        // The upload then waits for its warm-up, which the render thread runs with its queued work.
        std::atomic<bool> done{false};
        std::thread loader([&] {
            // The current context belongs to a thread, so the loader must set its own. If that
            // fails the lambda returns with done still false, and the test stops at the check of
            // finished.
            ASSERT_TRUE(platform::gl::EAGLContext::setCurrentContext(loaderContext.get()));
            texture->bind(ITexture::kBindDropClientData);
            // Gives the context up before the thread ends, so that the releaser thread below can
            // make it current.
            platform::gl::EAGLContext::setCurrentContext(nullptr);
            // Release here and acquire in the polling loop make the loader's writes visible to the
            // render thread once it sees true.
            done.store(true, std::memory_order_release);
        });
        task::CTaskRunner runner;
        // The render thread has to keep running its queue while it waits. Joining first would
        // leave both threads waiting for each other.
        const bool finished = vesk::testing::eventually([&] {
            runner.run(false);
            return done.load(std::memory_order_acquire);
        });
        // Joined before the assertion, because destroying a joinable std::thread ends the program.
        loader.join();
        ASSERT_TRUE(finished);
        // Without the effects bundle there is no warm-up material: the warm-up does nothing, quietly.
        for (const auto& message : sink->messages) {
            EXPECT_LT(message.level, ELL_WARNING) << message.text;
        }
        EXPECT_TRUE(texture->hasFlag(ITexture::EF_BOUND));
        EXPECT_EQ(texture->getClientData(), nullptr) << "dropped after the upload";
        EXPECT_EQ(driver.getBoundTexture(ETT_2D, 0), nullptr) << "the loader never touches the render caches";

        const Ptr<IBuffer> quad = makeVertexBuffer(kScreenQuad);
        // The draw helper calls setTexture, which binds the shared texture in the render thread's
        // own context.
        drawTexturedQuad(*this, driver, texture.get(), core::rect<int>(0, 0, 64, 64), quad);
        EXPECT_EQ(pixelAt(32, 32), kGreen);

        // Released on the loader thread while the render thread has it bound: the render thread forgets the
        // binding and deletes the name when it runs its queued work.
        const GLuint name = static_cast<CCommonGLDriverBase::CTextureBase&>(*texture).getGLName();
        std::thread releaser([&] {
            ASSERT_TRUE(platform::gl::EAGLContext::setCurrentContext(loaderContext.get()));
            texture->unbind();
            platform::gl::EAGLContext::setCurrentContext(nullptr);
        });
        // The join returns although nobody runs the queue meanwhile, so this unbind does not wait
        // for the render thread.
        releaser.join();
        // Nothing has changed yet on the render side: both the binding and the name last until the
        // queue runs.
        EXPECT_EQ(driver.getBoundTexture(ETT_2D, 0), texture.get());
        EXPECT_EQ(functions().isTexture(name), GL_TRUE);
        runner.run(false);
        EXPECT_EQ(driver.getBoundTexture(ETT_2D, 0), nullptr);
        EXPECT_EQ(functions().isTexture(name), GL_FALSE);
    });
}

// A thread without a context hands the upload to the render thread and waits for it.
TEST_P(GLTextureTest, ABindWithoutAContextWaitsForTheRenderThread) {
    withDriver(device.get(), [&](auto& driver) {
        Ptr<ITexture> texture = driver.createTexture("queued", describe(4, 4));
        ASSERT_NE(texture, nullptr);
        fillLevels(*texture, {kBlue});
        texture->setMinFilter(ETFT_NEAREST);
        std::atomic<bool> done{false};
        // No context is made current here, which is what sends the upload to the render thread.
        std::thread loader([&] {
            texture->bind(ITexture::kBindWait, 0);
            done.store(true, std::memory_order_release);
        });
        task::CTaskRunner runner;
        // Each round runs the queued work, the upload included, and then looks whether the waiting
        // bind has returned.
        const bool finished = vesk::testing::eventually([&] {
            runner.run(false);
            return done.load(std::memory_order_acquire);
        });
        loader.join();
        ASSERT_TRUE(finished);
        EXPECT_TRUE(texture->hasFlag(ITexture::EF_BOUND));
        // Units count from 0: with 8 of them this is unit 7.
        EXPECT_EQ(driver.getBoundTexture(ETT_2D, driver.getTextureUnitCount() - 1), texture.get())
            << "made on the render thread, on the last unit";

        const Ptr<IBuffer> quad = makeVertexBuffer(kScreenQuad);
        drawTexturedQuad(*this, driver, texture.get(), core::rect<int>(0, 0, 64, 64), quad);
        EXPECT_EQ(pixelAt(32, 32), kBlue);
    });
}

// Runs every test above on both APIs. The ES 1 run is the fixed-function one, where the expected
// GL names can differ.
INSTANTIATE_TEST_SUITE_P(APIs, GLTextureTest,
                         ::testing::Values(EAGLRenderingAPI::OpenGLES2, EAGLRenderingAPI::OpenGLES1),
                         vantor::testing::apiName);

} // namespace
