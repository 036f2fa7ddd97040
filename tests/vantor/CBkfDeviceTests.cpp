/*
 * Builds devices with createDevice from a small bkf::App, mostly on the null driver so that no
 * graphics context is needed, and checks what they set up and give back. The fixture installs a
 * capturing logger and describes a 960 by 640 surface; each test picks a driver mask and reads the
 * outcome from the device's getters, the app's event manager and the logged messages. The app has
 * to outlive the device, which adds a receiver to the app's event manager and removes it on
 * release. Resize events go through the app's queue, so a receiver sees them only after
 * DispatchEvents.
 */
#include "vantor/CBkfDevice.h"

#include "platform/gl/EAGLContext.h"
#include "platform/gl/EglDisplay.h"
#include "tests/vantor/CapturingLogSink.h"
#include "vantor/CObjectFactory.h"
#include "vantor/collada/CResFileManager.h"
#include "vantor/gui/CGUIEnvironment.h"
#include "vantor/io/CFileSystem.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/task/CTask.h"
#include "vantor/task/CTaskQueue.h"
#include "vantor/task/SFunction.h"
#include "vantor/video/CCommonGLDriverBase.h"
#include "vantor/video/CNullDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vantor;
using platform::gl::EAGLContext;
using platform::gl::EAGLRenderingAPI;

class TestApp : public bkf::App {
public:
    bool OnEvent(bkf::CoreEvent::DataType&) override { return false; }
};

// Keeps every resize event the application's queue delivers.
class ResizeReceiver : public bkf::EventReceiver {
public:
    bool OnEvent(bkf::CoreEvent::DataType& event) override {
        // The queue delivers an untyped record, so its bytes are copied into the typed event
        // instead of being read through a cast pointer. This holds only while the receiver is
        // registered for the resize type alone, as the resize test does.
        SDeviceResizeEvent resize;
        std::memcpy(&resize, &event, sizeof resize);
        events.push_back(resize);
        return true;
    }
    std::vector<SDeviceResizeEvent> events;
};

// Text and level must both match exactly, so the right words at another level do not count. The
// search covers everything captured since the messages were last cleared, in any position.
bool hasMessage(const vantor::testing::CapturingLogSink& sink, const std::string& text, int level) {
    return std::any_of(sink.messages.begin(), sink.messages.end(),
                       [&](const auto& message) { return message.text == text && message.level == level; });
}

class CBkfDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.SetSurface(960, 640, 2.0f);
        app.GetCreationSettings().width = 960;
        app.GetCreationSettings().height = 640;
        app.GetCreationSettings().driverMask = 0;
    }
    // Replaces the mask chosen in SetUp and passes on the null pointer that createDevice answers
    // when no driver can be made.
    Ptr<CDevice> create(uint32_t driverMask) {
        app.GetCreationSettings().driverMask = driverMask;
        return createDevice(app);
    }

    // Declared before the app and so destroyed after it: messages logged while the app goes away
    // still reach an installed logger.
    vantor::testing::ScopedCapturingLogSink sink;
    TestApp app;
};

TEST_F(CBkfDeviceTest, MaskZeroRunsOnTheNullDriverWithTheWholeEngine) {
    // Taken before the device exists, so that both the receiver added at creation and its removal
    // on release can be measured against it.
    const int receivers = app.GetEventManager().GetReceiverCount();
    Ptr<CDevice> device = create(0);
    ASSERT_NE(device, nullptr);
    EXPECT_NE(dynamic_cast<video::CNullDriver*>(device->getVideoDriver()), nullptr);
    EXPECT_NE(device->get2DDriver(), nullptr);
    EXPECT_NE(device->getSceneManager(), nullptr);
    EXPECT_EQ(device->getSceneManager()->getVideoDriver(), device->getVideoDriver());
    ASSERT_NE(device->getGUIEnvironment(), nullptr);
    EXPECT_EQ(device->getGUIEnvironment()->getOperator(), device->getSystemInfo());
    EXPECT_EQ(app.GetEventManager().GetReceiverCount(), receivers + 1); // the GUI takes keys and mouse
    EXPECT_FALSE(device->getResFileManager()->isFixedFunctionDriver());
    // The engine file system, shared with the scene manager and the GUI.
    EXPECT_NE(dynamic_cast<io::CFileSystem*>(device->getFileSystem()), nullptr);
    EXPECT_EQ(device->getSceneManager()->getFileSystem(), device->getFileSystem());
    EXPECT_EQ(device->getGUIEnvironment()->getFileSystem(), device->getFileSystem());
    EXPECT_TRUE(hasMessage(*sink, "Vantor Engine version 0.1.0.2", ELL_INFORMATION));
    EXPECT_EQ(device->getLogger(), &*sink);
    EXPECT_EQ(std::string(device->getCreationParameters().versionText), "0.1.0.2");

    // Dropping the only reference has to undo the global effects too: the event receiver leaves
    // the app and the resource file manager's instance is gone.
    device = nullptr;
    EXPECT_EQ(app.GetEventManager().GetReceiverCount(), receivers);
    EXPECT_EQ(collada::CResFileManager::getInstance(), nullptr);
}

TEST_F(CBkfDeviceTest, MasksWithoutADriverGiveNoDevice) {
    const struct {
        uint32_t mask;
        const char* message;
    } cases[] = {
        {32, "DIRECT3D9 Driver was not compiled into this dll. Try another one."},
        {64, "Unable to create video driver of unknown type or type not cimpiled in."},
    };
    for (const auto& c : cases) {
        // Without this, a message left by an earlier case could satisfy the check of a later one.
        sink->messages.clear();
        EXPECT_EQ(create(c.mask), nullptr) << c.mask;
        EXPECT_TRUE(hasMessage(*sink, c.message, ELL_ERROR)) << c.mask;
    }
}

TEST_F(CBkfDeviceTest, AnOpenGLESDriverNeedsAContextOfItsAPI) {
    // The failures below depend on no context being current, so one left behind by another test
    // has to stop this test here.
    ASSERT_EQ(EAGLContext::currentContext(), nullptr);
    EXPECT_EQ(create(3), nullptr);
    EXPECT_TRUE(hasMessage(*sink, "Could not create OpenGL|ES 2.0 driver.", ELL_ERROR));
    EXPECT_EQ(create(1), nullptr);
    EXPECT_TRUE(hasMessage(*sink, "Could not create OpenGL|ES 1.1 driver.", ELL_ERROR));
}

// The masks that choose an OpenGL ES driver, each on a real context of the API it chooses.
TEST_F(CBkfDeviceTest, DriverMasksChooseTheOpenGLESDriver) {
    // A machine without a display skips the test instead of failing it; the null driver tests
    // still run there.
    if (!platform::gl::EglDisplay::IsAvailable()) {
        GTEST_SKIP() << "no EGL display on this machine";
    }
    // Combined bits follow a priority. Mask 3 is 1 and 2 and picks ES 2, so 2 wins over 1; mask 5
    // is 1 and 4 and picks ES 1, so 1 wins over 4, although 4 alone picks ES 2.
    const struct {
        uint32_t mask;
        EAGLRenderingAPI api;
        bool fixedFunction;
    } cases[] = {
        {3, EAGLRenderingAPI::OpenGLES2, false}, {2, EAGLRenderingAPI::OpenGLES2, false},
        {8, EAGLRenderingAPI::OpenGLES2, false}, {4, EAGLRenderingAPI::OpenGLES2, false},
        {1, EAGLRenderingAPI::OpenGLES1, true},  {5, EAGLRenderingAPI::OpenGLES1, true},
    };
    for (const auto& c : cases) {
        std::unique_ptr<EAGLContext> context = EAGLContext::initWithAPI(c.api);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(EAGLContext::setCurrentContext(context.get()));
        {
            Ptr<CDevice> device = create(c.mask);
            ASSERT_NE(device, nullptr) << c.mask;
            auto* driver = dynamic_cast<video::CCommonGLDriverBase*>(device->getVideoDriver());
            ASSERT_NE(driver, nullptr) << c.mask;
            EXPECT_EQ(driver->getAPI() == video::CCommonGLDriverBase::EGA_OPENGL_ES1, c.fixedFunction) << c.mask;
            // Searching backwards from position 0 can only match at the start, so this is a prefix
            // test.
            EXPECT_EQ(std::string(driver->getVersionText()).rfind("OpenGL ES", 0), 0u) << driver->getVersionText();
            // Addresses are compared: the driver has to refer to the app's own platform info, not
            // to a copy of it.
            EXPECT_EQ(driver->getPlatformInfo(), &app.GetPlatformInfo());
            EXPECT_EQ(device->getResFileManager()->isFixedFunctionDriver(), c.fixedFunction) << c.mask;
            // A context of the other API does not do.
            EXPECT_EQ(create(c.fixedFunction ? 2 : 1), nullptr) << c.mask;
        }
        // The inner block has already released the device while its context was current. The
        // context is then unset before its unique_ptr destroys it at the end of the pass.
        EAGLContext::setCurrentContext(nullptr);
    }
}

TEST_F(CBkfDeviceTest, TheInitialOrientationBecomesTheDriversOrientationIndex) {
    // The index does not follow the order of the codes: 8 gives 1 but 4 gives 3. Code 0 shares
    // index 0 with code 1.
    const struct {
        int32_t code;
        int index;
    } cases[] = {{8, 1}, {4, 3}, {2, 2}, {1, 0}, {0, 0}};
    for (const auto& c : cases) {
        app.GetCreationSettings().initialOrientation = c.code;
        Ptr<CDevice> device = create(0);
        EXPECT_EQ(device->getVideoDriver()->getOrientation(), c.index) << c.code;
    }
}

TEST_F(CBkfDeviceTest, TheFirstCheckResizesFromNothingAndAnUnchangedSizePostsNothing) {
    ResizeReceiver receiver;
    Ptr<CDevice> device = create(0);
    const int resizeId = CBkfDevice::getResizeEventId();
    // An id from this value upwards shows that the resize type was registered with the event
    // manager.
    ASSERT_GE(resizeId, bkf::EventManager::kFirstRegisteredId);
    const int types[] = {resizeId};
    app.GetEventManager().AddEventReceiver(&receiver, 0, types);

    // The first step goes from 0 x 0 to 960 x 640 and queues one event; the second finds the same
    // size and queues none. Dispatching only after both shows exactly one event.
    EXPECT_TRUE(device->step());
    EXPECT_TRUE(device->step());
    app.GetEventManager().DispatchEvents();
    ASSERT_EQ(receiver.events.size(), 1u);
    const SDeviceResizeEvent& resize = receiver.events[0];
    EXPECT_EQ(resize.type, resizeId);
    EXPECT_EQ(resize.flags, bkf::CoreEvent::kQueuedFlag);
    EXPECT_EQ(resize.oldWidth, 0);
    EXPECT_EQ(resize.oldHeight, 0);
    EXPECT_EQ(resize.newWidth, 960);
    EXPECT_EQ(resize.newHeight, 640);
    EXPECT_EQ(device->getVideoDriver()->getScreenFramebuffer(0)->getWidth(), 960);
    EXPECT_TRUE(hasMessage(*sink, "Resizing window (960 640)", ELL_INFORMATION));

    // A width of 1 is refused with a log message, yet the step still answers true, so a degenerate
    // surface does not end the main loop.
    app.SetSurface(1, 768, 2.0f);
    EXPECT_TRUE(device->step());
    EXPECT_TRUE(hasMessage(*sink, "Ignoring resize operation to (1 768)", ELL_INFORMATION));
    app.SetSurface(1024, 768, 2.0f);
    EXPECT_TRUE(device->step());
    app.GetEventManager().DispatchEvents();
    ASSERT_EQ(receiver.events.size(), 2u);
    EXPECT_EQ(receiver.events[1].oldWidth, 960); // the ignored size was never taken
    EXPECT_EQ(receiver.events[1].newWidth, 1024);
    // The receiver lives in this function while the app belongs to the fixture, so it has to be
    // removed before it goes out of scope.
    app.GetEventManager().RemoveEventReceiver(&receiver);
}

TEST_F(CBkfDeviceTest, AStepCountsAndRunsTheMainQueuesTasks) {
    Ptr<CDevice> device = create(0);
    int runs = 0;
    task::CTask task(task::makeFunction([&runs] { ++runs; }));
    // Pushing only queues the task; the step runs it before returning, so the counter can be
    // checked without waiting.
    task.push();
    EXPECT_TRUE(device->step());
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(task.isFinished());
    EXPECT_EQ(device->getStepCount(), 1u);
}

TEST_F(CBkfDeviceTest, SleepingWithThePauseFlagLeavesTheTimersStateAsItWas) {
    Ptr<CDevice> device = create(0);
    CTimer* timer = device->getTimer();
    ASSERT_FALSE(timer->isStopped());
    // The flag pauses the timer only for the length of the sleep. Both starting states are tried,
    // because a sleep that restarted the timer unconditionally would pass here and fail after the
    // stop below.
    device->sleep(0, true);
    EXPECT_FALSE(timer->isStopped());
    timer->stop();
    device->sleep(0, true);
    EXPECT_TRUE(timer->isStopped());
    timer->start();
    device->sleep(1, false);
    EXPECT_FALSE(timer->isStopped());
}

TEST_F(CBkfDeviceTest, TheCursorFollowsTheFrameworkMouseAndIgnoresPositionsSetOnIt) {
    Ptr<CDevice> device = create(0);
    gui::ICursorControl* cursor = device->getCursorControl();
    ASSERT_NE(cursor, nullptr);
    app.GetInputManager().GetMouse(0)->SetCursor(0, true, 480, 320);
    EXPECT_TRUE(cursor->isVisible());
    cursor->setVisible(false);
    EXPECT_TRUE(cursor->isVisible());
    cursor->setPosition(0.1f, 0.1f);
    // Had setPosition been obeyed, 0.1 of 960 x 640 would give (96, 64). The mouse's (480, 320)
    // stays, and 480 / 960 and 320 / 640 give the relative 0.5.
    EXPECT_EQ(cursor->getPosition(), (core::vector2d<int>{480, 320}));
    EXPECT_EQ(cursor->getRelativePosition(), (core::vector2d<float>{0.5f, 0.5f}));
}

// A plain test and not one of the fixture's, whose sink wrapper would hold a further reference to
// the logger and so change the case under test.
TEST(CBkfDeviceLogger, TheDeviceTakesTheLoggerAlongWhenItHeldTheOnlyOtherReference) {
    TestApp app;
    app.GetCreationSettings().driverMask = 0;
    {
        Ptr<vantor::testing::CapturingLogSink> logger(new vantor::testing::CapturingLogSink);
        os::Printer::setLogger(logger.get());
    } // the printer holds the only reference now
    // The device now shares the logger with the printer. On release it finds no other holder and
    // clears the printer's logger as well.
    Ptr<CDevice> device = createDevice(app);
    ASSERT_NE(device, nullptr);
    device = nullptr;
    EXPECT_EQ(os::Printer::getLogger(), nullptr);
}

// The device built after a factory subclass is constructed gets that factory's products.
TEST_F(CBkfDeviceTest, TheCurrentFactoryMakesTheDevicesSceneManager) {
    // Adds nothing to its base; it exists so that the dynamic_cast below can tell which factory
    // made the scene manager.
    struct OwnSceneManager : scene::CSceneManager {
        using scene::CSceneManager::CSceneManager;
    };
    struct OwnFactory : CObjectFactory {
        void createSceneManager(video::IVideoDriver* driver, io::IFileSystem* fileSystem,
                                Ptr<scene::CSceneManager>& sceneManager) override {
            sceneManager = new OwnSceneManager(driver, fileSystem, nullptr);
        }
    } factory;
    // Created after the factory, so it is also destroyed before it, and the factory stays current
    // for the device's whole life.
    Ptr<CDevice> device = create(0);
    EXPECT_NE(dynamic_cast<OwnSceneManager*>(device->getSceneManager()), nullptr);
}

} // namespace
