/*
 * Runs the EAGL context and its layer on a real EGL display, most tests once for each OpenGL ES
 * version. A test makes a context current, loads the entry points through TestGL and lets
 * MakeViewFramebuffer tie a layer to a bound renderbuffer; after that it draws, presents or asks
 * whether the coming frame is unseen. The current context belongs to the thread and outlasts a
 * test body, so tests release it at their end. Without a display they are skipped.
 */
#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/EAGLContext.h"
#include "platform/gl/EAGLSharegroup.h"
#include "platform/gl/EglDisplay.h"
#include "platform/gl/FramebufferEntryPoints.h"
#include "platform/gl/UnseenFrames.h"

#include "tests/support/PngPicture.h"

#include <EGL/egl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using platform::gl::CAEAGLLayer;
using platform::gl::EAGLContext;
using platform::gl::EAGLRenderingAPI;
using GL = platform::gl::FramebufferEntryPoints;

// Entry points these tests draw with, loaded for the API under test.
struct TestGL : GL {
    void (*genRenderbuffers)(Sizei, Uint*) = nullptr;
    void (*bindRenderbuffer)(Enum, Uint) = nullptr;
    void (*clearColor)(float, float, float, float) = nullptr;
    void (*clear)(Uint) = nullptr;
    void (*genTextures)(Sizei, Uint*) = nullptr;
    bool (*isTexture)(Uint) = nullptr;
    const unsigned char* (*getString)(Enum) = nullptr;

    // Loads the inherited entry points first, then those added here. Framebuffer objects are an
    // extension in OpenGL ES 1, so the renderbuffer functions carry the OES suffix there, while
    // clearing, textures and strings have the same names in both versions.
    explicit TestGL(EAGLRenderingAPI api) {
        load(api);
        const bool es1 = api == EAGLRenderingAPI::OpenGLES1;
        genRenderbuffers = reinterpret_cast<decltype(genRenderbuffers)>(
            eglGetProcAddress(es1 ? "glGenRenderbuffersOES" : "glGenRenderbuffers"));
        bindRenderbuffer = reinterpret_cast<decltype(bindRenderbuffer)>(
            eglGetProcAddress(es1 ? "glBindRenderbufferOES" : "glBindRenderbuffer"));
        clearColor = reinterpret_cast<decltype(clearColor)>(eglGetProcAddress("glClearColor"));
        clear = reinterpret_cast<decltype(clear)>(eglGetProcAddress("glClear"));
        genTextures = reinterpret_cast<decltype(genTextures)>(eglGetProcAddress("glGenTextures"));
        isTexture = reinterpret_cast<decltype(isTexture)>(eglGetProcAddress("glIsTexture"));
        getString = reinterpret_cast<decltype(getString)>(eglGetProcAddress("glGetString"));
    }
};

constexpr unsigned int kColorBufferBit = 0x4000;
constexpr unsigned int kVersion = 0x1F02;

// GTEST_SKIP returns from the function it stands in, so this has to be used directly in a test
// body and before any context is created. It expands to a bare if without braces, so no else may
// follow it.
#define SKIP_WITHOUT_EGL()                                                                                             \
    if (!platform::gl::EglDisplay::IsAvailable())                                                                      \
    GTEST_SKIP() << "no EGL display on this machine"

class GLContextTest : public ::testing::TestWithParam<EAGLRenderingAPI> {};

// A view's framebuffer: a colour renderbuffer with layer storage attached to a framebuffer object.
struct ViewFramebuffer {
    GL::Uint framebuffer = 0;
    GL::Uint colorRenderbuffer = 0;
};

// Needs the context to be current, and leaves the new framebuffer and renderbuffer bound: the
// callers' clears, presents and questions about the bound framebuffer rely on that. The names are
// plain numbers without an owner, so dropping the returned struct deletes nothing.
ViewFramebuffer MakeViewFramebuffer(EAGLContext& context, TestGL& gl, const std::shared_ptr<CAEAGLLayer>& layer) {
    ViewFramebuffer view;
    gl.genFramebuffers(1, &view.framebuffer);
    gl.bindFramebuffer(GL::kFramebuffer, view.framebuffer);
    gl.genRenderbuffers(1, &view.colorRenderbuffer);
    gl.bindRenderbuffer(GL::kRenderbuffer, view.colorRenderbuffer);
    // The storage goes to whichever renderbuffer is bound, so the bind has to come first. It also
    // makes the layer known to the context.
    EXPECT_TRUE(context.renderbufferStorageFromDrawable(GL::kRenderbuffer, layer));
    gl.framebufferRenderbuffer(GL::kFramebuffer, GL::kColorAttachment0, GL::kRenderbuffer, view.colorRenderbuffer);
    EXPECT_EQ(gl.checkFramebufferStatus(GL::kFramebuffer), GL::kFramebufferComplete);
    return view;
}

TEST_P(GLContextTest, ClearsToAColourAndReadsItBack) {
    SKIP_WITHOUT_EGL();
    auto context = EAGLContext::initWithAPI(GetParam());
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(EAGLContext::setCurrentContext(context.get()));
    EXPECT_EQ(EAGLContext::currentContext(), context.get());

    TestGL gl(GetParam());
    auto layer = std::make_shared<CAEAGLLayer>(32.0f, 16.0f, 2.0f);
    ViewFramebuffer view = MakeViewFramebuffer(*context, gl, layer);

    gl.clearColor(1.0f, 0.0f, 0.0f, 1.0f);
    gl.clear(kColorBufferBit);
    uint8_t pixel[4] = {};
    // Read as unsigned bytes, a clear value of 1.0 comes back as 255 and 0.0 as 0.
    gl.readPixels(3, 5, 1, 1, GL::kRgba, GL::kUnsignedByte, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 0);
    EXPECT_EQ(pixel[3], 255);

    const char* version = reinterpret_cast<const char*>(gl.getString(kVersion));
    ASSERT_NE(version, nullptr);
    // The blank at the end of "OpenGL ES " matters: an OpenGL ES 1 context reports "OpenGL ES-CM",
    // which does not contain it, so the wrong version cannot pass.
    EXPECT_NE(std::strstr(version, GetParam() == EAGLRenderingAPI::OpenGLES1 ? "OpenGL ES-CM 1." : "OpenGL ES "),
              nullptr)
        << version;

    EXPECT_TRUE(EAGLContext::setCurrentContext(nullptr));
    EXPECT_EQ(EAGLContext::currentContext(), nullptr);
    (void)view;
}

// Every present goes to every output asked for: the picture of its frame and the frame folder's numbered files.
TEST_P(GLContextTest, PresentCountsFramesAndWritesThePictureAndEveryFrameFile) {
    SKIP_WITHOUT_EGL();
    auto context = EAGLContext::initWithAPI(GetParam());
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(EAGLContext::setCurrentContext(context.get()));
    TestGL gl(GetParam());
    auto layer = std::make_shared<CAEAGLLayer>(20.0f, 10.0f, 1.0f);
    MakeViewFramebuffer(*context, gl, layer);

    // The suite also runs on a strict OpenGL ES 2.0 context at the same time: the files are this process's own.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("vesk-present-" + std::to_string(::getpid()) + "-" + std::to_string(static_cast<int>(GetParam())));
    // Process numbers come round again, so files of an earlier run may lie here and could pass for
    // this run's output.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string picture = (folder / "picture.png").string();
    // No frame counter is set, so the presents number themselves from 0, and the picture for frame
    // 1 is taken by the second present.
    layer->requestPicture(picture, 1);
    layer->setFrameOutputDirectory(folder.string());
    const float blues[] = {0.0f, 1.0f};
    for (const float blue : blues) {
        gl.clearColor(0.0f, 0.0f, blue, 1.0f);
        gl.clear(kColorBufferBit);
        EXPECT_TRUE(context->presentRenderbuffer(GL::kRenderbuffer));
    }
    EXPECT_EQ(layer->presentedFrameCount(), 2);
    EXPECT_FALSE(layer->picturePending());

    for (const char* name : {"frame-00000.png", "frame-00001.png", "picture.png"}) {
        const tests::PngPicture written = tests::ReadPngPicture(folder / name);
        ASSERT_FALSE(written.rgba.empty()) << name;
        EXPECT_EQ(written.width, 20);
        EXPECT_EQ(written.height, 10);
        // Channel 2 is blue. The first present was cleared with 0.0 and the second with 1.0, and
        // the picture belongs to the second.
        EXPECT_EQ(written.At(0, 0, 2), std::string(name) == "frame-00000.png" ? 0 : 255) << name;
    }
    std::filesystem::remove_all(folder);
    EAGLContext::setCurrentContext(nullptr);
}

// A layer that leaves unseen frames undrawn answers for its own framebuffer only: its coming frame is unseen unless a
// picture is due at it, a frame folder or an observer takes every frame; any other framebuffer is always drawn, and
// asking leaves no error behind.
TEST_P(GLContextTest, OnlyTheLayersFramebufferHasUnseenFrames) {
    SKIP_WITHOUT_EGL();
    auto context = EAGLContext::initWithAPI(GetParam());
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(EAGLContext::setCurrentContext(context.get()));
    TestGL gl(GetParam());
    auto layer = std::make_shared<CAEAGLLayer>(8.0f, 8.0f, 1.0f);
    const ViewFramebuffer view = MakeViewFramebuffer(*context, gl, layer);
    uint64_t frame = 0;
    // Captured by reference, so the assignments to frame below move the program's frame on without
    // telling the layer.
    layer->setFrameCounter([&] { return frame; });

    EXPECT_FALSE(context->drawsIntoUnseenFrame()) << "a layer draws every frame unless told otherwise";
    layer->setDrawsUnseenFrames(false);
    EXPECT_TRUE(context->drawsIntoUnseenFrame());
    EXPECT_TRUE(platform::gl::DrawLandsInUnseenFrame()) << "asked of the current context";

    // A picture due at frame 2: drawn from frame 2 on until its present, unseen again after it.
    layer->requestPicture((std::filesystem::temp_directory_path() / "vesk-unseen-never-written.png").string(), 2);
    // The program is still at frame 0 and the picture is due at 2, so the coming frame stays
    // unseen.
    EXPECT_TRUE(context->drawsIntoUnseenFrame());
    frame = 2;
    EXPECT_FALSE(context->drawsIntoUnseenFrame());
    frame = 5;
    EXPECT_FALSE(context->drawsIntoUnseenFrame()) << "a picture not yet written is taken by the next present";
    // Called on the layer itself, not through the context: this takes the picture off the pending
    // list and names its file, but nothing is read back or written.
    EXPECT_EQ(layer->onPresent().files.size(), 1u);
    EXPECT_TRUE(context->drawsIntoUnseenFrame());

    layer->setFrameObserver([](int, int, const std::vector<uint8_t>&) {});
    EXPECT_FALSE(context->drawsIntoUnseenFrame()) << "a window shows every frame";
    // The observer is removed before the folder is set, so that the next answer can come from the
    // folder alone.
    layer->setFrameObserver(nullptr);
    layer->setFrameOutputDirectory("/nonexistent/frames");
    EXPECT_FALSE(context->drawsIntoUnseenFrame()) << "a frame folder takes every frame";
    layer->setFrameOutputDirectory("");
    EXPECT_TRUE(context->drawsIntoUnseenFrame());

    // A framebuffer of the program's own (a render target) and none bound are always drawn.
    ViewFramebuffer target;
    gl.genFramebuffers(1, &target.framebuffer);
    gl.bindFramebuffer(GL::kFramebuffer, target.framebuffer);
    gl.genRenderbuffers(1, &target.colorRenderbuffer);
    gl.bindRenderbuffer(GL::kRenderbuffer, target.colorRenderbuffer);
    // Ordinary storage of its own in place of a layer's, which is what makes this framebuffer a
    // render target.
    gl.renderbufferStorage(GL::kRenderbuffer, GL::kRgb565, 4, 4);
    gl.framebufferRenderbuffer(GL::kFramebuffer, GL::kColorAttachment0, GL::kRenderbuffer, target.colorRenderbuffer);
    EXPECT_FALSE(context->drawsIntoUnseenFrame());
    gl.bindFramebuffer(GL::kFramebuffer, 0);
    EXPECT_FALSE(context->drawsIntoUnseenFrame());
    // In OpenGL ES 2.0, asking for an attachment while framebuffer 0 is bound is an invalid
    // operation, so the question just asked is the likeliest to leave an error.
    EXPECT_EQ(gl.getError(), 0u);
    gl.bindFramebuffer(GL::kFramebuffer, view.framebuffer);
    // The answer follows the binding: with the layer's framebuffer bound again, its frame is
    // unseen as before.
    EXPECT_TRUE(context->drawsIntoUnseenFrame());
    EXPECT_EQ(gl.getError(), 0u);
    EAGLContext::setCurrentContext(nullptr);
    EXPECT_FALSE(platform::gl::DrawLandsInUnseenFrame()) << "no context current";
}

// The coming frame as a whole is unseen only when every live layer of the context lets it go undrawn, whatever
// framebuffer is bound: a texture target drawn for that frame alone is then never seen. Without a layer, or with
// only a layer that is gone, nothing is known to be unseen.
TEST_P(GLContextTest, TheComingFrameIsUnseenOnlyWhenNoLayerOfTheContextShowsIt) {
    SKIP_WITHOUT_EGL();
    auto context = EAGLContext::initWithAPI(GetParam());
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(EAGLContext::setCurrentContext(context.get()));
    TestGL gl(GetParam());
    EXPECT_FALSE(context->presentsUnseenFrame()) << "no layer";

    auto first = std::make_shared<CAEAGLLayer>(8.0f, 8.0f, 1.0f);
    auto second = std::make_shared<CAEAGLLayer>(8.0f, 8.0f, 1.0f);
    // Only the tie between context and layer is wanted here. The second call leaves the second
    // layer's framebuffer bound, until the program's own one replaces it below.
    MakeViewFramebuffer(*context, gl, first);
    MakeViewFramebuffer(*context, gl, second);
    uint64_t frame = 0;
    first->setFrameCounter([&] { return frame; });
    second->setFrameCounter([&] { return frame; });
    // A framebuffer of the program's own is bound: the answer is the layers', not the bound buffer's.
    GL::Uint target = 0;
    gl.genFramebuffers(1, &target);
    gl.bindFramebuffer(GL::kFramebuffer, target);

    EXPECT_FALSE(context->presentsUnseenFrame()) << "layers draw every frame unless told otherwise";
    first->setDrawsUnseenFrames(false);
    EXPECT_FALSE(context->presentsUnseenFrame()) << "the second layer still draws";
    second->setDrawsUnseenFrames(false);
    EXPECT_TRUE(context->presentsUnseenFrame());
    EXPECT_TRUE(platform::gl::ComingFrameUnseen()) << "asked of the current context";
    // The two questions differ: this one is about the bound framebuffer, the one above about the
    // layers, so the same state answers false here and true there.
    EXPECT_FALSE(context->drawsIntoUnseenFrame()) << "the bound framebuffer is no layer's";

    second->requestPicture((std::filesystem::temp_directory_path() / "vesk-coming-never-written.png").string(), 3);
    frame = 3;
    EXPECT_FALSE(context->presentsUnseenFrame()) << "a picture is due at the second layer";
    // Taking the picture at frame 3 leaves the second layer with nothing pending, so it no longer
    // holds the answer at false.
    EXPECT_EQ(second->onPresent().files.size(), 1u);
    EXPECT_TRUE(context->presentsUnseenFrame());

    // The test holds the last owning pointer. The context must not keep a layer alive, or the
    // answer would still be true after the first layer is released too.
    second.reset();
    EXPECT_TRUE(context->presentsUnseenFrame()) << "a layer that is gone shows nothing";
    first.reset();
    EXPECT_FALSE(context->presentsUnseenFrame()) << "no live layer left";
    EXPECT_EQ(gl.getError(), 0u);
    EAGLContext::setCurrentContext(nullptr);
    EXPECT_FALSE(platform::gl::ComingFrameUnseen()) << "no context current";
}

TEST_P(GLContextTest, PresentWithoutALayerBackedRenderbufferFails) {
    SKIP_WITHOUT_EGL();
    auto context = EAGLContext::initWithAPI(GetParam());
    ASSERT_NE(context, nullptr);
    EXPECT_FALSE(context->presentRenderbuffer(GL::kRenderbuffer)) << "not current";
    ASSERT_TRUE(EAGLContext::setCurrentContext(context.get()));
    TestGL gl(GetParam());
    GL::Uint plain = 0;
    gl.genRenderbuffers(1, &plain);
    gl.bindRenderbuffer(GL::kRenderbuffer, plain);
    // The context is current now and a renderbuffer is bound, but its storage does not come from a
    // layer, so there is nowhere to present to.
    EXPECT_FALSE(context->presentRenderbuffer(GL::kRenderbuffer));
    EAGLContext::setCurrentContext(nullptr);
}

TEST_P(GLContextTest, ContextsOfOneShareGroupSeeTheSameTextures) {
    SKIP_WITHOUT_EGL();
    auto main = EAGLContext::initWithAPI(GetParam());
    ASSERT_NE(main, nullptr);
    auto shared = EAGLContext::initWithAPI(GetParam(), main->sharegroup());
    ASSERT_NE(shared, nullptr);
    auto stranger = EAGLContext::initWithAPI(GetParam());
    ASSERT_NE(stranger, nullptr);

    // One set of entry points serves the three contexts, as they are of the same API.
    TestGL gl(GetParam());
    ASSERT_TRUE(EAGLContext::setCurrentContext(main.get()));
    GL::Uint texture = 0;
    gl.genTextures(1, &texture);
    const unsigned int kTexture2D = 0x0DE1;
    auto bindTexture = reinterpret_cast<void (*)(unsigned int, unsigned int)>(eglGetProcAddress("glBindTexture"));
    // glGenTextures only reserves a name; the texture object comes into being at its first bind,
    // and glIsTexture answers false until then.
    bindTexture(kTexture2D, texture);
    // Completes the commands of this context before another context of the group asks about the
    // texture.
    gl.finish();

    ASSERT_TRUE(EAGLContext::setCurrentContext(shared.get()));
    EXPECT_TRUE(gl.isTexture(texture));
    ASSERT_TRUE(EAGLContext::setCurrentContext(stranger.get()));
    // The stranger has a share group of its own, so the same number names no texture there.
    EXPECT_FALSE(gl.isTexture(texture));
    EAGLContext::setCurrentContext(nullptr);
}

TEST_P(GLContextTest, AContextIsCurrentOnOneThreadAtATime) {
    SKIP_WITHOUT_EGL();
    auto context = EAGLContext::initWithAPI(GetParam());
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(EAGLContext::setCurrentContext(context.get()));
    // Starts as true, so that the false expected below can only come from the attempt in the other
    // thread.
    bool takenElsewhere = true;
    std::thread other([&] { takenElsewhere = EAGLContext::setCurrentContext(context.get()); });
    other.join();
    EXPECT_FALSE(takenElsewhere);

    // Released here, the game thread can take it.
    ASSERT_TRUE(EAGLContext::setCurrentContext(nullptr));
    std::thread gameThread([&] {
        // The thread lets go of the context before it ends, so that it is not left current on a
        // finished thread. The variable is read after the join, which makes the unlocked write
        // visible here.
        takenElsewhere = EAGLContext::setCurrentContext(context.get());
        EAGLContext::setCurrentContext(nullptr);
    });
    gameThread.join();
    EXPECT_TRUE(takenElsewhere);
}

// Not parameterised, because it needs a context of each API at once: the share group of an OpenGL
// ES 2 context is offered to an OpenGL ES 1 one, and the answer is null.
TEST(GLShareGroup, RefusesAContextOfAnotherApi) {
    SKIP_WITHOUT_EGL();
    auto es2 = EAGLContext::initWithAPI(EAGLRenderingAPI::OpenGLES2);
    ASSERT_NE(es2, nullptr);
    EXPECT_EQ(EAGLContext::initWithAPI(EAGLRenderingAPI::OpenGLES1, es2->sharegroup()), nullptr);
}

// Gives the suffix of each test name, so a run can be filtered by API. Names must be unique within
// the suite, and anything other than OpenGLES1 becomes ES2 here, so a third API would need a name
// of its own.
std::string ApiName(const ::testing::TestParamInfo<EAGLRenderingAPI>& info) {
    return info.param == EAGLRenderingAPI::OpenGLES1 ? "ES1" : "ES2";
}

INSTANTIATE_TEST_SUITE_P(BothApis, GLContextTest,
                         ::testing::Values(EAGLRenderingAPI::OpenGLES1, EAGLRenderingAPI::OpenGLES2), ApiName);

} // namespace
