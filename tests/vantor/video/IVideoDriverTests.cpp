/*
 * Checks the behaviour that concrete drivers take from the driver base, using a null driver that
 * draws nothing: screens, frame counters, transforms, the render target stack, features, texture
 * checks, orientation, resizing and the attribute dump. Small subclasses override the virtual
 * hooks and append what they receive to vectors, which the tests then compare with the expected
 * calls in order. The fixture replaces the engine clock with a variable that stands still until a
 * test moves it, so the frame rates can be worked out by hand. Drivers are made inside the tests,
 * so counters, stacks and features do not carry over from one test to the next.
 */
#include "vantor/video/CNullDriver.h"

#include "tests/vantor/CapturingLogSink.h"
#include "vantor/io/CAttributes.h"
#include "vantor/os/Timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::core::dimension2d;
using vantor::core::matrix4;
using vantor::core::rect;
using namespace vantor::video;

// The null driver with the base's protected counters reachable and the calls of the base recorded.
class TestDriver : public CNullDriver {
public:
    // The default size matters to the tests: the null driver test expects the screen framebuffer
    // to be still 960 x 640 after a turn.
    explicit TestDriver(dimension2d<int> size = {960, 640}) : CNullDriver(nullptr, size) {}

    // Element 12 is the X translation. Reading getTransform() inside the hook is what reveals the
    // order: if the matrix were stored first, both recorded values would be equal.
    void onSetTransform(E_TRANSFORMATION_STATE kind, const matrix4& matrix, int flag) override {
        // The new matrix arrives before it is stored.
        transformCalls.push_back({kind, matrix[12], getTransform(kind)[12], flag});
    }
    // Counts the flush and reports success, so the features test can tell which switch caused one.
    bool flushBatch() override {
        ++flushes;
        return true;
    }
    // An empty list after setViewport() on a target means the rectangle was only stored and did
    // not reach the driver.
    void setViewportImpl(const rect<int>& viewport) override { appliedViewports.push_back(viewport); }
    // Stands in for the drawing of one frame. Call it between beginScene() and endScene(), since a
    // new frame starts its counters from zero. Primitives are added as one sum, while draw calls
    // and binds count one per call and so need the loops.
    void countFrame(uint32_t primitives, uint32_t calls3D, uint32_t calls2D, uint32_t binds) {
        countPrimitives(primitives);
        for (uint32_t i = 0; i < calls3D; ++i) {
            countDrawCall3D();
        }
        for (uint32_t i = 0; i < calls2D; ++i) {
            countDrawCall2D();
        }
        for (uint32_t i = 0; i < binds; ++i) {
            countTextureBind();
        }
    }
    // Replaces the whole set instead of adding to it. Without the reset, bits the null driver sets
    // itself, such as the 2D texture type, would stay on and hide a refusal.
    void setCapabilities(std::initializer_list<int> bits) {
        m_capabilities.reset();
        for (int bit : bits) {
            m_capabilities.set(static_cast<std::size_t>(bit));
        }
    }
    void setSupportedFeatures(uint32_t features) { m_supportedFeatures = features; }
    // Writes the field alone, without going through setOrientation(), to choose what
    // applyScreenOrientation() and onResize() work with.
    void setOrientationField(int orientation) { m_orientation = orientation; }

    // One call of onSetTransform(): newValue is element 12 of the matrix passed in, storedValue
    // the same element of the matrix the driver still held at that moment.
    struct STransformCall {
        E_TRANSFORMATION_STATE kind;
        float newValue;
        float storedValue;
        int flag;
    };
    std::vector<STransformCall> transformCalls;
    std::vector<rect<int>> appliedViewports;
    int flushes = 0;
};

// A render target that records its binds into a shared log.
class RecordingTarget : public IRenderTarget {
public:
    // The log is kept by reference and shared between targets, so that the lines of several
    // targets interleave in call order. It must be alive whenever a target is bound or unbound.
    RecordingTarget(IVideoDriver* driver, std::string name, std::vector<std::string>& log)
        : IRenderTarget(driver, {64, 64}), m_name(std::move(name)), m_log(log) {}
    // The flag tells a bind made by pushRenderTarget() from one made when a pop uncovers the
    // target again; only the first is logged with "(pushing)".
    void bind() override {
        const bool flagged = (getDriver()->getFrameFlags() & IVideoDriver::kFrameBindingRenderTarget) != 0;
        m_log.push_back("bind " + m_name + (flagged ? " (pushing)" : ""));
    }
    void unbind() override { m_log.push_back("unbind " + m_name); }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

// A screen framebuffer that keeps the placement logic of the base (the OpenGL ES drivers' kind).
class PlacedFramebuffer : public IFramebuffer {
public:
    PlacedFramebuffer(IVideoDriver* driver, dimension2d<int> size) : IFramebuffer(driver, size) {}
    void bind() override {}
    void unbind() override {}
    // Sets the fields directly. The size given to the constructor is the placed area, and area
    // plus margin is the whole surface: 900 x 600 with a margin of 60 x 40 lies on 960 x 640.
    void place(vantor::core::vector2d<int> offset, dimension2d<int> margin) {
        m_offset = offset;
        m_margin = margin;
    }
};

// Writes every group change and value as a line.
class RecordingAttributes : public vantor::io::CAttributes {
public:
    // The overrides only append lines and do not call the base, so the order of the lines is the
    // order in which the serializer made its calls.
    void openGroup(const char* name) override { lines.push_back(std::string("open ") + name); }
    void closeGroup() override { lines.emplace_back("close"); }
    void addInt(const char* name, int32_t value, bool) override { add("int", name, std::to_string(value)); }
    // std::to_string writes floats with six decimals, which is why the expected dump holds texts
    // such as "1.000000".
    void addFloat(const char* name, float value, bool) override { add("float", name, std::to_string(value)); }
    void addBool(const char* name, bool value, bool) override { add("bool", name, value ? "true" : "false"); }
    // The packed 32-bit colour is written as one decimal number.
    void addColor(const char* name, SColor value, bool) override { add("color", name, std::to_string(value.color)); }
    void addRect(const char* name, const rect<int32_t>& value, bool) override {
        add("rect", name,
            std::to_string(value.UpperLeftCorner.X) + "," + std::to_string(value.UpperLeftCorner.Y) + "," +
                std::to_string(value.LowerRightCorner.X) + "," + std::to_string(value.LowerRightCorner.Y));
    }
    // Element 12, the X translation, stands for the whole matrix; a test that wants to tell
    // matrices apart must give them different X translations.
    void addMatrix(const char* name, const matrix4& value, bool) override {
        add("matrix", name, std::to_string(value[12]));
    }

    std::vector<std::string> lines;

private:
    void add(const char* type, const char* name, const std::string& value) {
        lines.push_back(std::string(type) + " " + name + " " + value);
    }
};

// The engine clock, stepped by the tests.
uint64_t g_nowMicroseconds = 0;
// Time does not pass by itself here: two reads give the same value unless a test calls setNowMs()
// in between.
uint64_t steppedClock() {
    return g_nowMicroseconds;
}

class IVideoDriverTest : public ::testing::Test {
protected:
    // The time goes back to 0 before each test, because the variable outlives the fixture and
    // would otherwise start at the last test's time.
    void SetUp() override {
        g_nowMicroseconds = 0;
        vantor::os::Timer::setClock(steppedClock);
    }
    // Takes the stepped clock out again, so that other tests in the same program do not run on a
    // clock that stands still.
    void TearDown() override { vantor::os::Timer::setClock(nullptr); }
    static void setNowMs(uint64_t ms) { g_nowMicroseconds = ms * 1000; }

    // Captures the log for the lifetime of the fixture, which GoogleTest builds anew for each
    // test.
    vantor::testing::ScopedCapturingLogSink sink;
};

TEST_F(IVideoDriverTest, TheExternalScreenIsAttachedOnceAndOnlyAsScreenOne) {
    Ptr<TestDriver> driver = new TestDriver;
    // Screen 1 cannot be drawn to before it is attached, and the failed call must not leave the
    // driver inside a scene.
    EXPECT_FALSE(driver->beginScene(1));
    EXPECT_FALSE(driver->isInScene());
    EXPECT_FALSE(driver->beginScene(-1));
    // Index 0 is refused for attaching, and so is a size with a zero side. After the one valid
    // attach a second is refused even with another size.
    EXPECT_FALSE(driver->attachScreen(0, {1280, 720}));
    EXPECT_FALSE(driver->attachScreen(1, {0, 720}));
    EXPECT_TRUE(driver->attachScreen(1, {1024, 768}));
    EXPECT_FALSE(driver->attachScreen(1, {1280, 720}));
    EXPECT_FALSE(driver->beginScene(2));

    // Taken before screen 1 becomes current, because the detach below must bring exactly this
    // target back.
    IRenderTarget* mainScreen = driver->getCurrentRenderTarget();
    ASSERT_TRUE(driver->beginScene(1));
    IFramebuffer* second = driver->getScreenFramebuffer(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getSize(), (dimension2d<int>(1024, 768)));
    EXPECT_EQ(driver->getCurrentRenderTarget(), second);
    // The count stays at 1: the second screen's framebuffer takes the place of the first at the
    // bottom of the stack and is not pushed on top of it.
    EXPECT_EQ(driver->getRenderTargetCount(), 1u);
    EXPECT_TRUE(driver->endScene());
    ASSERT_TRUE(driver->beginScene(1)); // made once
    EXPECT_EQ(driver->getScreenFramebuffer(1), second);
    EXPECT_TRUE(driver->endScene());

    EXPECT_EQ(driver->detachScreen(1), 0);
    EXPECT_FALSE(driver->hasScreen(1));
    EXPECT_EQ(driver->getScreenFramebuffer(1), nullptr);
    EXPECT_EQ(driver->getCurrentRenderTarget(), mainScreen);
    EXPECT_EQ(driver->getCurrentScreen(), 0);
    // A detached screen reports 60 again, the same value a new driver gives before its first
    // sample.
    EXPECT_EQ(driver->getFPS(1), 60u);
    // A resize after the detach leaves the second screen detached.
    driver->onResize({800, 600});
    EXPECT_FALSE(driver->hasScreen(1));
}

TEST_F(IVideoDriverTest, FramesPerSecondAreSampledEvery1500Milliseconds) {
    Ptr<TestDriver> driver = new TestDriver;
    EXPECT_EQ(driver->getFPS(0), 60u);

    // A reset block holds the time 0: the first frame end samples over the whole clock.
    setNowMs(2000);
    driver->beginScene(0);
    driver->endScene();
    EXPECT_EQ(driver->getFPS(0), 1u); // ceil(1000 / 2000)

    // The last sample was taken at T = 2000. Both of these frames end less than 1500 ms later, at
    // T + 700 and T + 1499, so the rate must stay at 1.
    setNowMs(2700);
    driver->beginScene(0);
    driver->endScene();
    setNowMs(3499); // T + 1499: no sample
    driver->beginScene(0);
    driver->endScene();
    EXPECT_EQ(driver->getFPS(0), 1u);

    // A new driver has its own sample time of 0, so its frame at 10000 ms samples at once and
    // makes that T. The frames at 10700 and 11500 are then the two that are counted, and the
    // second ends exactly 1500 ms after T, which shows that the limit itself already samples.
    Ptr<TestDriver> other = new TestDriver;
    setNowMs(10000);
    other->beginScene(0);
    other->endScene();
    setNowMs(10700);
    other->beginScene(0);
    other->endScene();
    setNowMs(11500); // T + 1500 ends the second frame since the sample
    other->beginScene(0);
    other->endScene();
    // 2000 / 1500 is 1.33, and the rate is rounded up to 2.
    EXPECT_EQ(other->getFPS(0), 2u); // ceil(2000 / 1500)
}

TEST_F(IVideoDriverTest, EachScreenKeepsTheCountersOfItsLastFrame) {
    Ptr<TestDriver> driver = new TestDriver;
    ASSERT_TRUE(driver->attachScreen(1, {1024, 768}));
    // 3000 ms is past the sampling interval, so the first frame end of each screen takes a sample.
    setNowMs(3000);

    driver->beginScene(0);
    driver->countFrame(300, 4, 2, 5);
    driver->endScene();
    driver->beginScene(1);
    driver->countFrame(30, 1, 1, 1);
    driver->endScene();
    driver->beginScene(0);
    driver->countFrame(100, 2, 0, 1);
    driver->endScene();

    // The value 100 turns up three times for different reasons: the last frame drew 100
    // primitives, the first sample gave 300 in 3 seconds, and that sample cleared the running sum,
    // which then took up only the 100 of the second frame. The total since the start is 300 + 100.
    // The frame of screen 1 in between must change none of these.
    const SFrameStatistics& main = driver->getFrameStatistics(0);
    EXPECT_EQ(main.primitivesLastFrame, 100u);
    EXPECT_EQ(main.primitivesSinceStart, 400u);
    EXPECT_EQ(main.primitivesPerSecond, 100u); // ceil(300 x 1000 / 3000) at the first sample
    EXPECT_EQ(main.primitivesSinceSample, 100u);
    EXPECT_EQ(main.framesSinceSample, 1u);
    EXPECT_EQ(driver->getDrawCallCount(0), 2u);
    EXPECT_EQ(driver->get2DDrawCallCount(0), 0u);
    EXPECT_EQ(driver->getTextureBindCount(0), 1u);
    EXPECT_EQ(driver->getDrawCallCount(1), 1u);
    EXPECT_EQ(driver->getFrameStatistics(1).primitivesSinceStart, 30u);
    // Asking for a screen that was not attached gives 0 and does not fail.
    EXPECT_EQ(driver->getDrawCallCount(5), 0u);

    // A new frame starts its counters from zero.
    driver->beginScene(0);
    driver->endScene();
    EXPECT_EQ(driver->getDrawCallCount(0), 0u);
    EXPECT_EQ(driver->getFrameStatistics(0).primitivesLastFrame, 0u);
}

TEST_F(IVideoDriverTest, SetTransformCallsTheDriverBeforeStoringTheMatrix) {
    Ptr<TestDriver> driver = new TestDriver;
    // The matrices start as identity, so their element 12 is 0; the stored value expected below
    // relies on that.
    for (E_TRANSFORMATION_STATE kind : {ETS_VIEW, ETS_PROJECTION, ETS_WORLD}) {
        EXPECT_TRUE(driver->getTransform(kind).isIdentity());
    }
    matrix4 world;
    world.setTranslation({5, 6, 7});
    driver->setTransform(ETS_WORLD, world, 3);
    ASSERT_EQ(driver->transformCalls.size(), 1u);
    EXPECT_EQ(driver->transformCalls[0].kind, ETS_WORLD);
    EXPECT_EQ(driver->transformCalls[0].newValue, 5.0f);
    EXPECT_EQ(driver->transformCalls[0].storedValue, 0.0f);
    EXPECT_EQ(driver->transformCalls[0].flag, 3);
    // Once setTransform() has returned, the new matrix is stored, and the other kinds are
    // untouched.
    EXPECT_EQ(driver->getTransform(ETS_WORLD), world);
    EXPECT_TRUE(driver->getTransform(ETS_VIEW).isIdentity());
}

TEST_F(IVideoDriverTest, TheRenderTargetStackBindsAndKeepsTheScreenAtTheBottom) {
    Ptr<TestDriver> driver = new TestDriver;
    std::vector<std::string> log;
    IRenderTarget* screen = driver->getCurrentRenderTarget();
    ASSERT_NE(screen, nullptr);
    // The targets take a plain pointer to the driver, which they use when they are bound.
    Ptr<IRenderTarget> first = new RecordingTarget(driver.get(), "first", log);
    Ptr<IRenderTarget> second = new RecordingTarget(driver.get(), "second", log);

    driver->pushRenderTarget(first);
    driver->pushRenderTarget(second);
    EXPECT_EQ(driver->getCurrentRenderTarget(), second.get());
    // The flag is up only while the push binds the target; left on, it would mark later binds as
    // pushes too.
    EXPECT_EQ(driver->getFrameFlags() & IVideoDriver::kFrameBindingRenderTarget, 0u);
    EXPECT_EQ(driver->popRenderTarget(), second);
    EXPECT_EQ(driver->popRenderTarget(), first);
    // A pop unbinds the top first and then binds the target below, this time without the flag. The
    // last pop uncovers the screen framebuffer, which does not write to this log, so nothing
    // follows "unbind first".
    EXPECT_EQ(log, (std::vector<std::string>{"bind first (pushing)", "bind second (pushing)", "unbind second",
                                             "bind first", "unbind first"}));

    // The screen framebuffer alone is returned and stays.
    EXPECT_EQ(driver->popRenderTarget().get(), screen);
    EXPECT_EQ(driver->getRenderTargetCount(), 1u);
    EXPECT_EQ(driver->getCurrentRenderTarget(), screen);
}

TEST_F(IVideoDriverTest, ATargetsViewportIsClampedAndAppliedOnlyOnTop) {
    Ptr<TestDriver> driver = new TestDriver;
    std::vector<std::string> log;
    Ptr<IRenderTarget> target = new RecordingTarget(driver.get(), "target", log);
    // The target is 64 x 64, so -5 is raised to 0 and 100 lowered to 64, while 10 and 40 stay. It
    // is not on the stack yet, so the driver hears nothing.
    target->setViewport({-5, 10, 100, 40});
    EXPECT_EQ(target->getViewport(), (rect<int>(0, 10, 64, 40)));
    EXPECT_TRUE(driver->appliedViewports.empty());

    driver->pushRenderTarget(target);
    // The lower right is first limited to (20, 64). X of the upper left, 50, lies beyond 20 and
    // becomes 20; Y stays 60 because it is below 64. The result has no width but is never
    // inverted.
    target->setViewport({50, 60, 20, 70}); // corners crossed: the upper left moves onto the lower right
    EXPECT_EQ(target->getViewport(), (rect<int>(20, 60, 20, 64)));
    // Exactly one entry also shows that the push itself did not go through setViewportImpl().
    ASSERT_EQ(driver->appliedViewports.size(), 1u);
    EXPECT_EQ(driver->appliedViewports[0], target->getViewport());
}

TEST_F(IVideoDriverTest, FeaturesSwitchOnOnlyWhereSupported) {
    Ptr<TestDriver> driver = new TestDriver;
    EXPECT_EQ(driver->getFeatures(), static_cast<uint32_t>(EDF_MIPMAPS));

    driver->setSupportedFeatures(~static_cast<uint32_t>(EDF_BATCHING));
    // The returned mask leaves out refused bits, so a caller can see that batching did not come
    // on. In a mixed request the supported bits are still switched on.
    EXPECT_EQ(driver->enableFeatures(EDF_BATCHING, true), 0u);
    EXPECT_EQ(driver->getFeatures(), static_cast<uint32_t>(EDF_MIPMAPS));
    EXPECT_EQ(driver->enableFeatures(EDF_BATCHING | EDF_SHADER_HIGHP, true), static_cast<uint32_t>(EDF_SHADER_HIGHP));
    EXPECT_EQ(driver->getFeatures(), static_cast<uint32_t>(EDF_MIPMAPS | EDF_SHADER_HIGHP));

    driver->setSupportedFeatures(0xFFFFFFFF);
    driver->enableFeatures(EDF_BATCHING, true);
    EXPECT_EQ(driver->flushes, 0);
    driver->enableFeatures(EDF_BATCHING | EDF_MIPMAPS, false); // switching batching off flushes the batch
    EXPECT_EQ(driver->flushes, 1);
    EXPECT_EQ(driver->getFeatures(), static_cast<uint32_t>(EDF_SHADER_HIGHP));
    // Batching is not among the bits switched off here, so the flush count must not move.
    driver->enableFeatures(EDF_TEXTURE_WARMUP, false);
    EXPECT_EQ(driver->flushes, 1);
}

TEST_F(IVideoDriverTest, TextureDescriptionsAreCheckedAgainstTheCapabilities) {
    const int kNonSquare = IVideoDriver::kCapabilityNonSquareTextures;
    const int kNonPowerOfTwo = IVideoDriver::kCapabilityNonPowerOfTwoTextures;
    // Texture types have a run of capability bits: the bit is the base index plus the value of the
    // type.
    const int k2D = IVideoDriver::kCapabilityTextureType + ETT_2D;
    // The cube case has the non-square capability and is refused all the same at 64 x 32: cube
    // faces must be square whatever the driver can do.
    const int kCube = IVideoDriver::kCapabilityTextureType + ETT_CUBE_MAP;
    // The rectangle case is accepted at 100 x 60 without the power-of-two capability, so that rule
    // does not apply to this type.
    const int kRectangle = IVideoDriver::kCapabilityTextureType + ETT_RECTANGLE;
    // For 3D textures the depth counts as a side too: 16 x 16 x 8 is refused as non-square.
    const int k3D = IVideoDriver::kCapabilityTextureType + ETT_3D;
    // Some cases break two rules at once and so fix the order of the checks: 0 x 64 is also
    // non-square but is reported as a null dimension, and 100 x 64 without capabilities is also no
    // power of two but is reported as non-square. The block size test is reached with both
    // capabilities on; 30 is no multiple of 4, and an unknown format with its block of 0 x 0 x 0
    // is refused too.
    const struct {
        std::initializer_list<int> capabilities;
        E_TEXTURE_TYPE type;
        E_PIXEL_FORMAT format;
        uint32_t width, height, depth;
        const char* message; // null: accepted
    } cases[] = {
        {{k2D}, ETT_2D, EPF_R8G8B8A8, 64, 64, 1, nullptr},
        {{k2D}, ETT_CUBE_MAP, EPF_R8G8B8A8, 64, 64, 1, "adding texture t: Cube Map type not supported"},
        {{k2D},
         static_cast<E_TEXTURE_TYPE>(255),
         EPF_R8G8B8A8,
         64,
         64,
         1,
         "adding texture t: unknown type not supported"},
        {{k2D}, ETT_2D, EPF_R8G8B8A8, 0, 64, 1, "adding texture t: null dimension not supported (provided: 0x64x1)"},
        {{k2D},
         ETT_2D,
         EPF_R8G8B8A8,
         100,
         64,
         1,
         "adding texture t: non square dimension for 2D type not supported (provided: 100x64x1)"},
        {{k2D, kNonSquare},
         ETT_2D,
         EPF_R8G8B8A8,
         100,
         64,
         1,
         "adding texture t: non power-of-two dimension not supported (provided: 100x64x1)"},
        {{kCube, kNonSquare},
         ETT_CUBE_MAP,
         EPF_R8G8B8A8,
         64,
         32,
         1,
         "adding texture t: non square dimension for Cube Map type not supported (provided: 64x32x1)"},
        {{k3D},
         ETT_3D,
         EPF_R8G8B8A8,
         16,
         16,
         8,
         "adding texture t: non square dimension for 3D type not supported (provided: 16x16x8)"},
        {{kRectangle, kNonSquare}, ETT_RECTANGLE, EPF_R8G8B8A8, 100, 60, 1, nullptr},
        {{k2D, kNonSquare, kNonPowerOfTwo},
         ETT_2D,
         EPF_COMPRESSED_RGBA_S3TC_DXT5,
         30,
         32,
         1,
         "adding texture t: texture size is not a multiple of its pixel format's (COMPRESSED_RGBA_S3TC_DXT5) block "
         "size (4x4x1)"},
        {{k2D, kNonSquare, kNonPowerOfTwo}, ETT_2D, EPF_COMPRESSED_RGBA_PVRTC_2BPP, 16, 8, 1, nullptr},
        {{k2D, kNonSquare, kNonPowerOfTwo},
         ETT_2D,
         EPF_UNKNOWN,
         16,
         8,
         1,
         "adding texture t: texture size is not a multiple of its pixel format's (unknown) block size (0x0x0)"},
    };
    for (const auto& c : cases) {
        Ptr<TestDriver> driver = new TestDriver;
        driver->setCapabilities(c.capabilities);
        sink->messages.clear();
        STextureDesc description;
        description.type = c.type;
        description.format = c.format;
        description.width = c.width;
        description.height = c.height;
        description.depth = c.depth;
        const bool accepted = driver->checkTextureDescription("t", description);
        EXPECT_EQ(accepted, c.message == nullptr) << c.width << "x" << c.height;
        if (c.message != nullptr) {
            // The assertion leaves the whole test when it fails, which protects the reads of
            // messages[0] below.
            ASSERT_EQ(sink->messages.size(), 1u) << c.message;
            EXPECT_EQ(sink->messages[0].text, c.message);
            EXPECT_EQ(sink->messages[0].level, vantor::ELL_ERROR);
            // createTexture() must refuse what the check refused. It comes after the log
            // comparison, so that lines it may write do not disturb the expected single message.
            EXPECT_EQ(driver->createTexture("t", description), nullptr);
        } else {
            // The streamed text is evaluated only when the expectation fails, so messages[0] is
            // not read from an empty list.
            EXPECT_TRUE(sink->messages.empty()) << sink->messages[0].text;
            EXPECT_NE(driver->createTexture("t", description), nullptr);
        }
    }
}

TEST_F(IVideoDriverTest, TheProjectionTurnsWithTheScreenOnly) {
    // In each group of four, only the first two elements (x, y) change: orientation 1 makes them
    // (-y, x), 2 makes them (-x, -y) and 3 makes them (y, -x). The group 5, 6, 7, 8 thus becomes
    // -6, 5, 7, 8 for orientation 1.
    const struct {
        int orientation;
        float expected[16];
    } cases[] = {
        {0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {1, {-2, 1, 3, 4, -6, 5, 7, 8, -10, 9, 11, 12, -14, 13, 15, 16}},
        {2, {-1, -2, 3, 4, -5, -6, 7, 8, -9, -10, 11, 12, -13, -14, 15, 16}},
        {3, {2, -1, 3, 4, 6, -5, 7, 8, 10, -9, 11, 12, 14, -13, 15, 16}},
    };
    for (const auto& c : cases) {
        Ptr<TestDriver> driver = new TestDriver;
        driver->setOrientationField(c.orientation);
        matrix4 projection;
        // Sixteen different values let a swapped, moved or negated element be recognised from the
        // result alone.
        for (int i = 0; i < 16; ++i) {
            projection[i] = static_cast<float>(i + 1);
        }
        const matrix4 original = projection;
        driver->applyScreenOrientation(projection);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(projection[i], c.expected[i]) << "orientation " << c.orientation << " element " << i;
        }
        // Off screen nothing turns.
        std::vector<std::string> log;
        // With another target on top of the stack the same orientation must leave the matrix as it
        // was, since only the picture on the screen is turned.
        driver->pushRenderTarget(new RecordingTarget(driver.get(), "target", log));
        matrix4 offscreen = original;
        driver->applyScreenOrientation(offscreen);
        EXPECT_EQ(offscreen, original);
    }
}

TEST_F(IVideoDriverTest, AQuarterTurnKeepsTheDevicePixelsAndExchangesTheSides) {
    Ptr<TestDriver> driver = new TestDriver;
    Ptr<PlacedFramebuffer> framebuffer = new PlacedFramebuffer(driver.get(), {960, 640});
    // On the 960 x 640 surface this is the left half, a part that shows whether a turn keeps its
    // place.
    framebuffer->setViewport({0, 0, 480, 640});

    framebuffer->setOrientation(1);
    EXPECT_EQ(framebuffer->getSize(), (dimension2d<int>(640, 960)));
    EXPECT_EQ(framebuffer->getOffset(), (vantor::core::vector2d<int>(0, 0)));
    EXPECT_EQ(framebuffer->getMargin(), (dimension2d<int>(0, 0)));
    // The viewport covers the same device pixels: the left half of the surface.
    rect<int> viewport = framebuffer->getViewport();
    // After a quarter turn the logical width runs along the device height of 640, and the logical
    // height of 480 is half the device width.
    EXPECT_EQ(viewport, (rect<int>(0, 0, 640, 480)));
    framebuffer->logicalToDevice(viewport);
    EXPECT_EQ(viewport, (rect<int>(0, 0, 480, 640)));

    // The orientation is absolute and not added to the previous one: going from 1 to 2 gives a
    // half turn, with the sides back at 960 x 640. The device's left half is then the logical
    // right half, from 960 - 480 = 480 to 960.
    framebuffer->setOrientation(2);
    EXPECT_EQ(framebuffer->getSize(), (dimension2d<int>(960, 640)));
    viewport = framebuffer->getViewport();
    EXPECT_EQ(viewport, (rect<int>(480, 0, 960, 640)));
    framebuffer->logicalToDevice(viewport);
    EXPECT_EQ(viewport, (rect<int>(0, 0, 480, 640)));
}

TEST_F(IVideoDriverTest, APlacedAreaMapsBothWaysAndKeepsItsPixelsWhenTurned) {
    Ptr<TestDriver> driver = new TestDriver;
    Ptr<PlacedFramebuffer> framebuffer = new PlacedFramebuffer(driver.get(), {900, 600});
    framebuffer->place({40, 20}, {60, 40}); // the surface is 960 x 640
    for (int orientation : {0, 1, 2, 3}) {
        framebuffer->setOrientation(orientation);
        // The full logical area has its sides exchanged for the odd orientations, 600 x 900, yet
        // must land on the same device pixels: from (40, 20) to (40 + 900, 20 + 600).
        rect<int> area(0, 0, framebuffer->getWidth(), framebuffer->getHeight());
        framebuffer->logicalToDevice(area);
        EXPECT_EQ(area, (rect<int>(40, 20, 940, 620))) << orientation;
        // Both conversions work in place, so this turns the device rectangle just made back into
        // the logical one.
        framebuffer->deviceToLogical(area);
        EXPECT_EQ(area, (rect<int>(0, 0, framebuffer->getWidth(), framebuffer->getHeight()))) << orientation;
    }
}

TEST_F(IVideoDriverTest, AResizeMovesTheWholeViewportAlongAndClampsAPartialOne) {
    Ptr<TestDriver> driver = new TestDriver({960, 640});
    IFramebuffer* screen = driver->getScreenFramebuffer(0);
    // The viewport covered the whole screen before, so it grows with it and does not stay at 960 x
    // 640.
    driver->onResize({1024, 768});
    EXPECT_EQ(screen->getSize(), (dimension2d<int>(1024, 768)));
    EXPECT_EQ(screen->getViewport(), (rect<int>(0, 0, 1024, 768)));

    screen->setViewport({100, 100, 1000, 700});
    // The viewport is partial now, so it keeps its corner at (100, 100) and only the far corner is
    // cut, from 1000 x 700 to 800 x 600.
    driver->onResize({800, 600});
    EXPECT_EQ(screen->getViewport(), (rect<int>(100, 100, 800, 600)));

    // An odd orientation takes the view's size turned.
    driver->setOrientationField(1);
    driver->onResize({640, 960});
    EXPECT_EQ(screen->getSize(), (dimension2d<int>(960, 640)));

    // The second screen's stored size follows its framebuffer.
    driver->setOrientationField(0);
    ASSERT_TRUE(driver->attachScreen(1, {1024, 768}));
    // The scene makes screen 1 current, so the resize that follows goes to its framebuffer.
    ASSERT_TRUE(driver->beginScene(1));
    driver->onResize({1280, 720});
    driver->endScene();
    EXPECT_EQ(driver->getScreenFramebuffer(1)->getSize(), (dimension2d<int>(1280, 720)));
    // Going to screen 0 and back makes the driver choose screen 1 again; if the size from
    // attachScreen() were still stored, the framebuffer could fall back to 1024 x 768.
    ASSERT_TRUE(driver->beginScene(0));
    ASSERT_TRUE(driver->beginScene(1));
    EXPECT_EQ(driver->getScreenFramebuffer(1)->getSize(), (dimension2d<int>(1280, 720)));
}

TEST_F(IVideoDriverTest, TheNullDriverDescribesItselfAndCreatesNoDeviceObjects) {
    Ptr<TestDriver> driver = new TestDriver;
    EXPECT_STREQ(driver->getVersionText(), "NullDriver");
    EXPECT_STREQ(driver->getVendorText(), "Not available on this driver.");
    EXPECT_EQ(driver->getProfileMask(), 0u);
    EXPECT_EQ(driver->getDriverLimit(), 5);
    EXPECT_EQ(driver->getDriverStatus(), 0);
    EXPECT_EQ(driver->getMaximalPrimitiveCount(), 0xFFFFFFFFu);
    EXPECT_EQ(driver->getAuxiliaryInterface(), nullptr);
    EXPECT_EQ(driver->getAuxiliaryProcessor(), nullptr);
    EXPECT_EQ(driver->getTextureUnitCount(), 8);
    EXPECT_TRUE(driver->hasCapability(IVideoDriver::kCapabilityTextureType + ETT_2D));
    EXPECT_FALSE(driver->hasCapability(IVideoDriver::kCapabilityNonSquareTextures));
    // Objects that would need a device come back as null, so callers must be ready for that with
    // this driver.
    EXPECT_EQ(driver->createRenderBuffer({4, 4}, EPF_R8G8B8A8), nullptr);
    EXPECT_EQ(driver->createScreenShot(), nullptr);
    EXPECT_TRUE(driver->applyCreationParameters(bkf::CreationSettings{}));
    driver->setAuxiliarySize({3, 4});
    EXPECT_EQ(driver->getAuxiliarySize(), (dimension2d<int>(3, 4)));
    const std::unique_ptr<CDriverBinding> binding = driver->createDriverBinding();
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->getDriver(), driver.get());
    // Turning the null driver's screen changes the driver's orientation only.
    driver->setOrientation(1);
    EXPECT_EQ(driver->getOrientation(), 1);
    // The sides are not exchanged here, unlike for the framebuffer turned directly in the quarter
    // turn test.
    EXPECT_EQ(driver->getScreenFramebuffer(0)->getSize(), (dimension2d<int>(960, 640)));
}

TEST_F(IVideoDriverTest, OnlyAChangedClearColourMarksTheDriverStateChanged) {
    Ptr<TestDriver> driver = new TestDriver;
    // The clear colour starts as 0, so setting 0 again is no change and must not mark the state.
    driver->setClearColor(SColor(0));
    EXPECT_FALSE(driver->isDriverStateChanged());
    // Only the alpha byte differs from the colour before, so the comparison has to include alpha.
    driver->setClearColor(SColor(0xFF000000u));
    EXPECT_TRUE(driver->isDriverStateChanged());
    EXPECT_EQ(driver->getClearColor(), SColor(0xFF000000u));
    const detail::driver::SRenderState& state = driver->getRequestedDriverState();
    EXPECT_EQ(state.getStencilMask(), 255u);
    EXPECT_EQ(state.getClearStencil(), 0u);
    EXPECT_TRUE(state.hasFlag(detail::driver::SRenderState::kDitherEnable));
    EXPECT_FALSE(state.hasFlag(detail::driver::SRenderState::kScissorEnable));
    EXPECT_EQ(state.depthRangeFar, 1.0f);
}

TEST_F(IVideoDriverTest, TheDumpWritesTheRequestedRenderStatesAndTheMatrices) {
    Ptr<TestDriver> driver = new TestDriver;
    // Four different bytes make an exchanged colour channel visible in the dumped number.
    driver->setClearColor(SColor(0x80402010u));
    matrix4 view;
    view.setTranslation({2, 0, 0});
    // View gets 2 and world 3, while the projection stays identity and dumps 0, so a matrix
    // written under the wrong name is noticed.
    driver->setTransform(ETS_VIEW, view);
    matrix4 world;
    world.setTranslation({3, 0, 0});
    driver->setTransform(ETS_WORLD, world);

    Ptr<RecordingAttributes> attributes = new RecordingAttributes;
    driver->serializeAttributes(attributes.get(), nullptr);
    // The whole list is compared, so the order, the names and the group nesting are all fixed: an
    // attribute added to the dump needs a line here as well.
    EXPECT_EQ(attributes->lines, (std::vector<std::string>{
                                     "open Global parameters",
                                     "open Definitions",
                                     "int ParameterCount 0",
                                     "close",
                                     "open Content",
                                     "close",
                                     "close",
                                     "open Render states",
                                     "bool RedMask true",
                                     "bool GreenMask true",
                                     "bool BlueMask true",
                                     "bool AlphaMask true",
                                     "color ClearColor " + std::to_string(0x80402010u),
                                     "float DepthRangeNear 0.000000",
                                     "float DepthRangeFar 1.000000",
                                     "float ClearDepth 1.000000",
                                     "bool DitherEnable true",
                                     "bool ScissorEnable false",
                                     "rect Scissor 0,0,0,0",
                                     "int StencilMask 255",
                                     "int ClearStencil 0",
                                     "close",
                                     "open Matrices",
                                     "matrix Projection 0.000000",
                                     "matrix View 2.000000",
                                     "matrix World 0 3.000000",
                                     "close",
                                 }));
}

} // namespace
