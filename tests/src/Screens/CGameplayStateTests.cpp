// The game-play state plays the level it was handed; the running level belongs to itself, so a newer
// level that replaced it is neither updated nor ended by the old state.
#include "Screens/CGameplayState.h"

#include "Level/CLevel.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(CGameplayStateTest, LeavingEndsTheLevelItPlays) {
    CGameplayState state(std::make_unique<CLevel>());
    ASSERT_NE(state.GetLevel(), nullptr);
    EXPECT_EQ(state.GetLevel(), GetLevel());
    state.Exit();
    EXPECT_EQ(GetLevel(), nullptr);
    EXPECT_EQ(state.GetLevel(), nullptr);
}

TEST(CGameplayStateTest, AStateWhoseLevelWasReplacedLeavesTheNewLevelAlone) {
    auto state = std::make_unique<CGameplayState>(std::make_unique<CLevel>());
    // A new level, even one at the old one's address, is not the state's.
    auto* newer = new CLevel;
    EXPECT_EQ(state->GetLevel(), nullptr);
    state->Update();
    EXPECT_EQ(newer->GetLevelTime(), 0);
    state.reset();
    EXPECT_EQ(GetLevel(), newer);
    delete newer;
    EXPECT_EQ(GetLevel(), nullptr);
}

} // namespace
