#include "Game/CGame.h"
#include "Game/GameDelegate.h"

#include "bkf/DebugOutput.h"
#include "bkf/Thread.h"

#include "platform/app/UIApplicationDelegate.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(CGame, CreationSettingsAreTheGamesOwn) {
    CGame* game = GetGame();
    ASSERT_EQ(GetGame(), game);
    bkf::CreationSettings& settings = game->GetCreationSettings();
    ASSERT_TRUE(game->Init(settings));
    EXPECT_STREQ(settings.title, "Vesk 3");
    EXPECT_EQ(settings.colorBits, 16);
    EXPECT_EQ(settings.depthBits, 24);
    EXPECT_EQ(settings.updateMode, 2);
    EXPECT_EQ(settings.driverMask, 3u);
    EXPECT_EQ(settings.initialOrientation, 1);
    EXPECT_STREQ(settings.profile, "iphone4");
    EXPECT_TRUE(settings.flag5);
    EXPECT_FALSE(settings.flag6);
    EXPECT_TRUE(settings.creationFlag);
    EXPECT_EQ(game->GetAllowedOrientations(), 12u); // left at 0, so landscape only
    DestroyGame();
    EXPECT_EQ(bkf::App::GetInstance(), nullptr);
}

TEST(CGame, ApplicationHookKeepsTheGameUnderKeyZeroAndSwitchesDebugOutputOn) {
    const bool previous = bkf::SetDebugOutputEnabled(false);
    bkf::App* app = CreateGameApplication();
    EXPECT_EQ(app, GetGame());
    EXPECT_EQ(bkf::Thread::GetLocal(0), app);
    EXPECT_TRUE(bkf::IsDebugOutputEnabled());
    bkf::Thread::SetLocal(0, nullptr);
    DestroyGame();
    bkf::SetDebugOutputEnabled(previous);
}

TEST(GameDelegate, IsRegisteredUnderItsName) {
    GameDelegate::Register();
    auto delegate = platform::app::CreateDelegateOfClass("GameDelegate");
    EXPECT_NE(dynamic_cast<GameDelegate*>(delegate.get()), nullptr);
}

} // namespace
