#pragma once

#include "Screens/CMenuGameState.h"

#include <string>

// The end of the online match settings: "ChangeState: Continue" creates the room with the menus' settings
// (or updates the room the player owns already) and opens it; "PopState" leaves an owned room and goes back.
class CCreateMatchState : public CMenuGameState {
public:
    static constexpr int32_t kRoomScreen = 150408;

    void Exit() override {}
    void Update() override;

    // The room line of the menus' settings for the host of that level.
    static std::string RoomDescription(int32_t hostLevel);

private:
    void CreateRoom();
};
