#include "Game/GameDelegate.h"

#include "Game/CGame.h"

#include "platform/app/UIApplicationDelegate.h"

void GameDelegate::Register() {
    platform::app::RegisterDelegateClass(kClassName, [] {
        return std::unique_ptr<platform::app::UIApplicationDelegate>(std::make_unique<GameDelegate>());
    });
    bkf::AppDelegate::SetApplicationFactory(&CreateGameApplication);
}
