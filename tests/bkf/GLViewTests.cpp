/*
 * Builds views on EGL-backed contexts and checks the buffers they create, the frame they present
 * and the touch events they post. The drawing tests go through ViewOnContext, which keeps its own
 * settings, makes a context, hands both to the view and only then initialises it with a frame. A
 * test then binds the view, may draw and flush, and reads the outcome back through the context's
 * entry points. The current context and the extension mask outlive a single view, so tests reset
 * them at their end. The settings and touch tests need no display.
 */
#include "bkf/App.h"
#include "bkf/CreationSettings.h"
#include "bkf/GenericGLView.h"
#include "bkf/MainGLView.h"

#include "platform/app/UIScreen.h"
#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/EAGLContext.h"
#include "platform/gl/EglDisplay.h"
#include "platform/gl/FramebufferEntryPoints.h"

#include <EGL/egl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using platform::gl::EAGLContext;
using platform::gl::EAGLRenderingAPI;
using GL = platform::gl::FramebufferEntryPoints;

// Parameter names for RenderbufferValue, which passes them on to getRenderbufferParameteriv.
constexpr unsigned int kRenderbufferDepthSize = 0x8D54;
constexpr unsigned int kRenderbufferStencilSize = 0x8D55;

// The drawing calls the tests need besides the framebuffer entry points.
struct DrawCalls {
    // eglGetProcAddress returns one generic function pointer type, so the result is cast to the
    // type of the member it fills. The lookups run whenever a DrawCalls is created, which the test
    // does after bind() has made the context current.
    void (*clearColor)(float, float, float,
                       float) = reinterpret_cast<decltype(clearColor)>(eglGetProcAddress("glClearColor"));
    void (*clear)(unsigned int) = reinterpret_cast<decltype(clear)>(eglGetProcAddress("glClear"));
};

// Has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper
// function it would leave the helper and the test body would carry on.
#define SKIP_WITHOUT_EGL()                                                                                             \
    if (!platform::gl::EglDisplay::IsAvailable())                                                                      \
    GTEST_SKIP() << "no EGL display on this machine"

// A view of the given settings on a context of the API, built on the test's thread.
struct ViewOnContext {
    ViewOnContext(EAGLRenderingAPI api, const bkf::CreationSettings& creation, float width = 8, float height = 6)
        : settings(creation), context(EAGLContext::initWithAPI(api)) {
        // Without a context the view stays null, so each test asserts the context before it
        // touches the view.
        if (!context) {
            return;
        }
        view = std::make_shared<bkf::GenericGLView>();
        // The view is given the address of the member, not of the caller's object, so the settings
        // live as long as this struct does. Settings and context are both set before
        // initWithFrame, where the buffers are built from them.
        view->setCreationSettings(&settings);
        view->setContext(context);
        view->initWithFrame(platform::app::CGRect{0, 0, width, height});
    }
    // The view goes first, while this struct still owns the context it was given; only then is the
    // thread left without a current context.
    ~ViewOnContext() {
        view.reset();
        EAGLContext::setCurrentContext(nullptr);
    }

    const GL& gl() const { return context->gl(); }
    // The first pixel of the framebuffer the frame was presented from.
    uint32_t PresentedPixel() const {
        // readPixels cannot read a multisampled framebuffer, so the resolve framebuffer is read
        // when there is one and the view's own framebuffer otherwise. The chosen framebuffer stays
        // bound afterwards.
        const unsigned int framebuffer =
            view->resolveFramebuffer() != 0 ? view->resolveFramebuffer() : view->viewFramebuffer();
        gl().bindFramebuffer(GL::kFramebuffer, framebuffer);
        uint8_t rgba[4] = {};
        gl().pixelStorei(GL::kPackAlignment, 1);
        gl().readPixels(0, 0, 1, 1, GL::kRgba, GL::kUnsignedByte, rgba);
        // Red lands in the top byte and alpha in the lowest: the bytes 255, 0, 0, 255 become
        // 0xFF0000FF.
        return static_cast<uint32_t>(rgba[0]) << 24 | static_cast<uint32_t>(rgba[1]) << 16 |
               static_cast<uint32_t>(rgba[2]) << 8 | rgba[3];
    }
    // The value starts at -1 so that a query GL rejects cannot be mistaken for a real size of 0.
    // The context must be current, and the renderbuffer stays bound on return.
    int RenderbufferValue(unsigned int renderbuffer, unsigned int name) const {
        GL::Int value = -1;
        gl().bindRenderbuffer(GL::kRenderbuffer, renderbuffer);
        gl().getRenderbufferParameteriv(GL::kRenderbuffer, name, &value);
        return value;
    }

    // Members are destroyed in reverse order, so the settings and the context must stay declared
    // before the view that uses them.
    bkf::CreationSettings settings;
    std::shared_ptr<EAGLContext> context;
    std::shared_ptr<bkf::GenericGLView> view;
};

// Level 0 turns multisampling off, 1 asks for 2 samples and 2 for 4; the high level 7 also ends at
// 4. A stencil request becomes 8 bits and no request becomes 0, while the depth bits pass through
// unchanged.
TEST(GLViewSettings, AntialiasingDepthAndStencilComeFromTheCreationSettings) {
    struct Case {
        int antialiasing;
        uint8_t depthBits;
        bool stencil;
        bool activate;
        int samples;
        int stencilBits;
    } cases[] = {
        {0, 24, true, false, 0, 8},
        {1, 16, false, true, 2, 0},
        {2, 24, true, true, 4, 8},
        {7, 24, false, true, 4, 0},
    };
    for (const Case& c : cases) {
        bkf::CreationSettings settings;
        settings.antialiasing = c.antialiasing;
        settings.depthBits = c.depthBits;
        settings.stencil = c.stencil;
        settings.colorBits = 16; // not read: the colour stays 32 bits
        bkf::GenericGLView view;
        view.setCreationSettings(&settings);
        EXPECT_EQ(view.activateMSAA(), c.activate) << c.antialiasing;
        EXPECT_EQ(view.desiredMSAA(), c.samples) << c.antialiasing;
        EXPECT_EQ(view.requestedDepthBits(), c.depthBits);
        EXPECT_EQ(view.requestedStencilBits(), c.stencilBits);
        EXPECT_EQ(view.requestedScreenBits(), 32);
    }
}

// The parameter is the rendering API, so each TEST_P below runs once per API. TearDown also runs
// after a failed assertion, which keeps a context left current from reaching the next test.
class GLViewTest : public ::testing::TestWithParam<EAGLRenderingAPI> {
protected:
    void TearDown() override { EAGLContext::setCurrentContext(nullptr); }
};

TEST_P(GLViewTest, TheClearColourDrawnThroughTheViewIsPresented) {
    SKIP_WITHOUT_EGL();
    bkf::CreationSettings settings;
    settings.antialiasing = 2;
    ViewOnContext target(GetParam(), settings);
    ASSERT_TRUE(target.context);
    ASSERT_NE(target.view->viewFramebuffer(), 0u);
    EXPECT_EQ(EAGLContext::currentContext(), nullptr) << "initialisation gives the context back";

    // Multisampling where the context can resolve (an OpenGL ES 3 context); the single-sample path
    // elsewhere (OpenGL ES 1.1, a strict OpenGL ES 2.0).
    const bool resolves = target.context->majorVersion() >= 3;
    EXPECT_EQ(target.view->resolveFramebuffer() != 0, resolves);
    EXPECT_EQ(target.view->samples() > 0, resolves);
    EXPECT_EQ(target.view->backingWidth(), 8);
    EXPECT_EQ(target.view->backingHeight(), 6);

    // Initialisation left no context current, so nothing can be drawn until bind() makes the
    // view's context current and selects its framebuffer.
    target.view->bind();
    ASSERT_EQ(EAGLContext::currentContext(), target.context.get());
    const DrawCalls draw;
    draw.clearColor(1.0f, 0.0f, 0.0f, 1.0f);
    draw.clear(GL::kColorBufferBit);
    target.view->flush();
    // GL keeps an error flag set until it is queried, so this one check after flush() also covers
    // the clear calls before it.
    EXPECT_EQ(target.gl().getError(), 0u) << "resolve and discard are accepted";
    EXPECT_EQ(target.view->eaglLayer()->presentedFrameCount(), 1);
    EXPECT_EQ(target.PresentedPixel(), 0xFF0000FFu);
}

// A 0 by 0 frame still gets a context, but the view keeps no framebuffer, colour buffer or depth
// buffer, and bind() must cope with that.
TEST_P(GLViewTest, AZeroSizedDrawableLeavesNoFramebuffer) {
    SKIP_WITHOUT_EGL();
    bkf::CreationSettings settings;
    ViewOnContext target(GetParam(), settings, 0, 0);
    ASSERT_TRUE(target.context);
    EXPECT_EQ(target.view->viewFramebuffer(), 0u);
    EXPECT_EQ(target.view->viewRenderbuffer(), 0u);
    EXPECT_EQ(target.view->depthRenderbuffer(), 0u);
    target.view->bind(); // binds framebuffer 0
    // Starting at -1 means the expected 0 can only come from the query itself.
    GL::Int bound = -1;
    target.gl().getIntegerv(GL::kFramebufferBinding, &bound);
    EXPECT_EQ(bound, 0);
}

// The generator gives the instances the suffixes ES2 and ES1 in place of the default index.
INSTANTIATE_TEST_SUITE_P(BothAPIs, GLViewTest,
                         ::testing::Values(EAGLRenderingAPI::OpenGLES2, EAGLRenderingAPI::OpenGLES1),
                         [](const auto& info) { return info.param == EAGLRenderingAPI::OpenGLES2 ? "ES2" : "ES1"; });

// Each case masks some extensions, asks for depth and stencil, and reads the sizes back from the
// real renderbuffer. With GL_OES_depth24 masked, a request for 24 bits falls back to 16.
TEST(GLViewDepthAndStencil, BuffersFollowTheRequestAndTheExtensions) {
    SKIP_WITHOUT_EGL();
    struct Case {
        const char* name;
        std::vector<std::string> masked;
        uint8_t depthBits;
        bool stencil;
        int depthSize;     // of the depth buffer
        int packedStencil; // stencil bits of the depth buffer (packed depth-stencil)
    } cases[] = {
        {"packed", {}, 24, true, 24, 8},
        {"no stencil asked", {}, 24, false, 24, 0},
        {"no depth24", {"GL_OES_depth24"}, 24, false, 16, 0},
        {"16 bits asked", {}, 16, false, 16, 0},
    };
    for (const Case& c : cases) {
        // The mask is static state and is set before the context is created, so that the view is
        // built with those extensions hidden.
        EAGLContext::setMaskedExtensions(c.masked);
        bkf::CreationSettings settings;
        settings.depthBits = c.depthBits;
        settings.stencil = c.stencil;
        ViewOnContext target(EAGLRenderingAPI::OpenGLES2, settings);
        ASSERT_TRUE(target.context);
        ASSERT_NE(target.view->viewFramebuffer(), 0u) << c.name;
        target.view->bind();
        EXPECT_EQ(target.RenderbufferValue(target.view->depthRenderbuffer(), kRenderbufferDepthSize), c.depthSize)
            << c.name;
        EXPECT_EQ(target.RenderbufferValue(target.view->depthRenderbuffer(), kRenderbufferStencilSize), c.packedStencil)
            << c.name;
        // Zero in the packed case as well: there the 8 stencil bits live in the depth
        // renderbuffer.
        EXPECT_EQ(target.view->stencilRenderbuffer(), 0u) << c.name;
    }
    // The mask would otherwise carry over to contexts made by later tests.
    EAGLContext::setMaskedExtensions({});
}

// Without packed depth-stencil the view asks for a separate 8-bit stencil buffer (an OpenGL ES 2.0
// context always has one, named in its extensions or not). Mesa refuses separate depth and stencil
// buffers as unsupported, so the view takes its failure path and keeps no object at all.
TEST(GLViewDepthAndStencil, ASeparateStencilBufferIsAskedForAndAnUnsupportedFramebufferIsDeleted) {
    SKIP_WITHOUT_EGL();
    for (const std::vector<std::string>& masked :
         {std::vector<std::string>{"GL_OES_packed_depth_stencil"},
          std::vector<std::string>{"GL_OES_packed_depth_stencil", "GL_OES_stencil8"}}) {
        EAGLContext::setMaskedExtensions(masked);
        bkf::CreationSettings settings;
        settings.stencil = true;
        ViewOnContext target(EAGLRenderingAPI::OpenGLES2, settings);
        ASSERT_TRUE(target.context);
        EXPECT_TRUE(target.view->stencil8Supported());
        EXPECT_FALSE(target.view->packedDepth24Stencil8Supported());
        // Whether separate buffers are complete is up to the driver, so both outcomes pass: a
        // finished framebuffer must have its stencil buffer, and a refused one must leave every
        // name at 0.
        const bool built = target.view->viewFramebuffer() != 0;
        if (built) {
            EXPECT_NE(target.view->stencilRenderbuffer(), 0u);
        } else {
            EXPECT_EQ(target.view->viewRenderbuffer(), 0u);
            EXPECT_EQ(target.view->depthRenderbuffer(), 0u);
            EXPECT_EQ(target.view->stencilRenderbuffer(), 0u);
            EXPECT_EQ(target.view->resolveFramebuffer(), 0u);
        }
    }
    EAGLContext::setMaskedExtensions({});
}

// The main view's touches as framework events.
class TouchRecordingApp : public bkf::App {
public:
    bool OnEvent(bkf::CoreEvent::DataType& event) override {
        if (event.type >= bkf::CoreEvent::IET_TOUCHPAD_BEGAN && event.type <= bkf::CoreEvent::IET_TOUCHPAD_ENDED) {
            // Both vectors grow together, so one index describes one event in each. Events outside
            // the touch range are not recorded.
            types.push_back(event.type);
            ids.push_back(event.payload.input.touch.touchId);
        }
        return false;
    }
    std::vector<int> types;
    std::vector<int32_t> ids;
};

TEST(MainGLViewTouches, TouchesArePostedAsTouchPadEventsAndACancelIsAnEnd) {
    TouchRecordingApp app;
    bkf::MainGLView view;
    view.initWithFrame(platform::app::CGRect{0, 0, 320, 480});
    EXPECT_TRUE(view.isMultipleTouchEnabled());
    EXPECT_TRUE(view.isExclusiveTouch());
    platform::app::UITouch first(&view, platform::app::CGPoint{10, 20});
    platform::app::UITouch second(&view, platform::app::CGPoint{30, 40});
    view.touchesBegan({&first, &second}, nullptr);
    view.touchesMoved({&first}, nullptr);
    view.touchesEnded({&first}, nullptr);
    view.touchesCancelled({&second}, nullptr);
    // The recorded events are checked only after Update() has run, so that posted events have been
    // handed to OnEvent.
    app.Update();
    // Two begins give 214 twice, the move 215, the end 216, and the cancel 216 again.
    EXPECT_THAT(app.types, ::testing::ElementsAre(214, 214, 215, 216, 216));
    ASSERT_EQ(app.ids.size(), 5u);
    // A touch keeps its id from begin to end: entries 0, 2 and 3 belong to the first touch, 1 and
    // 4 to the second.
    EXPECT_NE(app.ids[0], app.ids[1]);
    EXPECT_EQ(app.ids[0], app.ids[2]);
    EXPECT_EQ(app.ids[0], app.ids[3]);
    EXPECT_EQ(app.ids[1], app.ids[4]);
}

} // namespace
