// The level's tutorial mode: its steps and the controls, HUD parts and messages it switches.
#include "Level/CLevel.h"
#include "Level/CTutorialStep.h"

#include "tests/src/Level/RecordingLevelUi.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>

namespace {

using leveltest::RecordingLevelUi;
using leveltest::RecordingPopup;
using Role = ILevelUi::EControlRole;

// The roles the loops below check one by one; a role left out of this table would go unchecked
// there.
constexpr Role kAllRoles[] = {ILevelUi::CONTROL_MOVE,         ILevelUi::CONTROL_ROTATE, ILevelUi::CONTROL_SHOOT,
                              ILevelUi::CONTROL_SHOOT_SECOND, ILevelUi::CONTROL_JUMP,   ILevelUi::CONTROL_IRON_SIGHT,
                              ILevelUi::CONTROL_RUSH,         ILevelUi::CONTROL_POWERS};

class CLevelTutorialTest : public ::testing::Test {
protected:
    void SetUp() override {
        level = std::make_unique<CLevel>();
        auto recorder = std::make_unique<RecordingLevelUi>();
        // The address is kept before the move, because afterwards the local unique_ptr is empty
        // and the level holds the interface.
        ui = recorder.get();
        level->SetUi(std::move(recorder));
    }

    std::unique_ptr<CLevel> level;
    // Borrowed pointer to the interface handed to the level; it is valid as long as the level
    // keeps that interface.
    RecordingLevelUi* ui = nullptr;
};

TEST_F(CLevelTutorialTest, TutorialModeSwitchesEverythingOffAndOnlyEndTutorialSwitchesItBack) {
    level->StartTutorial();
    for (const Role role : kAllRoles) {
        EXPECT_FALSE(ui->Control(role)) << role;
    }
    EXPECT_FALSE(level->IsHudVisible());
    EXPECT_FALSE(ui->shield);
    EXPECT_FALSE(ui->grenadeButton);
    EXPECT_FALSE(ui->weaponsControl);

    // A step turns a control on; "StopTutorial" leaves the controls as they are.
    level->StartTutorialStep(CTutorialStep::KIND_ROTATE, 0, false);
    // The test turns this control on itself, through the interface. One control on among others
    // that are off shows whether clearing the step touches them.
    ui->EnableControl(ILevelUi::CONTROL_ROTATE, true);
    // A kind other than 0 is set first, so that the 0 read after the clear is the clear's own
    // work.
    level->SetTutorialHintKind(3);
    level->ClearTutorialHint();
    EXPECT_EQ(level->GetCurrentTutorialStep(), nullptr);
    EXPECT_EQ(level->GetTutorialHintKind(), 0);
    EXPECT_TRUE(ui->Control(ILevelUi::CONTROL_ROTATE));
    EXPECT_FALSE(ui->Control(ILevelUi::CONTROL_MOVE));
    EXPECT_FALSE(level->IsHudVisible());

    // The clear above left no current step, so a new one is started to give EndTutorial a step to
    // drop.
    level->StartTutorialStep(CTutorialStep::KIND_MOVE, 0, false);
    level->EndTutorial();
    EXPECT_EQ(level->GetCurrentTutorialStep(), nullptr);
    for (const Role role : kAllRoles) {
        // The second shot stays as the weapon's fire modes set it.
        EXPECT_EQ(ui->Control(role), role != ILevelUi::CONTROL_SHOOT_SECOND) << role;
    }
    EXPECT_TRUE(level->IsHudVisible());
    EXPECT_TRUE(ui->shield);
    EXPECT_TRUE(ui->grenadeButton);
    EXPECT_TRUE(ui->weaponsControl);
}

TEST_F(CLevelTutorialTest, AStepOfAKindReplacesTheLastOfThatKindAndTheCurrentStepRunsWithTheLevel) {
    // The cast relies on the recording interface making its popups as RecordingPopup. A null
    // result stays null through the cast and stops at the assertion before a field is read.
    auto* first = static_cast<RecordingPopup*>(level->StartTutorialStep(CTutorialStep::KIND_GRENADE, 2, true));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->kind, CTutorialStep::KIND_GRENADE);
    // The number 2 and the flag true arrive in one start with a variant: value 2, variant 1. The
    // later start with false gives variant 0.
    EXPECT_EQ(first->variantStarts, 1);
    EXPECT_EQ(first->value, 2);
    EXPECT_EQ(first->variant, 1);
    auto* jump = static_cast<RecordingPopup*>(level->StartTutorialStep(CTutorialStep::KIND_JUMP, 5, true));
    EXPECT_EQ(level->GetCurrentTutorialStep(), jump);
    // A lesson without a flag starts with the number alone.
    EXPECT_EQ(jump->starts, 1);
    EXPECT_EQ(jump->variantStarts, 0);
    EXPECT_EQ(jump->value, 5);
    // The earlier grenade step stays reachable by its kind until a new one of that kind replaces it.
    EXPECT_EQ(level->GetTutorialStep(CTutorialStep::KIND_GRENADE), first);
    // The step kept for KIND_GRENADE changes from first to second here, so first is not read from
    // this point on.
    auto* second = static_cast<RecordingPopup*>(level->StartTutorialStep(CTutorialStep::KIND_GRENADE, 7, false));
    EXPECT_EQ(level->GetCurrentTutorialStep(), second);
    EXPECT_EQ(level->GetTutorialStep(CTutorialStep::KIND_GRENADE), second);
    EXPECT_EQ(second->value, 7);
    EXPECT_EQ(second->variant, 0);

    // Two frames of 16 ms add up to 32 ms on the current step. The jump step stopped being current
    // before the first update, so its time stays 0.
    level->Update(16);
    level->Update(16);
    EXPECT_EQ(second->runMs, 32.0f);
    EXPECT_EQ(jump->runMs, 0.0f);

    // These are the values just outside the kinds at either end. No step is made or found for
    // them, and the refused start leaves the current step in place.
    for (const int32_t kind : {-1, static_cast<int32_t>(CTutorialStep::KIND_COUNT)}) {
        EXPECT_EQ(level->StartTutorialStep(kind, 0, false), nullptr) << kind;
        EXPECT_EQ(level->GetTutorialStep(kind), nullptr) << kind;
    }
    EXPECT_EQ(level->GetCurrentTutorialStep(), second);
}

// The popups' skip button shows only while the current popup is the move, rotate or shield step; a press
// then stops that step. The quick-time events run with every frame of the level.
TEST_F(CLevelTutorialTest, OnlyTheMoveRotateAndShieldStepsMayBeSkipped) {
    const struct {
        int32_t kind;
        bool skippable;
    } cases[] = {{CTutorialStep::KIND_MOVE, true},    {CTutorialStep::KIND_ROTATE, true},
                 {CTutorialStep::KIND_SHIELD, true},  {CTutorialStep::KIND_RELOAD, false},
                 {CTutorialStep::KIND_DETONATE, false}, {CTutorialStep::KIND_JUMP, false}};
    // The press stays set for the whole loop, so a step that may not be skipped has to run its
    // frame with the button pressed and still not stop.
    ui->popupSkipPressed = true;
    for (const auto& c : cases) {
        auto* step = static_cast<RecordingPopup*>(level->StartTutorialStep(c.kind, 0, false));
        ASSERT_NE(step, nullptr);
        level->Update(16);
        EXPECT_EQ(ui->popupSkipShown, c.skippable) << c.kind;
        // Each case has its own popup, so the count is 1 for the three skippable kinds and 0 for
        // the other three.
        EXPECT_EQ(step->stops, c.skippable ? 1 : 0) << c.kind;
    }
    level->ClearTutorialHint();
    level->Update(16);
    EXPECT_FALSE(ui->popupSkipShown) << "no popup";
    // Six cases ran one frame each and the frame without a popup adds one, which makes 7: the
    // events do not depend on a current step.
    EXPECT_EQ(ui->qteUpdates, static_cast<int>(std::size(cases)) + 1);
}

// SetUi is not called here. A kind that is otherwise valid then gives null and leaves no current
// step, and the update has to get through without an interface.
TEST(CLevelTutorialWithoutUiTest, NoInterfaceMakesNoStep) {
    CLevel level;
    EXPECT_EQ(level.StartTutorialStep(CTutorialStep::KIND_ROTATE, 0, false), nullptr);
    EXPECT_EQ(level.GetCurrentTutorialStep(), nullptr);
    level.Update(16);
}

TEST_F(CLevelTutorialTest, HoldingThePlayersControlsLeavesThePowersControlAndAVehicleLessonLocksFour) {
    // Both values are tried, because one alone could not tell a control that is left alone from
    // one that is forced to that value.
    for (const bool powers : {false, true}) {
        ui->EnableControl(ILevelUi::CONTROL_POWERS, powers);
        level->SetPlayerControlsEnabled(false);
        EXPECT_FALSE(ui->Control(ILevelUi::CONTROL_MOVE));
        EXPECT_FALSE(ui->Control(ILevelUi::CONTROL_RUSH));
        EXPECT_FALSE(level->IsHudVisible());
        EXPECT_FALSE(ui->weaponsControl);
        EXPECT_EQ(ui->Control(ILevelUi::CONTROL_POWERS), powers);
        level->SetPlayerControlsEnabled(true);
        EXPECT_TRUE(ui->Control(ILevelUi::CONTROL_MOVE));
        EXPECT_TRUE(ui->Control(ILevelUi::CONTROL_IRON_SIGHT));
        EXPECT_TRUE(level->IsHudVisible());
        EXPECT_EQ(ui->Control(ILevelUi::CONTROL_POWERS), powers);
        // Without a player's selected power there is no grenade button.
        EXPECT_FALSE(ui->grenadeButton);
    }

    // Everything starts on, so a control found off afterwards was switched off by the lock.
    ui->controls.fill(true);
    level->LockVehicleTutorialControls();
    for (const Role role : kAllRoles) {
        const bool locked = role == ILevelUi::CONTROL_ROTATE || role == ILevelUi::CONTROL_MOVE ||
                            role == ILevelUi::CONTROL_SHOOT || role == ILevelUi::CONTROL_SHOOT_SECOND;
        EXPECT_EQ(ui->Control(role), !locked) << role;
    }
}

TEST_F(CLevelTutorialTest, HideMessageEndsTheTimedTextAndTheNoticeAndEmptiesTheMessages) {
    // A text and a flash are both set going first, so that the zeros read below come from
    // HideMessage.
    level->ShowTimedText("", 3000, 0, 0, 100, 1, false, "", "", 1000, 2, false);
    level->StartScreenFlash(0, 1, 2000, 5, 0, 0, 1000, 8.0f);
    level->HideMessage();
    EXPECT_EQ(level->GetTimedText().timeLeftMs, 0);
    EXPECT_EQ(level->GetLastScreenFlash().durationMs, 0);
    EXPECT_EQ(ui->messageHides, 1);
}

} // namespace
