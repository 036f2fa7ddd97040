#pragma once

#include "Screens/CMenuGameState.h"

#include <cstdint>
#include <string>

class CKelvo;
class IMenuObject;
namespace vantor::video {
class ITexture;
}

// Another player of the online service, by name: avatar, level, experience, three profile counters and rank,
// with "Add Friend", "Join Match" (join the room the player is in, found through the lobby's room search),
// "Invite Match" (create a match and invite the player), "Statistics" and "Achievements".
class CSocialPanelState : public CMenuGameState {
public:
    // The panel's own menu screen, which the screens that open a panel go to first.
    static constexpr int32_t kPanelScreen = 245137;
    // Join steps.
    enum : int32_t { kJoinIdle = 0, kJoinRequested = 1, kJoinWaiting = 2 };

    static constexpr int32_t kAddFriendButton = 245138;
    static constexpr int32_t kJoinButton = 245139;
    static constexpr int32_t kInviteButton = 245140;
    static constexpr int32_t kAvatarPlaceholder = 245153;
    static constexpr int32_t kStatisticsButton = 245165;
    static constexpr int32_t kNameText = 245159;
    static constexpr int32_t kAvatarPicture = 245151;
    static constexpr int32_t kLevelText = 245169;
    static constexpr int32_t kXpText = 245171;
    static constexpr int32_t kCounterTexts[] = {245145, 245147, 245149};
    static constexpr int32_t kXpBar = 245141;
    static constexpr int32_t kRankPicture = 245143;
    static constexpr int32_t kRankFrame = 245174;
    static constexpr int32_t kRankPanel = 245173;
    // The message of a player in no room, and its screen.
    static constexpr int32_t kNoRoomText = 8127;
    static constexpr int32_t kNoRoomScreen = 8123;
    static constexpr int32_t kRoomScreen = 150408;
    static constexpr int32_t kFriendAddedScreen = 150764;
    static constexpr int32_t kCreateMatchScreen = 150335;
    static constexpr int32_t kStatisticsScreen = 8029;
    static constexpr int32_t kAchievementsScreen = 245015;

    // The account that fetches the avatar; null takes the online hub's.
    explicit CSocialPanelState(std::string name, CKelvo* account = nullptr);
    // The player's own statistics come back if the panel showed another player's achievements.
    ~CSocialPanelState() override;

    int Enter() override { return 1; }
    void Exit() override {}
    void Update() override;

    const std::string& GetName() const { return m_name; }
    bool IsFriend() const { return m_isFriend; }
    bool IsAvatarDone() const { return m_avatarDone; }
    int32_t GetJoinStep() const { return m_joinStep; }

private:
    void ShowFirstFrame();
    void StepAvatar();
    void ShowAvatar(vantor::video::ITexture* texture);
    void ShowProfile();
    void StepJoin();
    void JoinFoundRoom();
    // Answers whether the state left the stack.
    bool RunCommands();
    CKelvo* Account() const;

    std::string m_name;
    CKelvo* m_account;
    IMenuObject* m_addFriend = nullptr;
    IMenuObject* m_join = nullptr;
    IMenuObject* m_invite = nullptr;
    IMenuObject* m_placeholder = nullptr;
    IMenuObject* m_statistics = nullptr;
    bool m_isFriend = false;
    bool m_shown = false;
    bool m_profileLoaded = false;
    bool m_avatarDone = false;
    bool m_avatarRequested = false;
    int32_t m_joinStep = kJoinIdle;
    // The own statistics text while another player's achievements are loaded; empty otherwise.
    std::string m_ownStatistics;
};
