/*
 * Checks how the game view turns platform touches into game touches. The first tests call the
 * static conversion and rotation rules directly. The fixture then sends touches through the view's
 * handlers, which convert them and put them in the touch ring, and DispatchTouchEvents hands them
 * on to a recording zone. Touches are queued only once SetViewTouchZone has been called. The ring,
 * the screen size and the game thread state are global, so they are set up and cleared around each
 * touch test.
 */
#include "Device/ScreenSize.h"
#include "Game/DeviceMotion.h"
#include "Game/GameView.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CRootTouchZone.h"
#include "HUD/TouchEventRing.h"

#include "platform/app/UIApplication.h"
#include "platform/app/UIView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::app::CGPoint;
using platform::app::UITouch;
using platform::app::UITouchPhase;
using ::testing::ElementsAre;

// Writes each call down as text such as "began 920,20", so that one list shows kind, position and
// order together.
class RecordingZone : public CRootTouchZone {
public:
    void OnTouchBegan(Point point, const void* touch) override { Record("began", point, touch); }
    void OnTouchMoved(Point point, const void* touch) override { Record("moved", point, touch); }
    void OnTouchEnded(Point point, const void* touch) override { Record("ended", point, touch); }

    std::vector<std::string> calls;
    // Entry i belongs to calls[i]. The pointers serve only as identities to compare.
    std::vector<const void*> touches;

private:
    void Record(const char* kind, Point point, const void* touch) {
        calls.push_back(std::string(kind) + " " + std::to_string(point.x) + "," + std::to_string(point.y));
        touches.push_back(touch);
    }
};

TEST(GameViewConversion, APointConvertsByTheStatusBarOrientation) {
    // Orientation 4 gives x = 960 - y * scale and y = trunc(x * scale): (10, 20) at scale 2
    // becomes (960 - 40, 20). Orientation 3 gives x = y * scale and y = 640 - trunc(x * scale),
    // here (40, 640 - 20). Only the touch's x loses its fraction; its y keeps it, as 20.5 and
    // 939.5 show.
    struct Case {
        int orientation;
        CGPoint point;
        float scale;
        CGPoint expected;
    } cases[] = {
        {4, {10, 20}, 2, {920, 20}}, // a Retina screen of 960 x 640: pixels, not points
        {3, {10, 20}, 2, {40, 620}},
        {1, {10, 20}, 2, {20, 40}}, // portrait, before the first rotation: unchanged
        {4, {10, 20}, 1, {940, 10}},
        {3, {10.75f, 20.5f}, 1, {20.5f, 630}}, // x is truncated before the integer subtraction
        {4, {10.75f, 20.5f}, 1, {939.5f, 10}},
    };
    for (const Case& c : cases) {
        const CGPoint result = GameView::ConvertCoord(c.point, c.orientation, c.scale, 960, 640);
        EXPECT_FLOAT_EQ(result.x, c.expected.x) << "orientation " << c.orientation << " scale " << c.scale;
        EXPECT_FLOAT_EQ(result.y, c.expected.y) << "orientation " << c.orientation << " scale " << c.scale;
    }
}

TEST(GameViewConversion, OnlyTheLandscapeOrientationsAreAllowed) {
    EXPECT_TRUE(GameView::shouldAutorotateToInterfaceOrientation(3));
    EXPECT_TRUE(GameView::shouldAutorotateToInterfaceOrientation(4));
    EXPECT_FALSE(GameView::shouldAutorotateToInterfaceOrientation(1));
    EXPECT_FALSE(GameView::shouldAutorotateToInterfaceOrientation(2));
}

// A game view without a context (no framebuffer) on a 960 x 640 landscape screen.
class GameViewTouchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGameThreadState();
        ResetDeviceMotion();
        // Removes records an earlier test may have left in the ring, which would otherwise reach
        // this test's zone.
        FlushTouchEvents();
        ScreenWidth = 960;
        ScreenHeight = 640;
        view = std::make_shared<GameView>();
        // The frame is portrait and in points. At scale 2 it covers 640 x 960 pixels, the
        // landscape screen above turned on its side.
        view->initWithFrame(platform::app::CGRect{0, 0, 320, 480});
        view->setContentScaleFactor(2.0f);
        application.setStatusBarOrientation(GameView::kLandscapeLeft);
    }
    void TearDown() override {
        FlushTouchEvents();
        ResetGameThreadState();
        ResetDeviceMotion();
        DestroyFrameMutexes();
        // Back to -1, so that no later test works with this fixture's screen size by accident.
        ScreenWidth = -1;
        ScreenHeight = -1;
    }

    // Takes the touch by reference because its address is its identity: the same object must be
    // sent for every phase of one touch.
    void Send(UITouch& touch, UITouchPhase phase) {
        const platform::app::UITouchSet touches{&touch};
        switch (phase) {
        case UITouchPhase::Began:
            view->touchesBegan(touches, nullptr);
            break;
        case UITouchPhase::Moved:
            view->touchesMoved(touches, nullptr);
            break;
        case UITouchPhase::Ended:
            view->touchesEnded(touches, nullptr);
            break;
        case UITouchPhase::Cancelled:
            view->touchesCancelled(touches, nullptr);
            break;
        }
    }

    // Declared before the view, so it is constructed first and destroyed after it.
    platform::app::UIApplication application{std::make_unique<platform::app::UIApplicationDelegate>(),
                                             platform::app::RunSettings{}};
    std::shared_ptr<GameView> view;
    RecordingZone zone;
};

TEST_F(GameViewTouchTest, TouchesBeforeTheTouchSetUpAreDroppedNotQueued) {
    UITouch touch(view.get(), CGPoint{10, 20});
    Send(touch, UITouchPhase::Began);
    Send(touch, UITouchPhase::Ended);
    // The zone is set only after both touches were sent. An empty result therefore means they were
    // discarded on arrival, not held back until a zone appeared.
    SetViewTouchZone(&zone);
    DispatchTouchEvents(zone);
    EXPECT_TRUE(zone.calls.empty());
}

TEST_F(GameViewTouchTest, TouchesBecomeRingRecordsInGameCoordinatesWithTheTouchAsIdentity) {
    SetViewTouchZone(&zone);
    UITouch first(view.get(), CGPoint{10, 20});
    // At scale 2 this is (200, 400) in pixels, which becomes (960 - 400, 200) = (560, 200).
    UITouch second(view.get(), CGPoint{100, 200});
    Send(first, UITouchPhase::Began);
    Send(second, UITouchPhase::Began);
    first.setLocation(CGPoint{10.3f, 20.9f});
    Send(first, UITouchPhase::Moved);
    // The location has not changed since the move, so the end reports the same 918,20.
    Send(first, UITouchPhase::Ended);
    // The zone has no cancel call; a cancelled touch reaches it as ended, so no touch stays down.
    Send(second, UITouchPhase::Cancelled);
    DispatchTouchEvents(zone);
    // (10.3, 20.9) at scale 2 is (20.6, 41.8): 960 - 41.8 = 918.2 and trunc(20.6) = 20, truncated again.
    EXPECT_THAT(zone.calls,
                ElementsAre("began 920,20", "began 560,200", "moved 918,20", "ended 918,20", "ended 560,200"));
    // The two touches overlap in time, so the pointers are what tells the zone which one each call
    // belongs to.
    EXPECT_THAT(zone.touches, ElementsAre(&first, &second, &first, &first, &second));
}

} // namespace
