#pragma once

#include "Screens/CMenuGameState.h"

#include <cstdint>

class CMenuTable;
class IMenuObject;

// The open rooms of the online lobby: each room's name, level, players and mode; "Refresh" asks again
// (possible 6 s after each request), "Filters" opens the filters, "ChangeState: Continue" joins the selected
// room. An accepted invitation joins the first listed room by itself.
class CRoomListState : public CMenuGameState {
public:
    static constexpr int32_t kRoomTable = 150381;
    static constexpr int32_t kSearchingText = 150385;
    static constexpr int32_t kRefreshButton = 150382;
    static constexpr int32_t kUnusedWidget = 150383;
    static constexpr int32_t kContinueButton = 150384;
    static constexpr int32_t kFilterSwitch = 150391;
    static constexpr int32_t kRoomScreen = 150408;
    static constexpr int32_t kRefreshDelayMs = 6000;

    CRoomListState();

    int Enter() override;
    void Exit() override {}
    void Resume() override;
    void Update() override;

private:
    void RequestRooms();
    void ShowRooms();
    // True while an accepted invitation is being followed (this frame's commands wait).
    bool FollowInvitation();
    void JoinSelectedRoom();

    CMenuTable* m_table = nullptr;
    IMenuObject* m_searching = nullptr;
    IMenuObject* m_refresh = nullptr;
    IMenuObject* m_continue = nullptr;
    int32_t m_requestTime = 0;
    int32_t m_blinkClock = 0;
};
