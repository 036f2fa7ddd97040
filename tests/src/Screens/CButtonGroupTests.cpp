// The button group: the first activated button is the choice; a leaving choice disables the others and counts
// only once it has left the screen on the left.
#include "Screens/CButtonGroup.h"

#include "HUD/CButton.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Two buttons, the first of the given feedback kind, the second of kind 2.
void AddButtons(CButtonGroup& group, int32_t firstKind) {
    group.Add(std::make_unique<CButton>(100, 100, firstKind));
    group.Add(std::make_unique<CButton>(200, 100, 2));
}

TEST(CButtonGroupTest, NothingActivatedLeavesTheChoiceUnchanged) {
    CButtonGroup group;
    AddButtons(group, 1);
    group.Reset();
    group.Update();
    EXPECT_EQ(group.GetSelected(), -1);
    EXPECT_FALSE(group.IsDone(0));
    EXPECT_TRUE(group.Get(1)->IsEnabled());
    EXPECT_TRUE(group.Get(0)->IsInContainer() && group.Get(1)->IsInContainer()) << "marked as held";
    group.DestroyAll();
}

TEST(CButtonGroupTest, OnlyALeavingChoiceDisablesTheOthers) {
    const struct {
        int32_t kind;
        bool othersEnabled;
    } cases[] = {{1, false}, {2, true}, {3, true}, {4, false}, {5, true}, {0, false}};
    for (const auto& entry : cases) {
        CButtonGroup group;
        AddButtons(group, entry.kind);
        group.Get(0)->SetActivationForced(true);
        group.Update();
        EXPECT_EQ(group.GetSelected(), 0) << entry.kind;
        EXPECT_EQ(group.Get(1)->IsEnabled(), entry.othersEnabled) << entry.kind;
        // Reset gives the others back.
        group.Reset();
        EXPECT_TRUE(group.Get(1)->IsEnabled()) << entry.kind;
        EXPECT_EQ(group.GetSelected(), -1) << entry.kind;
        group.DestroyAll();
    }
}

TEST(CButtonGroupTest, ALeavingChoiceIsDoneOnlyOnceItsRightEdgeIsPastMinus25) {
    const struct {
        int32_t kind;
        int16_t rightEdge;
        bool done;
    } cases[] = {
        {1, 150, false}, // still on the screen
        {1, -25, false}, // at the border
        {1, -26, true},  // gone
        {3, 150, true},  // staying kinds are done where they are
    };
    for (const auto& entry : cases) {
        CButtonGroup group;
        AddButtons(group, entry.kind);
        group.Get(0)->SetTouchRect(CTouchZone::Rect{-100, 0, entry.rightEdge, 20});
        group.Get(0)->SetActivationForced(true);
        group.Update();
        EXPECT_EQ(group.IsDone(0), entry.done) << entry.kind << " " << entry.rightEdge;
        EXPECT_FALSE(group.IsDone(1));
        group.DestroyAll();
    }
}

} // namespace
