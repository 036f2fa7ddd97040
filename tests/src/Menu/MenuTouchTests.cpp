// Touches from the global event manager reach the overlay and then the top screen while it stands at the
// front; the router tracks two fingers.
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuScreen.h"
#include "Menu/CMenuScreen2d.h"

#include "RecordingMenuObjects.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace menutest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class MenuTouchTest : public MenuObjectTest {
protected:
    void SetUp() override {
        MenuObjectTest::SetUp();
        screen = AddScreen(1);
        AddScreen(2);
        manager->GoToScreen(1);
        manager->Update(16);
        manager->Activate();
        events.Update();
        // The update above has left notes of its own; clearing them last lets the tests compare
        // the whole list with touches alone.
        Calls().clear();
    }
    void TearDown() override {
        // This has to come first, because the base class destroys the manager.
        manager->Deactivate();
        MenuObjectTest::TearDown();
    }

    // One event type carries all three cases: pressed for a finger going down, neither flag for a
    // lift, and cancelled without pressed for a cancel.
    void Press(uintptr_t touch, int16_t x, int16_t y, bool pressed = true, bool cancelled = false) {
        EvTouchScreenPress event;
        event.touch = touch;
        event.x = x;
        event.y = y;
        event.pressed = pressed ? 1 : 0;
        event.cancelled = cancelled ? 1 : 0;
        events.SendEvent(event);
    }
    void Release(uintptr_t touch, int16_t x, int16_t y) { Press(touch, x, y, false); }
    void Cancel(uintptr_t touch) { Press(touch, 0, 0, false, true); }
    void Move(uintptr_t touch, int16_t x, int16_t y) {
        EvTouchScreenMove event;
        event.touch = touch;
        event.x = x;
        event.y = y;
        events.SendEvent(event);
    }

    // Built with the fixture, before SetUp makes the manager, and destroyed after TearDown has
    // released it.
    GlobalEventManager events;
    // Owned by the manager, so it is not valid after TearDown.
    RecordingScreen* screen = nullptr;
};

TEST_F(MenuTouchTest, TwoFingersAreTrackedAndTheFirstLiftedPromotesTheSecond) {
    Press(0xA, 10, 20);
    Press(0xB, 30, 40);
    Press(0xC, 50, 60); // a third finger is ignored
    Move(0xA, 11, 21);
    Release(0xA, 12, 22);
    // With the first finger gone, 0xB has taken its place and is reported by single-touch moves.
    Move(0xB, 31, 41);
    // The lift of the last finger is reported both ways; the second point of the pair is still
    // 30,40, the last position held for a second finger.
    Release(0xB, 32, 42);
    EXPECT_THAT(Calls(), ElementsAre("1 began 10,20", "1 two began 10,20 30,40", "1 moved 11,21",
                                     "1 two moved 11,21 30,40", "1 ended 12,22", "1 two ended 12,22 30,40",
                                     "1 moved 31,41", "1 ended 32,42", "1 two ended 32,42 30,40"));
}

TEST_F(MenuTouchTest, ReleasingTheSecondFingerAndACancelClearTheirFingers) {
    Press(0xA, 10, 20);
    Press(0xB, 30, 40);
    // Lifting the second finger ends only the pair, with no single "ended". Its place is free
    // again, so 0xC forms a new pair with 0xA.
    Release(0xB, 33, 44);
    Press(0xC, 50, 60);
    Cancel(0xD); // not a finger of ours
    // One cancel forgets both fingers: 0xE then begins as a first finger, although 0xA was never
    // lifted.
    Cancel(0xC);
    Press(0xE, 70, 80);
    EXPECT_THAT(Calls(), ElementsAre("1 began 10,20", "1 two began 10,20 30,40", "1 two ended 10,20 33,44",
                                     "1 two began 10,20 50,60", "1 cancelled", "1 began 70,80"));
}

TEST_F(MenuTouchTest, AFailedPreconditionDropsTheEventAndForgetsTheFirstFinger) {
    Press(0xA, 10, 20);
    // A pressed button makes the router drop the next press and forget 0xA. Once the id is back at
    // -1, 0xB therefore begins alone and not as half of a pair.
    manager->SetPressedButtonId(5);
    Press(0xB, 30, 40);
    manager->SetPressedButtonId(-1);
    Press(0xB, 30, 40);
    EXPECT_THAT(Calls(), ElementsAre("1 began 10,20", "1 began 30,40"));

    // A queued navigation blocks touches until the stack has changed.
    Calls().clear();
    manager->RequestGoToScreen(2);
    Press(0xC, 1, 1);
    EXPECT_THAT(Calls(), IsEmpty());
    // The queued change happens here and screen 2 comes to the top. The dropped press also made
    // the router forget 0xB, so 0xC begins as a first finger.
    manager->Update(16);
    Calls().clear();
    Press(0xC, 2, 2);
    EXPECT_THAT(Calls(), ElementsAre("2 began 2,2"));
}

TEST_F(MenuTouchTest, TheOverlayHearsATouchBeforeTheTopScreen) {
    auto overlay = std::make_unique<CMenuScreen2d>();
    overlay->SetId(30);
    // The overlay itself notes nothing; its recording child 31 shows that the touch was passed
    // down.
    AddWidget(*overlay, 31);
    manager->AddLoadedScreen2d(std::move(overlay));
    manager->SelectOverlayScreen(30);
    Press(0xA, 5, 6);
    EXPECT_THAT(Calls(), ElementsAre("31 began 5,6", "1 began 5,6"));
}

} // namespace
} // namespace menutest
