/*
 * Renders into off-screen targets and reads pixels back to check what reached their textures, then
 * checks the targets' bookkeeping: attachment limits, refused formats, incomplete framebuffers,
 * the projection flip and screenshots. The texture drawing tests share one path: push the target,
 * draw a shape, pop, then show the target's texture on the screen. The pop matters, since it
 * brings the screen back and finishes a multisampled target. The suite runs for OpenGL ES 2.0 and
 * 1.1, and fixedFunction picks the expected values that depend on the API.
 */
#include "vantor/video/CCommonGLDriver.h"

#include "tests/vantor/video/GLDrawTest.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;
using platform::gl::EAGLRenderingAPI;
using tests::GLCallLayer;
using vantor::testing::GLDrawTest;
using Target = CCommonGLDriverBase::CRenderTargetBase;

using GLRenderTargetTest = GLDrawTest;

// Screen positions with texture coordinates: the target's image 1:1 over the top-left 32 x 32 pixels.
const GLDrawTest::Vertices kImageQuad = {-1, 1, 0, 1, -1, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1, 0};
// The left half of a target, in its clip space; a diagonal edge through its middle.
const GLDrawTest::Vertices kLeftHalf = {-1, -1, 0, -1, -1, 1, 0, 1};
// Covers the half where x + y is below 0. Unlike the left half, it is not its own mirror image
// from top to bottom, so a wrong row order shows.
const GLDrawTest::Vertices kDiagonal = {-1, -1, 1, -1, -1, 1};

STextureDesc renderTexture(uint32_t size, E_PIXEL_FORMAT format = EPF_R8G8B8A8) {
    STextureDesc description;
    description.format = format;
    description.width = description.height = size;
    description.isRenderTarget = true;
    return description;
}

// The static_cast makes no check at run time and the pointer is dereferenced, so pass a non-null
// target made by one of the OpenGL drivers.
Target& base(const Ptr<IRenderTarget>& target) {
    return static_cast<Target&>(*target);
}

// Draws into the target, then its colour texture over the screen's top-left 32 x 32 pixels.
template <class Driver>
void renderAndShow(GLDrawTest& test, Driver& driver, const Ptr<IRenderTarget>& target, const Ptr<ITexture>& texture,
                   const GLDrawTest::Vertices& shape) {
    driver.pushRenderTarget(target);
    driver.setClearColor(SColor(0, 0, 255, 255));
    driver.clearBuffers(ECB_COLOR | ECB_DEPTH);
    test.useFlatColor(255, 0, 0);
    const Ptr<IBuffer> vertices = test.makeVertexBuffer(shape);
    Ptr<CVertexStreams> streams = test.makeStreams(vertices, false);
    // The strip takes its length from the streams: the four corners of kLeftHalf make two
    // triangles, the three of kDiagonal make one.
    driver.drawImpl(streams.get(), GLDrawTest::primitives(EPT_TRIANGLE_STRIP, streams->getVertexCount()), nullptr);
    // Pop before the texture is sampled: OpenGL leaves sampling undefined while the texture is
    // attached to the bound framebuffer, and a multisampled target fills its texture in this call.
    driver.popRenderTarget();

    driver.setClearColor(SColor(0xFF000000));
    test.clear();
    // Nearest sampling at 1:1 copies one texel to one pixel for the 32 x 32 targets used here.
    // Linear sampling could add blends of its own, which the antialiasing test would count.
    texture->setMinFilter(ETFT_NEAREST);
    texture->setMagFilter(ETFT_NEAREST);
    test.useTexture();
    driver.setTexture(0, texture.get(), ETT_2D);
    const Ptr<IBuffer> quad = test.makeVertexBuffer(kImageQuad);
    Ptr<CVertexStreams> quadStreams = test.makeStreams(quad, true);
    driver.drawImpl(quadStreams.get(), GLDrawTest::primitives(EPT_TRIANGLE_STRIP, 4), nullptr);
}

TEST_P(GLRenderTargetTest, WhatIsDrawnIntoATextureTargetShowsWhenTheTextureIsDrawn) {
    withDriver(device.get(), [&](auto& driver) {
        const Ptr<ITexture> texture = driver.createTexture("target", renderTexture(32));
        ASSERT_NE(texture, nullptr);
        const Ptr<IRenderTarget> target = driver.createRenderTarget(texture, 0, EAAS_NONE);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->getSize(), (core::dimension2d<int>(32, 32)));
        renderAndShow(*this, driver, target, texture, kLeftHalf);
        // The shape spans clip x from -1 to 0, columns 0 to 15 of the 32. Column 4 is inside it
        // and 27 shows the blue clear colour.
        EXPECT_EQ(pixelAt(4, 16), kRed);
        EXPECT_EQ(pixelAt(27, 16), kBlue);
        EXPECT_EQ(pixelAt(40, 16), GLDrawTest::kBlack) << "outside the image";
        EXPECT_FALSE(base(target).isDirty());
        EXPECT_FALSE(driver.getRenderTargetFlip()) << "the screen is bound again";
    });
}

// A multisampled target draws into multisampled render buffers and resolves into its texture when popped:
// the pixels along an edge are blends.
TEST_P(GLRenderTargetTest, AMultisampledTargetResolvesIntoItsTexture) {
    withDriver(device.get(), [&](auto& driver) {
        if (driver.getSampleCount(EAAS_4_SAMPLES) < 2) {
            GTEST_SKIP() << "no multisampled render buffers on this context";
        }
        const Ptr<ITexture> texture = driver.createTexture("smooth", renderTexture(32));
        const Ptr<IRenderTarget> target = driver.createRenderTarget(texture, 0, EAAS_4_SAMPLES);
        ASSERT_NE(target, nullptr);
        ASSERT_NE(base(target).getResolveTarget(), nullptr);
        EXPECT_EQ(base(target).getAttachment(0).texture, nullptr) << "drawn into a render buffer";
        EXPECT_EQ(base(target).getResolveTarget()->getAttachment(0).texture, texture);
        renderAndShow(*this, driver, target, texture, kDiagonal);
        EXPECT_EQ(pixelAt(2, 20), kRed);
        EXPECT_EQ(pixelAt(29, 20), kBlue);
        int blended = 0;
        // Row 16 meets the edge near the middle. With four samples, a pixel covered by one, two or
        // three of them has red near 64, 128 or 191, inside the range from 21 to 234; pure red and
        // blue fall outside it.
        for (int x = 0; x < 32; ++x) {
            const uint32_t pixel = pixelAt(x, 16);
            blended += channel(pixel, 0) > 20 && channel(pixel, 0) < 235 ? 1 : 0;
        }
        EXPECT_GE(blended, 1) << "the edge is antialiased";
    });
}

TEST_P(GLRenderTargetTest, AttachmentsFollowTheRules) {
    // Takes one target through a series of attach and detach calls; a step relies on what the
    // earlier ones left attached, so their order matters. The layer has to report the extension
    // and its limit before startDevice, so that the driver meets them when it starts.
    const std::unique_ptr<GLCallLayer> calls = layer();
    calls->addExtensions({"GL_NV_fbo_color_attachments"});
    calls->setInteger(0x8CDF /* GL_MAX_COLOR_ATTACHMENTS_NV */, 3);
    startDevice();
    withDriver(device.get(), [&](auto& driver) {
        // OpenGL ES 1.1 has one colour attachment whatever the context reports.
        const uint32_t limit = driver.getColorAttachmentLimit();
        ASSERT_EQ(limit, fixedFunction() ? 1u : 3u);
        Ptr<IRenderTarget> target = driver.createMultipleRenderTarget(EAAS_NONE);
        Target& rules = base(target);
        EXPECT_EQ(rules.getColorFormat(), EPF_UNKNOWN);
        EXPECT_EQ(rules.getDepthFormat(), EPF_UNKNOWN);
        EXPECT_EQ(rules.hasAttachment(ERTA_COLOR), 0u);
        EXPECT_TRUE(rules.isDirty());

        std::vector<Ptr<ITexture>> textures;
        for (uint32_t i = 0; i < limit; ++i) {
            textures.push_back(driver.createTexture(("c" + std::to_string(i)).c_str(), renderTexture(64)));
            EXPECT_TRUE(rules.attachTexture(ERTA_COLOR, textures.back(), 0, 0));
        }
        EXPECT_EQ(target->getSize(), (core::dimension2d<int>(64, 64)));
        sink->messages.clear();
        EXPECT_FALSE(rules.attachTexture(ERTA_COLOR, driver.createTexture("over", renderTexture(64)), 0, 0));
        EXPECT_TRUE(logged("Color attachment overflow!"));
        // Emptied so that the check below can show that a size mismatch, 32 x 32 against 64 x 64,
        // adds no message.
        sink->messages.clear();
        EXPECT_FALSE(rules.attachRenderBuffer(ERTA_DEPTH, driver.createRenderBuffer({32, 32}, EPF_DEPTH16)));
        EXPECT_TRUE(sink->messages.empty()) << "another size is refused without a message";
        EXPECT_FALSE(rules.attachTextureAt(ERTA_COLOR, textures[0], 0, 0, 5));
        EXPECT_TRUE(logged("color attachment index out of bounds"));

        // Detaching closes the gap: with c0, c1 and c2 attached, removing index 0 moves c1 to 0
        // and c2 to 1, so an index kept over a detach points to another attachment. A limit of 1
        // leaves nothing to move.
        if (limit == 3) {
            EXPECT_TRUE(rules.detach(ERTA_COLOR, 0));
            EXPECT_EQ(rules.hasAttachment(ERTA_COLOR), 2u);
            EXPECT_EQ(rules.getAttachment(0).texture, textures[1]);
            EXPECT_EQ(rules.getAttachment(1).texture, textures[2]);
        }

        // The buffers from here on are 64 x 64, so a refusal comes from the depth rules and not
        // from the size. While the packed buffer is attached, a separate depth buffer can neither
        // be added nor put at index 0.
        const Ptr<IRenderBuffer> packed = driver.createRenderBuffer({64, 64}, EPF_DEPTH24_STENCIL8);
        ASSERT_NE(packed, nullptr);
        EXPECT_TRUE(rules.attachRenderBuffer(ERTA_DEPTH_STENCIL, packed));
        EXPECT_EQ(rules.hasAttachment(ERTA_DEPTH_STENCIL), 1u);
        EXPECT_FALSE(rules.attachRenderBuffer(ERTA_DEPTH, driver.createRenderBuffer({64, 64}, EPF_DEPTH16)));
        EXPECT_TRUE(logged("depth attachement already added"));
        EXPECT_FALSE(rules.attachRenderBufferAt(ERTA_DEPTH, driver.createRenderBuffer({64, 64}, EPF_DEPTH16), 0));
        EXPECT_TRUE(logged("invalid depth attachment (does not match added packed depth stencil attachment)"));
        // EPF_DEPTH16 has no stencil part. The format is reported even though a packed buffer is
        // already attached.
        EXPECT_FALSE(rules.attachRenderBuffer(ERTA_DEPTH_STENCIL, driver.createRenderBuffer({64, 64}, EPF_DEPTH16)));
        EXPECT_TRUE(logged("invalid depth stencil pixel format"));
        EXPECT_TRUE(rules.detach(ERTA_DEPTH_STENCIL, 0));
        EXPECT_EQ(rules.hasAttachment(ERTA_STENCIL), 0u);
    });
}

TEST_P(GLRenderTargetTest, FormatsTheDeviceCannotRenderAreRefusedOrReplaced) {
    withDriver(device.get(), [&](auto& driver) {
        const E_PIXEL_FORMAT stored = static_cast<E_PIXEL_FORMAT>(driver.getFormatDesc(EPF_L8).renderFormat);
        const Ptr<IRenderBuffer> replaced = driver.createRenderBuffer({8, 8}, EPF_L8);
        ASSERT_NE(replaced, nullptr);
        EXPECT_EQ(replaced->getPixelFormat(), stored);
        ASSERT_FALSE(sink->messages.empty());
        EXPECT_EQ(sink->messages.back().text, "Render buffer format not supported");
        EXPECT_EQ(sink->messages.back().hint, std::string("using ") + getPixelFormatName(stored) + " instead of L8");

        EXPECT_EQ(driver.createRenderBuffer({8, 8}, EPF_LF), nullptr);
        EXPECT_EQ(sink->messages.back().hint, getPixelFormatName(EPF_LF));

        STextureDesc plain = renderTexture(8, EPF_L8);
        // Made as an ordinary texture, which keeps its L8 format. A render buffer is switched to
        // the replacement format, but a target over an existing texture is refused and the
        // replacement is just suggested.
        plain.isRenderTarget = false;
        const Ptr<ITexture> luminance = driver.createTexture("l", plain);
        ASSERT_NE(luminance, nullptr);
        EXPECT_EQ(driver.createRenderTarget(luminance, 0, EAAS_NONE), nullptr);
        EXPECT_EQ(sink->messages.back().text, "Texture has an unsupported render target pixel format");
        EXPECT_EQ(sink->messages.back().hint,
                  std::string("L8 (") + getPixelFormatName(stored) + " is suggested instead)");
    });
}

// An incomplete framebuffer is reported when the target is built; it stays bound.
TEST_P(GLRenderTargetTest, AnIncompleteFramebufferIsReportedWhenBuilt) {
    withDriver(device.get(), [&](auto& driver) {
        const Ptr<IRenderTarget> empty = driver.createMultipleRenderTarget(EAAS_NONE);
        driver.pushRenderTarget(empty);
        EXPECT_TRUE(logged("Some attachments are missing"));
        // The target counts as built even though its framebuffer is incomplete.
        EXPECT_FALSE(base(empty).isDirty());
        driver.popRenderTarget();
    });
}

// Binding an off-screen target flips the projection once; the screen framebuffer takes the flip back.
TEST_P(GLRenderTargetTest, TheOffScreenFlipIsSetOnceAndDroppedByTheScreen) {
    withDriver(device.get(), [&](auto& driver) {
        const Ptr<ITexture> texture = driver.createTexture("flip", renderTexture(16));
        const Ptr<IRenderTarget> target = driver.createRenderTarget(texture, 0, EAAS_NONE);
        // Installed after creation, so the counts start at the first bind. One glGenFramebuffers
        // in that span shows that the framebuffer is made on binding and reused by the second
        // bind.
        const std::unique_ptr<GLCallLayer> calls = layer();
        target->bind();
        target->bind();
        EXPECT_TRUE(driver.getRenderTargetFlip());
        // Flipping the projection reverses the winding of triangles, so the front face is switched
        // with it. The second bind must not switch it again.
        EXPECT_EQ(calls->count("glFrontFace"), 1);
        EXPECT_EQ(calls->count(fixedFunction() ? "glGenFramebuffersOES" : "glGenFramebuffers"), 1);
        driver.getScreenFramebuffer(0)->bind();
        EXPECT_FALSE(driver.getRenderTargetFlip());
        EXPECT_EQ(calls->count("glFrontFace"), 2);
    });
}

// A screenshot holds four bytes a pixel with the top row first: the framebuffer's rows in reverse order. An
// odd height keeps its middle row in place.
TEST_P(GLRenderTargetTest, AScreenshotHoldsTheTargetsRowsTopFirst) {
    withDriver(device.get(), [&](auto& driver) {
        const Ptr<IRenderTarget> odd = driver.createMultipleRenderTarget(EAAS_NONE);
        ASSERT_TRUE(base(odd).attachRenderBuffer(ERTA_COLOR, driver.createRenderBuffer({7, 5}, EPF_R8G8B8A8)));
        // The null entry stands for the screen, which is not pushed and so not popped either.
        for (const Ptr<IRenderTarget>& target : {Ptr<IRenderTarget>(), odd}) {
            if (target != nullptr) {
                driver.pushRenderTarget(target);
            }
            const core::dimension2d<int> size = driver.getCurrentRenderTarget()->getSize();
            clear();
            useFlatColor(255, 0, 0);
            const Ptr<IBuffer> vertices = makeVertexBuffer(kDiagonal);
            Ptr<CVertexStreams> streams = makeStreams(vertices, false);
            driver.drawImpl(streams.get(), primitives(EPT_TRIANGLES, 3), nullptr);
            // Reference copy, read before the screenshot is taken. OpenGL returns the bottom row
            // first. Four bytes a pixel make 28 bytes for a row of 7, a multiple of four, so the
            // default pack alignment adds no padding.
            std::vector<uint32_t> framebuffer(static_cast<std::size_t>(size.Width * size.Height));
            functions().readPixels(0, 0, size.Width, size.Height, GL_RGBA, GL_UNSIGNED_BYTE, framebuffer.data());

            const Ptr<CImage> shot = driver.createScreenShot();
            ASSERT_NE(shot, nullptr);
            EXPECT_EQ(shot->getPixelFormat(), EPF_R8G8B8A8);
            ASSERT_EQ(shot->getDimension(), (core::dimension2d<uint32_t>(size.Width, size.Height)));
            const auto* rows = static_cast<const uint32_t*>(shot->getData());
            for (int row = 0; row < size.Height; ++row) {
                // At height 5, row 0 of the shot is compared with framebuffer row 4, row 1 with
                // row 3, and row 2 with row 2.
                EXPECT_TRUE(std::equal(rows + row * size.Width, rows + (row + 1) * size.Width,
                                       framebuffer.begin() + (size.Height - 1 - row) * size.Width))
                    << "row " << row << " of a target of height " << size.Height;
            }
            EXPECT_FALSE(std::equal(rows, rows + size.Width, rows + (size.Height - 1) * size.Width))
                << "the top and bottom rows differ, so their order shows";
            if (target != nullptr) {
                driver.popRenderTarget();
            }
        }
    });
}

INSTANTIATE_TEST_SUITE_P(APIs, GLRenderTargetTest,
                         ::testing::Values(EAGLRenderingAPI::OpenGLES2, EAGLRenderingAPI::OpenGLES1),
                         vantor::testing::apiName);

} // namespace
