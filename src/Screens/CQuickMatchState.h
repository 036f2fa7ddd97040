#pragma once

#include "Screens/CMenuGameState.h"

#include <cstdint>
#include <vector>

// The quick match: asks the lobby for rooms of the selected mode, then for any room, and joins the room
// with the most members near the player's level; after two lists without one the player hosts a room.
// Either way the waiting room takes this state's place and starts by itself.
class CQuickMatchState : public CMenuGameState {
public:
    static constexpr int32_t kRoomScreen = 150408;

    // One listed room as the choice sees it: its member levels and its player count.
    struct SRoomChoice {
        std::vector<int32_t> memberLevels;
        int32_t players = 0;
    };
    // The frag limit of a hosted quick match by game mode; modes above 5 keep the current one.
    static int32_t FragLimitForMode(int32_t mode, int32_t current);
    // The room to join: at the smallest tolerance t (0 up to levelCount - 1) at which any room has a member
    // whose level is within t of the player's, the room with the most such members, of equal ones the one
    // with fewer players, then the earlier. -1 when none.
    static int32_t ChooseRoom(const std::vector<SRoomChoice>& rooms, int32_t ownLevel, int32_t levelCount);

    int Enter() override;
    void Update() override;

    int32_t GetStep() const { return m_step; }

    // Asks the lobby for its rooms (of the current tournament): of the mode selected in the menus, or any.
    static void ListRooms(bool selectedModeOnly);

private:
    void HostRoom();
    void JoinChosenRoom();

    int32_t m_step = 0;
    int32_t m_chosenRoom = -1;
};
