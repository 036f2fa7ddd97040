#pragma once

#include "Screens/CMenuGameState.h"

#include <cstdint>
#include <string>

class BKXPlayerUserFriend;
class CMenuTable;
class IMenuObject;

// The screen that lists the player's online friends, each with a presence text, and sends the selected one an
// invitation to play. The invite button is on exactly while a row is selected.
class CFriendInviteState : public CMenuGameState {
public:
    static constexpr int32_t kFriendTable = 150759;
    static constexpr int32_t kInviteButton = 150760;
    // Names are shown through a 50-byte buffer.
    static constexpr size_t kShownNameChars = 49;

    CFriendInviteState();
    int Enter() override;
    void Update() override;

    // The name as the table shows it: the part before its last "|" (all of it without one), cut to
    // kShownNameChars.
    static std::string ShownName(const char* name);
    // The presence text of a friend's status: 681 online (2), 684 (3), else 680.
    static int32_t StatusText(int32_t status);

private:
    void FillTable();
    void InviteSelectedFriend();

    CMenuTable* m_friendTable = nullptr;
    IMenuObject* m_inviteButton = nullptr;
};

// The online session's friend list (the social client's); null before the player is signed in.
BKXPlayerUserFriend* GetSessionFriendList();
