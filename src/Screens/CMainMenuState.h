#pragma once

#include "Screens/CMenuGameState.h"
#include "Screens/StateTypeIds.h"

#include <string>

// The state under the whole front end: the menu manager shows and animates the menu screens, and the
// states the menus open are pushed above it. Menu scripts send it command names; it starts campaign
// levels, opens the local multiplayer and cheat states and sets the save option.
class CMainMenuState : public CMenuGameState {
public:
    static constexpr int kTypeId = StateTypeId::kMainMenu;

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    // Starts the title music unless it plays already.
    int Enter() override;
    // The menus stop taking touches.
    void Exit() override;
    // The menus' frame, then the queued commands in order. A command that leaves the state drops the
    // ones behind it; one that starts a level clears the stack, this state with it.
    void Update() override;

    // The language index handed to the social-network page: the languages it lacks (KR, CN, BR) as EN.
    static int32_t TwitterLanguage(int32_t language);

private:
    enum class ELevelStart { kContinue, kNewGame, kSingleLevel };
    // Starts a level from the menus' selection. Clears the stack: the caller touches nothing of this
    // state afterwards.
    static void StartLevel(ELevelStart start);
};

// The cheat state the main menu opens; its screen's own commands come with the screen.
class CCheatsMenuState : public CMenuDrivenState {};

