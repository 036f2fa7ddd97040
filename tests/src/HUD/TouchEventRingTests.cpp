/*
 * Checks the ring that carries touch records from PushTouchEvent to the root zone's handlers when
 * DispatchTouchEvents drains it. The ring is shared by the whole process rather than owned by a
 * test, so the fixture flushes it before each one. RecordingRoot replaces the handlers with notes
 * of kind and position, which shows what was delivered and in which order.
 */
#include "HUD/CRootTouchZone.h"
#include "HUD/TouchEventRing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

class RecordingRoot : public CRootTouchZone {
public:
    void OnTouchBegan(Point point, const void*) override { Record("began", point); }
    void OnTouchMoved(Point point, const void*) override { Record("moved", point); }
    void OnTouchEnded(Point point, const void*) override { Record("ended", point); }

    std::vector<std::string> calls;
    // Pushed from inside the drain, as the view's thread might.
    bool pushWhileDraining = false;

private:
    void Record(const char* kind, Point point) {
        calls.push_back(std::string(kind) + " " + std::to_string(point.x) + "," + std::to_string(point.y));
        if (pushWhileDraining) {
            // Cleared before the push so that only one record is added; otherwise the next drain
            // would push another.
            pushWhileDraining = false;
            PushTouchEvent(2, 9, 9, nullptr);
        }
    }
};

class TouchEventRingTest : public ::testing::Test {
protected:
    void SetUp() override { FlushTouchEvents(); }
    RecordingRoot root;
};

TEST_F(TouchEventRingTest, HandsOutTheRecordsOfOneFrameInOrder) {
    PushTouchEvent(0, 1, 2, nullptr);
    PushTouchEvent(1, 3, 4, nullptr);
    PushTouchEvent(7, 0, 0, nullptr); // unknown kind: skipped
    // Coordinates are cut to 16 bits: 70000 - 65536 = 4464, while -5 fits unchanged. Its arrival
    // also shows that the unknown kind before it does not stop the drain.
    PushTouchEvent(2, 70000, -5, nullptr);
    DispatchTouchEvents(root);
    EXPECT_THAT(root.calls, ElementsAre("began 1,2", "moved 3,4", "ended 4464,-5"));
    root.calls.clear();
    DispatchTouchEvents(root);
    EXPECT_TRUE(root.calls.empty());
}

TEST_F(TouchEventRingTest, ARecordPushedDuringTheDrainWaitsForTheNextFrame) {
    root.pushWhileDraining = true;
    PushTouchEvent(0, 1, 1, nullptr);
    DispatchTouchEvents(root);
    EXPECT_THAT(root.calls, ElementsAre("began 1,1"));
    DispatchTouchEvents(root);
    EXPECT_THAT(root.calls, ElementsAre("began 1,1", "ended 9,9"));
}

TEST_F(TouchEventRingTest, AFullRingKeepsItsUnreadRecordsAndDropsTheNewOnes) {
    // One record less than the ring's size is all it holds, so this fill drops nothing.
    for (int record = 0; record < kTouchRingSize - 1; ++record) {
        PushTouchEvent(1, record, 0, nullptr);
    }
    DispatchTouchEvents(root);
    EXPECT_EQ(root.calls.size(), 511u);
    root.calls.clear();
    // Overwriting unread records would race with the reader: the records past 511 are dropped.
    for (int record = 0; record < kTouchRingSize + 5; ++record) {
        // Of these 517 records, 0 to 510 are kept and the last six are lost.
        PushTouchEvent(1, record, 0, nullptr);
    }
    DispatchTouchEvents(root);
    ASSERT_EQ(root.calls.size(), 511u);
    EXPECT_EQ(root.calls.front(), "moved 0,0");
    EXPECT_EQ(root.calls.back(), "moved 510,0");
    root.calls.clear();
    // Draining makes room again, and the dropped records do not turn up later.
    PushTouchEvent(2, 7, 7, nullptr);
    DispatchTouchEvents(root);
    EXPECT_THAT(root.calls, ElementsAre("ended 7,7"));
}

} // namespace
