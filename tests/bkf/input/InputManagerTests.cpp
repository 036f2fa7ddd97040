/*
 * Follows input from the platform side through a whole application. Posted touches and
 * accelerometer samples wait in the event queue until App::Update, which rolls the devices over
 * and then dispatches, first to the device and then to the application's OnEvent. The test
 * application keeps copies of what it receives. The accelerometer is one shared object, so its
 * delegate has to be taken back when the manager that set it is destroyed.
 */
#include "bkf/App.h"
#include "bkf/input/InputManager.h"

#include "platform/motion/UIAccelerometer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using bkf::CoreEvent;

class TestApp : public bkf::App {
public:
    bool OnEvent(CoreEvent::DataType& event) override {
        // Stores a copy, so that the events can be examined after Update has returned.
        received.push_back(event);
        return false;
    }
    std::vector<CoreEvent::DataType> received;
};

class InputManagerTest : public ::testing::Test {
protected:
    // The unchecked cast relies on the manager's gamepad being an IPhoneController.
    bkf::IPhoneController& Phone() { return *static_cast<bkf::IPhoneController*>(app.GetInputManager().GetGamepad()); }
    TestApp app;
};

TEST_F(InputManagerTest, PostedTouchesReachThePhonesTouchPadBeforeTheReceivers) {
    app.SetSurface(640, 960, 2.0f);
    // The last argument asks for scaling: with true, (10, 20) becomes (20, 40) at a scale of 2.
    // The move below passes false and keeps its own numbers.
    bkf::PostTouchpadEvent(&Phone(), 0, CoreEvent::IET_TOUCHPAD_BEGAN, 77, 10.0f, 20.0f, true);
    bkf::PostTouchpadEvent(&Phone(), 1, CoreEvent::IET_TOUCHPAD_BEGAN, 78, 1.0f, 1.0f, true); // no pad 1
    bkf::PostTouchpadEvent(&Phone(), 0, CoreEvent::IET_TOUCHPAD_MOVED, 77, 70000.7f, -3.9f, false);
    // Three posts leave two events: the one for pad 1 is dropped when it is posted, not when it is
    // dispatched. The pad itself is still untouched at this point.
    EXPECT_EQ(app.GetEventManager().GetQueuedCount(), 2u);
    EXPECT_EQ(Phone().GetTouchPads().At(0)->GetActiveCount(), 0);

    app.Update();
    const bkf::TouchPad& pad = *Phone().GetTouchPads().At(0);
    ASSERT_EQ(pad.GetActiveCount(), 1);
    EXPECT_EQ(pad.GetActiveSlot(0).touchId, 77);
    EXPECT_EQ(pad.GetActiveSlot(0).start.x, 20); // points times the content scale
    EXPECT_EQ(pad.GetActiveSlot(0).start.y, 40);
    ASSERT_EQ(pad.GetActiveSlot(0).historyLength, 1);
    // 70000.7 loses its fraction and then wraps to 16 bits, 70000 - 65536 = 4464. The y value -3.9
    // is cut toward zero, to -3.
    EXPECT_EQ(pad.GetActiveSlot(0).GetHistory(0).x, static_cast<int16_t>(70000)); // cut to 16 bits
    EXPECT_EQ(pad.GetActiveSlot(0).GetHistory(0).y, -3);

    ASSERT_EQ(app.received.size(), 2u);
    const CoreEvent::DataType& began = app.received[0];
    EXPECT_EQ(began.type, CoreEvent::IET_TOUCHPAD_BEGAN);
    EXPECT_EQ(began.flags, CoreEvent::kQueuedFlag);
    // The payload is packed: its pointer and time are copied out, not bound to the assertions' references.
    const bkf::InputDevice* device = began.payload.input.device;
    EXPECT_EQ(device, &Phone());
    EXPECT_EQ(began.payload.input.index, 0);
    EXPECT_EQ(began.payload.input.touch.touchId, 77);
    const uint64_t time = began.payload.input.time;
    EXPECT_GT(time, 0u);
}

TEST_F(InputManagerTest, AccelerometerSamplesArePostedWhileTheAccelerometerIsOn) {
    auto& accelerometer = platform::motion::UIAccelerometer::sharedAccelerometer();
    bkf::InputManager::Impl& impl = app.GetInputManager().GetImpl();
    EXPECT_TRUE(impl.IsAccelerometerOn());
    EXPECT_NE(accelerometer.delegate(), nullptr);
    EXPECT_DOUBLE_EQ(accelerometer.updateInterval(), 0.1);

    // The axes are the last three numbers: x arrives as 0.5 and z as 1.0.
    accelerometer.deliverAcceleration({0.0, 0.5, -0.25, 1.0});
    app.Update();
    EXPECT_FLOAT_EQ(Phone().GetAccelerometer().x, 0.5f);
    EXPECT_FLOAT_EQ(Phone().GetAccelerometer().z, 1.0f);
    ASSERT_EQ(app.received.size(), 1u);
    EXPECT_EQ(app.received[0].type, CoreEvent::IET_GAMEPAD_SENSOR_ACCELEROMETER_CHANGED);

    impl.SetAccelerometer(false, 0.0);
    // Switching off removes the delegate, so the next sample has no way into the queue.
    EXPECT_EQ(accelerometer.delegate(), nullptr);
    accelerometer.deliverAcceleration({0.0, 9.0, 9.0, 9.0});
    EXPECT_EQ(app.GetEventManager().GetQueuedCount(), 0u);

    impl.SetAccelerometer(true, 1.0 / 30.0);
    EXPECT_DOUBLE_EQ(accelerometer.updateInterval(), 1.0 / 30.0);
    accelerometer.deliverAcceleration({0.0, 2.0, 2.0, 2.0});
    EXPECT_EQ(app.GetEventManager().GetQueuedCount(), 1u);
}

TEST(InputManager, ADestroyedManagerLeavesTheAccelerometerWithoutItsDelegate) {
    auto& accelerometer = platform::motion::UIAccelerometer::sharedAccelerometer();
    {
        bkf::InputManager manager;
        EXPECT_EQ(bkf::InputManager::Impl::GetCurrent(), &manager.GetImpl());
        EXPECT_NE(accelerometer.delegate(), nullptr);
    }
    EXPECT_EQ(accelerometer.delegate(), nullptr);
    // The current pointer has to be cleared along with the delegate, or it would point to a
    // destroyed object.
    EXPECT_EQ(bkf::InputManager::Impl::GetCurrent(), nullptr);
    accelerometer.deliverAcceleration({0.0, 1.0, 1.0, 1.0}); // nobody listens: nothing happens
}

TEST_F(InputManagerTest, TheFrameRollsOverBeforeItDispatches) {
    bkf::Mouse& mouse = *app.GetInputManager().GetMouse();
    mouse.SetButton(0, true);
    EXPECT_TRUE(mouse.GetButtons().At(0)->WasPressed());
    app.Update();
    // The press made before the frame has turned into a held button, because the roll-over inside
    // Update moved it into the previous state.
    EXPECT_TRUE(mouse.GetButtons().At(0)->IsHeld());
    // An index past the single keyboard gives that same keyboard and not null.
    EXPECT_EQ(app.GetInputManager().GetKeyboard(3), app.GetInputManager().GetKeyboard(0));
    EXPECT_EQ(app.GetInputManager().GetMouseIndex(&mouse), 0);
}

} // namespace
